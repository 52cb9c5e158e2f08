# The benchmarks of bench/ (CW_BENCH, Google Benchmark): one program per bench/*.cpp, in build/bench/.
find_package(benchmark QUIET)
if(NOT benchmark_FOUND)
  cw_missing("Google Benchmark" libbenchmark-dev)
endif()
file(GLOB bench_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
foreach(src ${bench_srcs})
  get_filename_component(bn ${src} NAME_WE)
  add_executable(${bn} ${src})
  # util and tests/support: the terminal benchmarks start the program in a pseudo-terminal.
  target_link_libraries(${bn} PRIVATE cw_terminal cw_app benchmark::benchmark util)
  target_include_directories(${bn} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${bn} PRIVATE CW_BINARY="$<TARGET_FILE:cwtracer>" CW_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    CW_STARTUP_DIR="${CMAKE_BINARY_DIR}/bench/startup")
  set_target_properties(${bn} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endforeach()
# The floors bench_startup measures start-up against: a static C and a dynamic C++ hello world.
add_executable(hello_static bench/startup/hello_static.c)
target_link_options(hello_static PRIVATE -static)
add_executable(hello_dynamic bench/startup/hello_dynamic.cpp)
set_target_properties(hello_static hello_dynamic PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench/startup)
add_dependencies(bench_startup hello_static hello_dynamic cwtracer)
