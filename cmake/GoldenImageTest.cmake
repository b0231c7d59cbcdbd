# brisolen_golden_image_test(<target> SOURCES <file>... LIBRARIES <library>... BITMAPS <id=file>...)
#
# A GoogleTest program that draws an editor through the layer and compares the pictures with the
# PNG files in tests/golden/. It gets the shared comparison code, the bitmaps it draws with built
# in as resources, the folder of the golden images and a folder of its own for the pictures it
# writes when a comparison fails.
function(brisolen_golden_image_test target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;LIBRARIES;BITMAPS")
    add_executable(${target} ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/GoldenImage.cpp)
    brisolen_warnings(${target})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${arg_LIBRARIES} brisolen_driver GTest::gtest_main)
    target_compile_definitions(${target} PRIVATE
        BRISOLEN_GOLDEN_DIR="${PROJECT_SOURCE_DIR}/tests/golden"
        BRISOLEN_TEST_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
    if(arg_BITMAPS)
        brisolen_embed_bitmaps(${target} ${arg_BITMAPS})
    endif()
    gtest_discover_tests(${target} PROPERTIES LABELS editor)
endfunction()
