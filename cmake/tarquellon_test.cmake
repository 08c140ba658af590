# tarquellon_test(SOURCE... [LIBRARIES LIBRARY...]): puts a part's tests,
# and the libraries they need, into the one test binary of the build
# (tests/CMakeLists.txt makes it, where the tests are built). Each part
# names its own tests beside its code.
function(tarquellon_test)
  cmake_parse_arguments(PARSE_ARGV 0 test "" "" "LIBRARIES")
  foreach(source IN LISTS test_UNPARSED_ARGUMENTS)
    if(NOT IS_ABSOLUTE ${source})
      set(source ${CMAKE_CURRENT_SOURCE_DIR}/${source})
    endif()
    set_property(GLOBAL APPEND PROPERTY TARQUELLON_TEST_SOURCES ${source})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY TARQUELLON_TEST_LIBRARIES
               ${test_LIBRARIES})
endfunction()
