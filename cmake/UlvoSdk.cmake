# The plug-in SDK: the CMake package (find_package(Ulvo)) over the client
# libraries that ulvo_install_library() put into the UlvoTargets export set,
# and the plug-in helper. All of it is the dev component.
include(CMakePackageConfigHelpers)

install(EXPORT UlvoTargets NAMESPACE Ulvo::
        DESTINATION ${ULVO_INSTALL_CMAKE_DIR} COMPONENT dev)
configure_package_config_file(cmake/UlvoConfig.cmake.in
    ${PROJECT_BINARY_DIR}/cmake/UlvoConfig.cmake
    INSTALL_DESTINATION ${ULVO_INSTALL_CMAKE_DIR}
    PATH_VARS ULVO_INSTALL_INCLUDE_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/UlvoConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/UlvoConfig.cmake
              ${PROJECT_BINARY_DIR}/cmake/UlvoConfigVersion.cmake
              cmake/UlvoPlugin.cmake
        DESTINATION ${ULVO_INSTALL_CMAKE_DIR} COMPONENT dev)
