# What `cmake --install` puts where: the program, its front-end modules, its manual, its README; and the tests of that.
include(GNUInstallDirs)

install(TARGETS cwtracer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${CW_FRONT_END_MODULES} LIBRARY DESTINATION ${CW_MODULE_INSTALL_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/doc/cwtracer.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/copyright ${CMAKE_SOURCE_DIR}/doc/changelog
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# Installs write install_manifest.txt into the build folder: the tests that install take turns.
set(CW_PACKAGE_TESTS ${CMAKE_SOURCE_DIR}/tests/package)
# Sanitizers keep source file names in the program for their reports: only other builds are
# checked for build-tree paths.
if(CW_SANITIZE)
  set(CW_CHECK_PATHS 0)
else()
  set(CW_CHECK_PATHS 1)
endif()
add_test(NAME Package.InstallIntoPrefixAndRun
         COMMAND bash ${CW_PACKAGE_TESTS}/install_check.sh ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR} ${CW_CHECK_PATHS})
add_test(NAME Package.ManualAgreesWithHelp
         COMMAND bash ${CW_PACKAGE_TESTS}/manual_check.sh $<TARGET_FILE:cwtracer> ${CMAKE_SOURCE_DIR}/doc/cwtracer.1)
add_test(NAME Package.MapListsEveryFile COMMAND bash ${CW_PACKAGE_TESTS}/map_check.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(Package.InstallIntoPrefixAndRun PROPERTIES RESOURCE_LOCK cw_install_manifest TIMEOUT 300)
