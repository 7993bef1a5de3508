include(GenerateExportHeader)

# ulvo_library_faces(TARGET)
# The two faces of a framework or platform library: its include/ folder is
# what a client may include; the library's own folder holds its sources and
# its private headers. TARGET-private is the one way for another framework
# library or a test to reach those internals, and says so where it is used;
# a private header reached that way is named ..._p.h, so that its include
# says so too (the others are included by the library's own sources alone).
#
# A shared library exports only what is marked with its export macro, NAME_EXPORT
# from the generated header name_export.h (NAME is the target's name in upper
# case, "-" as "_": qulvo-shared gives QULVO_SHARED_EXPORT in
# qulvo_shared_export.h). Every class of its include/ folder carries it, and so
# does an internal class another library or a test reaches through
# TARGET-private; everything else stays inside the library.
function(ulvo_library_faces target)
    string(MAKE_C_IDENTIFIER ${target} base_name)
    string(TOLOWER ${base_name} header_name)
    set(generated ${CMAKE_CURRENT_BINARY_DIR}/export)
    generate_export_header(${target}
        BASE_NAME ${base_name}
        EXPORT_FILE_NAME ${generated}/${header_name}_export.h)
    set_target_properties(${target} PROPERTIES
        CXX_VISIBILITY_PRESET hidden
        VISIBILITY_INLINES_HIDDEN ON
        ULVO_EXPORT_HEADER ${generated}/${header_name}_export.h)
    target_include_directories(${target}
        PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}/include>
               $<BUILD_INTERFACE:${generated}>
        PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
    add_library(${target}-private INTERFACE)
    target_include_directories(${target}-private INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target}-private INTERFACE ${target})
endfunction()
