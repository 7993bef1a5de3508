# ulvo_library_faces(TARGET)
# The two faces of a framework or platform library: its include/ folder is
# what a client may include; the library's own folder holds its sources and
# its private headers. TARGET-private is the one way for another framework
# library or a test to reach those internals, and says so where it is used;
# a private header reached that way is named ..._p.h, so that its include
# says so too (the others are included by the library's own sources alone).
function(ulvo_library_faces target)
    target_include_directories(${target}
        PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    add_library(${target}-private INTERFACE)
    target_include_directories(${target}-private INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target}-private INTERFACE ${target})
endfunction()
