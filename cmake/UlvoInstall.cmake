# Install rules of the framework's libraries and programs. Everything lands
# relative to the install prefix and finds the rest relative to itself, so a
# prefix can be moved as a whole: programs find the libraries through a run
# path relative to their own folder, libraries each other through $ORIGIN,
# and the registry its plug-ins in ULVO_PLUGIN_SUBDIR beside the core library.

# Raised with every change that breaks the libraries' ABI.
set(ULVO_SOVERSION 0)

file(RELATIVE_PATH ulvo_bindir_to_libdir
     /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH ulvo_plugindir_to_libdir
     /${ULVO_INSTALL_PLUGIN_DIR} /${CMAKE_INSTALL_LIBDIR})
file(RELATIVE_PATH ulvo_pkgconfigdir_to_prefix
     /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
foreach(path ulvo_plugindir_to_libdir ulvo_pkgconfigdir_to_prefix)
    string(REGEX REPLACE "/$" "" ${path} "${${path}}")
endforeach()
set(ULVO_INSTALL_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/ulvo)
set(ULVO_INSTALL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Ulvo)

# ulvo_install_library(TARGET [PUBLIC] [EXPORT_NAME name]
#                      [DESCRIPTION text] [PKG_REQUIRES module...])
# Versions the shared library and installs it. Without PUBLIC it is internal
# to the framework: no headers, no link name. With it it is a library clients
# build against: its include/ folder goes to include/ulvo, it joins the CMake
# package as Ulvo::EXPORT_NAME (default: the target's name) and gets a
# pkg-config file; the headers, the link name and the package files are the
# dev component, the library itself the runtime one.
function(ulvo_install_library target)
    cmake_parse_arguments(L "PUBLIC" "EXPORT_NAME;DESCRIPTION" "PKG_REQUIRES" ${ARGN})
    set_target_properties(${target} PROPERTIES
        VERSION ${PROJECT_VERSION}
        SOVERSION ${ULVO_SOVERSION}
        INSTALL_RPATH "$ORIGIN")
    if(NOT L_PUBLIC)
        # In the export set all the same: the CMake package names the
        # libraries a client's link needs indirectly.
        install(TARGETS ${target} EXPORT UlvoTargets
                LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_SKIP)
        return()
    endif()

    if(NOT L_EXPORT_NAME)
        set(L_EXPORT_NAME ${target})
    endif()
    set_target_properties(${target} PROPERTIES EXPORT_NAME ${L_EXPORT_NAME})
    add_library(Ulvo::${L_EXPORT_NAME} ALIAS ${target})
    target_include_directories(${target} INTERFACE
        $<INSTALL_INTERFACE:${ULVO_INSTALL_INCLUDE_DIR}>)
    install(TARGETS ${target} EXPORT UlvoTargets
            LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
                    NAMELINK_COMPONENT dev)
    install(DIRECTORY include/ DESTINATION ${ULVO_INSTALL_INCLUDE_DIR} COMPONENT dev)

    set(ULVO_PC_NAME ${target})
    set(ULVO_PC_DESCRIPTION ${L_DESCRIPTION})
    list(JOIN L_PKG_REQUIRES " " ULVO_PC_REQUIRES)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/ulvo-library.pc.in
                   ${PROJECT_BINARY_DIR}/pkgconfig/${target}.pc @ONLY)
    install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${target}.pc
            DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT dev)
endfunction()

# ulvo_install_program(TARGET): the program goes to bin/ and finds the
# framework's libraries relative to itself.
function(ulvo_install_program target)
    set_target_properties(${target} PROPERTIES
        INSTALL_RPATH "$ORIGIN/${ulvo_bindir_to_libdir}")
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
endfunction()

# ulvo_install_plugin(TARGET): a plug-in of the framework's own, installed
# where the registry looks beside the core library.
function(ulvo_install_plugin target)
    set_target_properties(${target} PROPERTIES
        INSTALL_RPATH "$ORIGIN/${ulvo_plugindir_to_libdir}")
    install(TARGETS ${target}
            LIBRARY DESTINATION ${ULVO_INSTALL_PLUGIN_DIR} COMPONENT runtime)
endfunction()
