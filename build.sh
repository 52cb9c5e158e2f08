#!/usr/bin/env bash
# Sets up, builds, runs and tests cwtracer on Debian 12: installs what is missing, then
#   ./build.sh run    builds and starts cwtracer (extra arguments go to cwtracer)
#   ./build.sh test   checks the code's layout, builds with -Werror and runs every test, then again
#                     under ASan+UBSan, the page's tests in Chromium and each fuzzer briefly
#   ./build.sh format lays the code out as .clang-format says (`test` fails where it strays)
#   ./build.sh bench  builds and runs the benchmarks
#   ./build.sh web    builds the web page into build-web/ (serve it: python3 -m http.server -d build-web)
#   ./build.sh package  builds build/cwtracer_<version>_<arch>.deb and checks it with lintian
#   ./build.sh fuzz [SECONDS] [JOBS]  builds the libFuzzer targets with clang and runs each for
#                     SECONDS (default 300) in JOBS processes (default 1); `test` runs each briefly
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  libglib2.0-dev libchafa-dev libpng-dev zlib1g-dev libvterm-dev tmux console-data
  groff-base file dpkg-dev libsdl2-dev libx11-dev xvfb xdotool clang libclang-rt-14-dev libfmt-dev clang-format)
# Only `./build.sh package` needs these.
PACKAGE_TOOLS=(lintian)
# Only `./build.sh bench` needs these: the numpy + matplotlib script bench_startup compares with.
BENCH_TOOLS=(python3-numpy python3-matplotlib)
# The web page: emscripten (with Debian's node packages; libfmt's headers, among PACKAGES, give
# the number text its libc++ lacks); its tests drive Debian's chromium through chromium-driver and python3-selenium,
# and read PNG files with python3-pil.
WEB_PACKAGES=(emscripten nodejs node-acorn chromium chromium-driver python3-selenium python3-pil)

