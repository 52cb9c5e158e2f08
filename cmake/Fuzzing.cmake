# The libFuzzer targets (CW_FUZZ, clang): one program per fuzz/*_fuzz.cpp; `fuzz_all` builds them all.
file(GLOB fuzz_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
set(fuzz_targets)
foreach(src ${fuzz_srcs})
  get_filename_component(fn ${src} NAME_WE)
  add_executable(${fn} EXCLUDE_FROM_ALL ${src})
  # libvterm: the renderer's target checks what an emulated terminal shows.
  target_link_libraries(${fn} PRIVATE cw_cli cw_terminal cw_headless cw_app PkgConfig::VTERM)
  target_link_options(${fn} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${fn} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  list(APPEND fuzz_targets ${fn})
endforeach()
add_custom_target(fuzz_all DEPENDS ${fuzz_targets})
