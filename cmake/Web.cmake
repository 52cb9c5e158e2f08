# The web page (emscripten): the core, the page's front-end and its static folder: index.html,
# cwtracer.js, cwtracer.wasm and the font file.
# libfmt's headers (Debian's libfmt-dev) give the shortest digits that libc++ lacks; only the
# fmt folder is taken, never the system's C headers.
if(NOT EXISTS /usr/include/fmt/format.h)
  cw_missing("libfmt's headers" libfmt-dev)
endif()
file(COPY /usr/include/fmt DESTINATION ${CMAKE_BINARY_DIR}/fmt-include)
target_include_directories(cw_base SYSTEM PRIVATE ${CMAKE_BINARY_DIR}/fmt-include)

set(CW_FONT_SOURCE /usr/share/consolefonts/default8x16.psf.gz CACHE FILEPATH "The page's 8x16 code page 437 font (PSF1, gzip)")
if(NOT EXISTS ${CW_FONT_SOURCE})
  cw_missing("The font ${CW_FONT_SOURCE}" console-data)
endif()

# The front-end, with the snapshot format and the key-script notation it shares with the headless runs.
cw_module(web DIRS platform/web DEPS cw_app cw_notation)

set(CW_SITE ${CMAKE_BINARY_DIR}/site CACHE PATH "Where the static page goes")
add_executable(cwtracer_web src/web_main.cpp)
target_link_libraries(cwtracer_web PRIVATE cw_web)
# The page's scripts, prepended to cwtracer.js in this order: the program's side first.
set(CW_PAGE_JS cwtracer_page.js zip_store.js page_view.js page_panel.js)
list(TRANSFORM CW_PAGE_JS PREPEND ${CMAKE_SOURCE_DIR}/src/platform/web/)
list(TRANSFORM CW_PAGE_JS PREPEND --pre-js= OUTPUT_VARIABLE CW_PRE_JS)
target_link_options(cwtracer_web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=262144 -sALLOW_MEMORY_GROWTH=1 -sFILESYSTEM=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_cw_form_problem,_cw_form_mode,_cw_session_period,_cw_option_problem ${CW_PRE_JS})
if(CW_WEB_THREADS)
  # The program on several threads, for a page served cross-origin isolated (every object is
  # built with -pthread in this tree: see cmake/Flags.cmake).
  set_target_properties(cwtracer_web PROPERTIES OUTPUT_NAME cwtracer-threads SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CW_SITE})
  target_compile_definitions(cwtracer_web PRIVATE CW_WEB_THREADS=1)
  target_link_options(cwtracer_web PRIVATE -pthread -sENVIRONMENT=web,worker -Wno-pthreads-mem-growth
    -sPTHREAD_POOL_SIZE=navigator.hardwareConcurrency)
else()
  set_target_properties(cwtracer_web PROPERTIES OUTPUT_NAME cwtracer SUFFIX .js RUNTIME_OUTPUT_DIRECTORY ${CW_SITE})
  target_link_options(cwtracer_web PRIVATE -sENVIRONMENT=web)
endif()
set_property(TARGET cwtracer_web APPEND PROPERTY LINK_DEPENDS ${CW_PAGE_JS})

# The page itself and the font, beside the program.
add_custom_command(OUTPUT ${CW_SITE}/index.html ${CW_SITE}/default8x16.psf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CW_SITE}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/src/platform/web/index.html ${CW_SITE}/index.html
  COMMAND gzip -dc ${CW_FONT_SOURCE} > ${CW_SITE}/default8x16.psf
  DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/web/index.html ${CW_FONT_SOURCE})
add_custom_target(web_page ALL DEPENDS ${CW_SITE}/index.html ${CW_SITE}/default8x16.psf)

# The fatal error reports of tests/web/fault_reports.cpp, run by node beside the native build's (the
# page's tests compare them): the record of the run's first fault, without floating-point flags.
if(NOT CW_WEB_THREADS)
  add_executable(fault_reports ${CMAKE_SOURCE_DIR}/tests/web/fault_reports.cpp)
  target_link_libraries(fault_reports PRIVATE cw_app)
  target_include_directories(fault_reports PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(fault_reports PROPERTIES SUFFIX .js)
  target_link_options(fault_reports PRIVATE -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1)
endif()
