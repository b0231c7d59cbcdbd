# The project version (project() in CMakeLists.txt) is the only place the version is written.
# This turns it into a header for C++ and the resource compiler (brisolen_version), and into a
# file the packaging scripts read (version.txt in the build folder).

if(PROJECT_VERSION_TWEAK STREQUAL "")
    set(BRISOLEN_VERSION_BUILD 0)
else()
    set(BRISOLEN_VERSION_BUILD ${PROJECT_VERSION_TWEAK})
endif()
set(BRISOLEN_VERSION_FOUR_PART
    "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.${BRISOLEN_VERSION_BUILD}")

set(BRISOLEN_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/BrisolenVersion.h.in
               ${BRISOLEN_GENERATED_DIR}/BrisolenVersion.h @ONLY)
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/version.txt CONTENT "${PROJECT_VERSION}\n")

add_library(brisolen_version INTERFACE)
target_include_directories(brisolen_version INTERFACE ${BRISOLEN_GENERATED_DIR})
