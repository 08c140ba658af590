# The mappings a test or the benchmark lays out in a process: a library,
# and a preload that gives them to any program. Linux only.
include_guard(GLOBAL)
add_library(tarquellon_many_mappings STATIC
  ${PROJECT_SOURCE_DIR}/tests/many_mappings.cc)
target_include_directories(tarquellon_many_mappings PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(tarquellon_many_mappings PRIVATE tarquellon_warnings)
set_target_properties(tarquellon_many_mappings PROPERTIES
  POSITION_INDEPENDENT_CODE ON)

add_library(tarquellon_many_mappings_preload SHARED
  ${PROJECT_SOURCE_DIR}/tests/many_mappings_preload.cc)
target_link_libraries(tarquellon_many_mappings_preload PRIVATE
  tarquellon_many_mappings tarquellon_warnings)
