# Decides whether the tests can be built, finds GoogleTest, and adds them.
# TARQUELLON_TESTS ON asks for them: anything missing is then an error.
# AUTO builds them where it can and says in one message why not.
function(tarquellon_no_tests reason)
  if(tests_wanted STREQUAL ON)
    message(FATAL_ERROR "TARQUELLON_TESTS is ON, but ${reason}")
  endif()
  message(STATUS "Tests left out: ${reason} "
                 "(-DTARQUELLON_TESTS=OFF leaves them out without a word)")
endfunction()

if(TARQUELLON_HOST_LIBRARY)
  tarquellon_no_tests(
    "they run against the stand-in host, and TARQUELLON_HOST_LIBRARY names another")
  return()
endif()

# GoogleTest: one that is installed, where the build is for this machine;
# else the sources Debian's googletest package installs, which build for
# every target.
set(GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources")
if(NOT TARGET GTest::gtest_main AND NOT CMAKE_CROSSCOMPILING)
  find_package(GTest QUIET)
endif()
if(NOT TARGET GTest::gtest_main AND EXISTS ${GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${GOOGLETEST_SOURCE_DIR} ${PROJECT_BINARY_DIR}/googletest
                   EXCLUDE_FROM_ALL SYSTEM)
endif()
if(NOT TARGET GTest::gtest_main)
  tarquellon_no_tests(
    "GoogleTest was not found: install it (Debian: apt-get install libgtest-dev, or googletest for its sources) or name its sources with -DGOOGLETEST_SOURCE_DIR=DIR")
  return()
endif()

add_subdirectory(${PROJECT_SOURCE_DIR}/tests ${PROJECT_BINARY_DIR}/tests)
if(TARQUELLON_SANITIZE)
  add_subdirectory(${PROJECT_SOURCE_DIR}/fuzz ${PROJECT_BINARY_DIR}/fuzz)
endif()
