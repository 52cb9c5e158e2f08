# The compiler flags of every build: warnings, rounding alike everywhere, the page's exceptions and
# threads, and the sanitizers of the checking builds (CW_SANITIZE, CW_FUZZ).
add_compile_options(-Wall -Wextra -Wpedantic)
# No product fused into an add, even where the machine could: every build, native or the page's,
# rounds each operation of a formula alike and prints the same digits.
add_compile_options(-ffp-contract=off)
if(EMSCRIPTEN)
  # The program ends by an exception (ProgramEnd); emscripten leaves catching off unless asked.
  add_compile_options(-fexceptions)
  add_link_options(-fexceptions)
  option(CW_WEB_THREADS "Build the page's program for several threads (cwtracer-threads.js)" OFF)
  if(CW_WEB_THREADS)
    add_compile_options(-pthread)
  endif()
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 at -O3 reports std::string concatenation as overlapping memcpy (a known false positive).
  add_compile_options(-Wno-restrict)
endif()
# File names the program keeps (source locations) are relative to the tree: an installed program
# carries no path of the machine it was built on.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)
if(CW_WERROR)
  add_compile_options(-Werror)
endif()
if(CW_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(CW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CW_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++ "
      "(Debian packages clang and libclang-rt-14-dev; ./build.sh fuzz does it all).")
  endif()
  # Every library is instrumented for coverage; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
