# Release packages are built with BRISOLEN_REPRODUCIBLE on: the same commit then gives the same
# bytes, whichever folder it is built in and whenever. Development builds leave it off so that
# debuggers find the sources at their real paths.
option(BRISOLEN_REPRODUCIBLE "Build binaries that do not depend on the build folder or time" OFF)

if(BRISOLEN_REPRODUCIBLE)
    # Paths the compiler writes into objects (debug information, __FILE__) become relative. When
    # two mappings match, the later one wins, so the build folder (often inside the source
    # folder) comes last.
    add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
                        "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
    if(WIN32)
        # The PE header otherwise carries the link time.
        add_link_options(-Wl,--no-insert-timestamp)
    else()
        # The build id is a hash of the linked contents, not a random or time-based value.
        add_link_options(-Wl,--build-id=sha1)
    endif()
endif()
