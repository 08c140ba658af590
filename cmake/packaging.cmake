# Packages made by cpack: a .tar.gz and a Debian package on Linux, a .zip on
# Windows, stripped, each named for the build's target so that the presets'
# packages lie side by side; and the source package.
set(TARQUELLON_PACKAGE_SUFFIX "" CACHE STRING
    "A word that tells this build's packages from another build's for the same target (the native-clang preset: clang)")
set(TARQUELLON_PACKAGE_CONTACT "The Tarquellon authors <tarquellon@users.noreply.example>"
    CACHE STRING "The Debian package's maintainer: a name and an address")

set(package_target ${platform}-${CMAKE_SYSTEM_PROCESSOR})
if(TARQUELLON_LARGE_ADDRESS_AWARE)
  string(APPEND package_target -laa)
endif()
if(TARQUELLON_PACKAGE_SUFFIX)
  set(package_suffix -${TARQUELLON_PACKAGE_SUFFIX})
endif()
set(TARQUELLON_PACKAGE_NAME
    "tarquellon-${PROJECT_VERSION}-${package_target}${package_suffix}")
set(CPACK_PACKAGE_FILE_NAME ${TARQUELLON_PACKAGE_NAME})
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CONTACT ${TARQUELLON_PACKAGE_CONTACT})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ DEB)
  include(${PROJECT_SOURCE_DIR}/cmake/debian_package.cmake)
endif()

set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME "tarquellon-${PROJECT_VERSION}-source")
# A worktree's .git is a file, a clone's a folder.
set(CPACK_SOURCE_IGNORE_FILES "/build/" "/\\\\.git(/|$)" "/\\\\.cache/" "~$")
include(CPack)
