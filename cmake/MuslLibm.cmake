# cw_libm: musl's elementary functions, carried in third_party/musl-libm and compiled alike in every
# build, native or the page's (the core reaches them through src/base/portable_math.h).
file(GLOB CW_LIBM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/third_party/musl-libm/*.c)
add_library(cw_libm STATIC ${CW_LIBM_SOURCES})
set_target_properties(cw_libm PROPERTIES C_STANDARD 11 C_EXTENSIONS OFF)
# Its code is kept as musl has it: the two warnings it raises (braces GCC would like, a value GCC
# cannot see set on every path) are turned off, nothing else; a call without a declaration is an
# error, as it would return int.
target_compile_options(cw_libm PRIVATE -Wno-parentheses $<$<C_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>
                       -Werror=implicit-function-declaration -include ${CMAKE_SOURCE_DIR}/third_party/musl-libm/names.h)
if(CW_FUZZ)
  # Fuzzing looks for our faults, not musl's: its code is not steered for, and runs at full speed.
  target_compile_options(cw_libm PRIVATE -fno-sanitize=fuzzer-no-link)
endif()
