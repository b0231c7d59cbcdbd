# cmake --install: the plug-in into its own plug-in folder, the command-line host into bin/, the
# README and the license into share/doc/brisolen/. Each has its own component, so
# `cmake --install BUILD --component plugin` installs the plug-in alone.
include(GNUInstallDirs)

set(BRISOLEN_PLUGIN_DIR "lib/brisolen" CACHE STRING
    "Folder the plug-in library is installed into: relative to the install prefix, or absolute")

install(TARGETS brisolen LIBRARY DESTINATION ${BRISOLEN_PLUGIN_DIR} COMPONENT plugin)

if(TARGET brisolen_host)
    install(TARGETS brisolen_host RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT host)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/brisolen COMPONENT doc)
