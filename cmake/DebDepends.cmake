# Read by cpack before it packages: the package's Depends and Recommends from dpkg-shlibdeps, the
# libraries of the program and its terminal module a dependency, the window module's own (SDL2,
# X11) only recommended, since every run but --window goes without them (and --window then says
# what is missing).
if(CPACK_GENERATOR STREQUAL "DEB")
  set(work ${CPACK_PACKAGE_DIRECTORY}/_deb_depends)
  file(MAKE_DIRECTORY ${work}/debian)
  file(TOUCH ${work}/debian/control)  # dpkg-shlibdeps reads the source package's control file
  list(TRANSFORM CPACK_CW_DEB_NEEDED PREPEND -e OUTPUT_VARIABLE needed)
  list(TRANSFORM CPACK_CW_DEB_RECOMMENDED PREPEND -e OUTPUT_VARIABLE recommended)
  execute_process(
    COMMAND dpkg-shlibdeps -O ${needed} -dRecommends ${recommended}
    WORKING_DIRECTORY ${work} OUTPUT_VARIABLE substvars ERROR_VARIABLE warnings RESULT_VARIABLE status)
  file(REMOVE_RECURSE ${work})
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "dpkg-shlibdeps failed: ${warnings}")
  endif()
  string(REGEX MATCH "shlibs:Depends=([^\n]*)" _ "${substvars}")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${CPACK_CW_DEB_FONT_DEPENDS}, ${CMAKE_MATCH_1}")
  string(REGEX MATCH "shlibs:Recommends=([^\n]*)" _ "${substvars}")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${CMAKE_MATCH_1}")
endif()
