# Debian packages through CPack (cd build && cpack -G DEB):
#   ulvo-test-gui      the program, ulvo-index, the framework's libraries and
#                      plug-ins, the menu entry and the manual pages
#   ulvo-test-gui-dev  the plug-in SDK: public headers, the CMake package,
#                      pkg-config files and the libraries' link names
# Both are installed under /usr; the packages' library dependencies come
# from dpkg-shlibdeps. Each component's description starts with its synopsis.
set(ULVO_PACKAGE_MAINTAINER "ULVO test GUI maintainers <maintainers@example.org>"
    CACHE STRING "The maintainer the Debian packages name")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ulvo-test-gui)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ULVO_PACKAGE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ulvo-test-gui)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION video)
# What the renderer builds its pipelines of, beside the libraries it links.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS
    "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-x, gstreamer1.0-gl")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "gstreamer1.0-libav, gstreamer1.0-alsa")
# The libraries are in the loader's folder: its cache is rebuilt by trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/data/debian/triggers)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "interactive test client for the ULVO media framework
A window with which a tester exercises the ULVO media framework by hand:
plays music and video through a GStreamer renderer, runs queries against
an SQLite media index, edits playlists that persist, and loads and unloads
the framework's plug-ins. With ulvo-index, which fills the media index from
folders of music, videos and playlist files.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ulvo-test-gui-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "ulvo-test-gui (= ${PROJECT_VERSION}), qtbase5-dev")
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "ULVO media framework plug-in SDK
Headers, CMake package (find_package(Ulvo)) and pkg-config files of the
ULVO media framework's client libraries, for building renderer and source
plug-ins and other clients against the framework that ulvo-test-gui
installs.")

include(CPack)
