# The CMake package that find_package(Tarquellon) finds in an install: the
# programs as imported targets, and the version, which takes any later
# version of the same major one. The programs run whatever the width of the
# project that finds them, so the version does not ask for its width.
include(CMakePackageConfigHelpers)
set(package_config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Tarquellon)
configure_package_config_file(
  ${PROJECT_SOURCE_DIR}/cmake/TarquellonConfig.cmake.in
  ${PROJECT_BINARY_DIR}/TarquellonConfig.cmake
  INSTALL_DESTINATION ${package_config_dir})
write_basic_package_version_file(
  ${PROJECT_BINARY_DIR}/TarquellonConfigVersion.cmake
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(EXPORT tarquellon_programs NAMESPACE tarquellon::
        FILE TarquellonTargets.cmake DESTINATION ${package_config_dir}
        COMPONENT program)
install(FILES ${PROJECT_BINARY_DIR}/TarquellonConfig.cmake
              ${PROJECT_BINARY_DIR}/TarquellonConfigVersion.cmake
        DESTINATION ${package_config_dir} COMPONENT program)
