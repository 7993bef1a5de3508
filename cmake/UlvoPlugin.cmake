# ulvo_add_plugin(NAME source...)
# Adds a framework plug-in: a module library lib<NAME>.so that links the core
# library (Ulvo::qulvo), is run through moc (the plug-in's metadata comes from
# Q_PLUGIN_METADATA) and exports nothing but its plug-in entry points.
# The registry finds it in a folder named by ULVO_PLUGIN_PATH, or in the
# framework's own plug-in folder (Ulvo_PLUGIN_INSTALL_DIR under the prefix the
# framework is installed in).
#
# Used by the framework's own plug-ins and, installed with the CMake package,
# by plug-ins built against an installed framework.
function(ulvo_add_plugin name)
    add_library(${name} MODULE ${ARGN})
    set_target_properties(${name} PROPERTIES
        PREFIX "lib"
        AUTOMOC ON
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON)
    target_link_libraries(${name} PRIVATE Ulvo::qulvo)
endfunction()
