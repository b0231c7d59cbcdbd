add_executable(midside_kernels_test ${CMAKE_CURRENT_LIST_DIR}/MidSideKernelsTest.cpp)
brisolen_warnings(midside_kernels_test)
target_include_directories(midside_kernels_test PRIVATE ${PROJECT_SOURCE_DIR}/tests)
target_link_libraries(midside_kernels_test PRIVATE brisolen_midside GTest::gtest_main)
gtest_discover_tests(midside_kernels_test)
# Under an emulator, which of two NaN operands comes out is the emulator's choice, not the
# processor's.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    target_compile_definitions(midside_kernels_test PRIVATE BRISOLEN_UNDER_EMULATOR=1)
endif()
