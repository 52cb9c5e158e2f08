# The Debian package (`./build.sh package`): CPack's DEB generator over the install rules.
set(CW_PACKAGE_MAINTAINER "cwtracer maintainers <cwtracer@example.org>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME cwtracer)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plots satellite relative motion (Clohessy-Wiltshire)")
set(CPACK_PACKAGE_DESCRIPTION [[
cwtracer computes and plots the in-plane motion of a secondary satellite
relative to a target in a circular Earth orbit with the closed-form
Clohessy-Wiltshire equations: free motion, a synchronous (no-drift) relative
orbit, or a two-impulse rendezvous with its delta-V table.
.
It runs interactively in a terminal, showing the plot with kitty graphics,
sixel or Unicode block symbols, in a desktop window of its own (SDL2) as the
PC showed it, or headless from a key script, writing screen transcripts and
PNG images of the plots.]])
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # cwtracer_<version>_<arch>.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CW_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The font, read at run time, then the libraries' packages (cmake/DebDepends.cmake).
set(CPACK_CW_DEB_FONT_DEPENDS "console-data | unifont")
set(CPACK_CW_DEB_NEEDED ${CMAKE_BINARY_DIR}/cwtracer ${CMAKE_BINARY_DIR}/cwtracer-terminal.so)
set(CPACK_CW_DEB_RECOMMENDED ${CMAKE_BINARY_DIR}/cwtracer-window.so)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/DebDepends.cmake)
set(CPACK_STRIP_FILES ON)
# Debian keeps manuals and changelogs compressed: done on the staged files, so that a plain
# `cmake --install` still gives share/man/man1/cwtracer.1.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/DebCompress.cmake)
include(CPack)

# Builds the package into a folder of its own and reads back its control fields and files.
if(NOT CW_SANITIZE)
  add_test(NAME Package.DebControlAndFiles
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/package/deb_check.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  set_tests_properties(Package.DebControlAndFiles PROPERTIES RESOURCE_LOCK cw_install_manifest TIMEOUT 300)
endif()
