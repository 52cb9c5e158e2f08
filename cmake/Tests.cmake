# The tests: one GoogleTest program per room (tests/<folder>/*.cpp), the end-to-end tests of the real
# program, and the program of fatal error reports that the page's tests compare; ctest runs them.
enable_testing()
include(GoogleTest)
# The sanitizer build ignores leaks inside system libraries (the programs the tests start inherit it).
set(CW_TEST_ENV "")
if(CW_SANITIZE)
  set(CW_TEST_ENV "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp")
endif()

# The tests' own PNG reader (libpng): the files the program wrote, read back as colour indices.
add_library(cw_test_png STATIC ${CMAKE_SOURCE_DIR}/tests/support/png_reader.cpp)
target_include_directories(cw_test_png PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(cw_test_png PUBLIC cw_files PNG::PNG)

# cw_tests(NAME [DIR FOLDER] [LIB LIBRARY] [MORE...]): test_NAME from tests/FOLDER/*.cpp (by default
# tests/NAME), linking the room's library (by default cw_NAME) and what it names.
function(cw_tests name)
  cmake_parse_arguments(T "" "DIR;LIB" "" ${ARGN})
  if(NOT T_DIR)
    set(T_DIR ${name})
  endif()
  if(NOT T_LIB)
    set(T_LIB cw_${name})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${T_DIR}/*.cpp)
  if(srcs)
    add_executable(test_${name} ${srcs})
    target_link_libraries(test_${name} PRIVATE ${T_LIB} ${T_UNPARSED_ARGUMENTS} cw_test_png GTest::gtest GTest::gtest_main)
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(test_${name} PRIVATE
      CW_SOURCE_DIR="${CMAKE_SOURCE_DIR}" CW_BINARY="$<TARGET_FILE:cwtracer>")
    gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${CW_TEST_ENV}")
  endif()
endfunction()

cw_tests(base)
cw_tests(console)
cw_tests(work)
cw_tests(mechanics)
cw_tests(plot cw_files)
cw_tests(app cw_files)
cw_tests(files DIR platform/files)
cw_tests(notation DIR platform/notation)
cw_tests(run DIR platform/run)
cw_tests(terminal DIR platform/terminal cw_plot)
cw_tests(terminal_images DIR platform/terminal/images LIB cw_terminal)
cw_tests(window DIR platform/window PkgConfig::X11)
cw_tests(cli cw_files)
# The module setups build a module of their own and lay the program out as installed.
target_compile_definitions(test_cli PRIVATE CW_C_COMPILER="${CMAKE_C_COMPILER}"
  CW_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}" CW_INSTALL_MODULE_DIR="${CW_MODULE_INSTALL_DIR}")
# The fatal error reports of many key scripts without a font, which the page's tests hold to the same
# program built for the page (cmake/Web.cmake).
add_executable(fault_reports tests/web/fault_reports.cpp)
target_link_libraries(fault_reports PRIVATE cw_app)
target_include_directories(fault_reports PRIVATE ${CMAKE_SOURCE_DIR}/tests)
# The window tests of both programs read pixels from their X server.
target_sources(test_window PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/x_display.cpp)

file(GLOB e2e_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
if(e2e_srcs)
  add_executable(test_e2e ${e2e_srcs} ${CMAKE_SOURCE_DIR}/tests/support/x_display.cpp)
  target_link_libraries(test_e2e PRIVATE cw_files cw_test_png PkgConfig::VTERM PkgConfig::X11 util GTest::gtest GTest::gtest_main)
  target_include_directories(test_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_e2e PRIVATE CW_BINARY="$<TARGET_FILE:cwtracer>" CW_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_dependencies(test_e2e cwtracer)
  gtest_discover_tests(test_e2e DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ENVIRONMENT "${CW_TEST_ENV}")
endif()
