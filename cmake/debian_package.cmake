# The Debian package: tarquellon_VERSION_ARCH.deb, installed under /usr,
# its dependencies found by dpkg-shlibdeps in the libraries of the package's
# own architecture (a cross build's too: cpack's environment names it).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL x86_64)
  set(deb_arch amd64)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(deb_arch i386)
elseif(CMAKE_SYSTEM_PROCESSOR STREQUAL aarch64)
  set(deb_arch arm64)
else()
  message(STATUS "The Debian package is left out: no Debian architecture "
                 "is known here for ${CMAKE_SYSTEM_PROCESSOR}")
  set(CPACK_GENERATOR TGZ)
  return()
endif()
set(TARQUELLON_DEB_NAME
    "tarquellon_${PROJECT_VERSION}_${deb_arch}${package_suffix}.deb")
set(CPACK_DEBIAN_FILE_NAME ${TARQUELLON_DEB_NAME})
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DESCRIPTION
    "Tarquellon is a module for the zq host framework that reports, each
time the host fires it, every free region of the process's address space
larger than 16 MiB: how large an allocation still has room, and how
fragmented the space is. The package holds the module's program with a
stand-in host, the log reader tarquellon-read, and a CMake package.")
# What Debian wants beside the docs, in the Debian package alone: the
# licence as copyright, and a changelog of the version, gzipped; the script
# that cpack runs as it stages the package installs them under DESTDIR.
string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(debian_docs ${PROJECT_BINARY_DIR}/debian-docs)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${debian_docs}/copyright COPYONLY)
file(WRITE ${debian_docs}/changelog
     "tarquellon (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
     "  * Version ${PROJECT_VERSION}.\n\n"
     " -- ${TARQUELLON_PACKAGE_CONTACT}  ${changelog_date}\n")
find_program(TARQUELLON_GZIP gzip REQUIRED)
execute_process(COMMAND ${TARQUELLON_GZIP} -9nf ${debian_docs}/changelog
                COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${debian_docs}/install.cmake
     "file(INSTALL ${debian_docs}/copyright ${debian_docs}/changelog.gz\n"
     "     DESTINATION \${CPACK_PACKAGING_INSTALL_PREFIX}/${CMAKE_INSTALL_DOCDIR})\n")

# cpack reads this for each generator it runs.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/CPackProjectConfig.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE}
     "if(CPACK_GENERATOR STREQUAL DEB)\n"
     "  set(ENV{DEB_HOST_ARCH} ${deb_arch})\n"
     "  set(CPACK_INSTALL_SCRIPTS ${debian_docs}/install.cmake)\n"
     "endif()\n")
