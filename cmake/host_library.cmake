# The host library the module links against: the framework's own where
# TARQUELLON_HOST_LIBRARY names it, as a target of the including tree or as
# a file, else our stand-in. Sets host_library (the target to link) and
# host_library_install_dir (where the installed program looks for it).
set(TARQUELLON_HOST_LIBRARY "" CACHE STRING
    "The framework's host library: a CMake target, or the full path of its file (Linux: the shared library; Windows: its import library); empty: our stand-in host")

if(NOT TARQUELLON_HOST_LIBRARY)
  add_subdirectory(standin)
  set(host_library tarquellon_standin_zq)
  set(host_library_install_dir ${TARQUELLON_STANDIN_DIR})
  return()
endif()

# A framework installs its library beside its programs' libraries.
set(host_library_install_dir ${CMAKE_INSTALL_LIBDIR})
if(TARGET ${TARQUELLON_HOST_LIBRARY})
  get_target_property(host_type ${TARQUELLON_HOST_LIBRARY} TYPE)
  if(NOT host_type MATCHES "^(SHARED|STATIC|UNKNOWN|INTERFACE)_LIBRARY$")
    message(FATAL_ERROR
      "TARQUELLON_HOST_LIBRARY: ${TARQUELLON_HOST_LIBRARY} is a target of "
      "type ${host_type}, not a library")
  endif()
  set(host_library ${TARQUELLON_HOST_LIBRARY})
elseif(IS_ABSOLUTE ${TARQUELLON_HOST_LIBRARY} AND
       EXISTS ${TARQUELLON_HOST_LIBRARY} AND
       NOT IS_DIRECTORY ${TARQUELLON_HOST_LIBRARY})
  add_library(tarquellon_zq_host UNKNOWN IMPORTED)
  set_target_properties(tarquellon_zq_host PROPERTIES
    IMPORTED_LOCATION ${TARQUELLON_HOST_LIBRARY}
    INTERFACE_INCLUDE_DIRECTORIES ${PROJECT_SOURCE_DIR})
  set(host_library tarquellon_zq_host)
  # The program finds the library where it lies.
  get_filename_component(host_library_dir ${TARQUELLON_HOST_LIBRARY} DIRECTORY)
  set(CMAKE_BUILD_RPATH ${host_library_dir})
else()
  # A target is looked up now, so it must be defined before this project
  # is added; an imported one may come from find_package.
  message(FATAL_ERROR
    "TARQUELLON_HOST_LIBRARY: ${TARQUELLON_HOST_LIBRARY} is neither a "
    "target nor a file. A target must be defined before Tarquellon is "
    "added (add_library before add_subdirectory or "
    "FetchContent_MakeAvailable), or be an imported target; a file is "
    "named by its full path.")
endif()