install_missing() {  # install_missing [EXTRA_PACKAGE...]
  local missing=()
  for p in "${PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

ncpu() { nproc 2>/dev/null || echo 2; }

build() {  # build DIR [cmake options...]
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$(ncpu)"
}

# The web page: the CMake trees in build-emscripten/ (one thread) and build-emscripten-threads/
# (several, for a page served cross-origin isolated), the static folder in build-web/.
build_web() {
  export NODE_PATH=/usr/share/nodejs  # Debian's emscripten finds node-acorn there
  local threads
  for threads in OFF ON; do
    local dir=build-emscripten
    [ "$threads" = ON ] && dir=build-emscripten-threads
    emcmake cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCW_WERROR=ON -DCW_WEB_THREADS="$threads" \
      -DCW_SITE="$PWD/build-web" >/dev/null
    cmake --build "$dir" -j"$(ncpu)"
  done
}

# The page's tests in headless Chromium, against the native program of build/ (Debian's python3:
# selenium and PIL are its packages).
run_web_tests() {
  /usr/bin/python3 tests/web/page_test.py build-web build/cwtracer
  # The panel and the links; phones, screen readers and keyboards.
  /usr/bin/python3 tests/web/panel_test.py build-web build/cwtracer
  /usr/bin/python3 tests/web/access_test.py build-web build/cwtracer
  # The page's build records the same first faults as the native one: the same fatal error reports
  # for hundreds of key scripts run without a font (tests/web/fault_reports.cpp).
  NODE_PATH=/usr/share/nodejs /usr/bin/node build-emscripten/fault_reports.js >build-emscripten/fault_reports.txt
  if ! build/fault_reports | cmp -s - build-emscripten/fault_reports.txt; then
    echo "FAIL: the page's build gives other fatal error reports than the native one:" >&2
    diff <(build/fault_reports) build-emscripten/fault_reports.txt | head -20 >&2
    return 1
  fi
  echo "fault reports: the page's build and the native one agree ($(tail -1 build-emscripten/fault_reports.txt))"
}

# The C and C++ files kept as .clang-format says: all of ours, none of the carried libm.
formatted_files() {
  git ls-files '*.c' '*.cpp' '*.h' 2>/dev/null | grep -v '^third_party/' ||
    find src tests bench fuzz -name '*.c' -o -name '*.cpp' -o -name '*.h'
}

# A layout check, not a count: names the files that stray and how to mend them.
check_format() {
  local strays
  strays=$(formatted_files | xargs clang-format --dry-run 2>&1 | sed -n 's/^\([^: ]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
  if [ -n "$strays" ]; then
    echo "FAIL: not laid out as .clang-format says (./build.sh format mends them):" $strays >&2
    return 1
  fi
  echo "layout: every file as .clang-format says"
}

run_tests() {  # run_tests DIR
  ctest --test-dir "$1" --output-on-failure -j"$(ncpu)"
}

# The fuzz targets: clang with libFuzzer, ASan and UBSan, in a folder of their own.
build_fuzzers() {
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCW_FUZZ=ON -DCW_BENCH=OFF \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
  cmake --build build-fuzz -j"$(ncpu)" --target fuzz_all
}

# run_fuzzers SECONDS JOBS: each target from its seeds in fuzz/corpus/NAME, what it finds kept in
# build-fuzz/corpus/NAME; a crash or a sanitizer report fails, leaving its input in build-fuzz/.
run_fuzzers() {
  local seconds=$1 jobs=$2 target name log
  for target in build-fuzz/fuzz/*_fuzz; do
    name=$(basename "$target" _fuzz)
    mkdir -p "build-fuzz/corpus/$name" "build-fuzz/artifacts"
    log="build-fuzz/$name.log"
    local fork=()
    [ "$jobs" -gt 1 ] && fork=(-fork="$jobs")
    if ! "$target" "${fork[@]}" -max_total_time="$seconds" -timeout=20 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/$name-" "build-fuzz/corpus/$name" "fuzz/corpus/$name" >"$log" 2>&1; then
      tail -n 40 "$log"
      echo "fuzz $name: FAILED (log in $log)" >&2
      return 1
    fi
    echo "fuzz $name: $(grep -Eo '^#[0-9]+' "$log" | tail -n 1 | tr -d '#') runs, no crash, no sanitizer report"
  done
}

cmd=${1:-run}
[ $# -gt 0 ] && shift
case "$cmd" in
  run)
    install_missing
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    exec ./build/cwtracer "$@"
    ;;
  test)
    install_missing "${WEB_PACKAGES[@]}"
    check_format
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCW_WERROR=ON
    run_tests build
    build_web
    run_web_tests
    build build-sanitize -DCMAKE_BUILD_TYPE=Debug -DCW_WERROR=ON -DCW_SANITIZE=ON -DCW_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-sanitize
    build_fuzzers
    run_fuzzers 4 1
    ;;
  format)
    install_missing
    formatted_files | xargs clang-format -i
    ;;
  fuzz)
    install_missing
    build_fuzzers
    run_fuzzers "${1:-300}" "${2:-1}"
    ;;
  web)
    install_missing "${WEB_PACKAGES[@]}"
    build_web
    echo "The page is in build-web/: python3 -m http.server -d build-web, then open http://localhost:8000/"
    ;;
  bench)
    install_missing "${BENCH_TOOLS[@]}" "${WEB_PACKAGES[@]}"
    build build -DCMAKE_BUILD_TYPE=Release
    for b in build/bench/bench_*; do "$b"; done
    build_web
    /usr/bin/python3 bench/web_page.py build-web 5 build/cwtracer
    ;;
  package)
    install_missing "${PACKAGE_TOOLS[@]}"
    build build -DCMAKE_BUILD_TYPE=RelWithDebInfo
    rm -f build/cwtracer_*.deb
    cpack --config build/CPackConfig.cmake
    lintian --fail-on error build/cwtracer_*.deb
    ;;
  *)
    echo "usage: $0 run|test|format|web|bench|package|fuzz [SECONDS] [JOBS]" >&2
    exit 2
    ;;
esac
