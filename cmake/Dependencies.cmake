# The third-party libraries of the native build, each found as an imported target; a missing one
# names the Debian package that brings it (./build.sh installs them all: this is for builds by hand
# or a package dropped from its list). The page's build (emcmake) needs none of them.

# cw_missing(WHAT DEBIAN_PACKAGE): stops the configuration, saying what to install.
function(cw_missing what debian_package)
  message(FATAL_ERROR "${what} was not found. On Debian 12 install it with:\n"
    "  sudo apt-get install ${debian_package}\n"
    "(./build.sh installs every package the build needs.)")
endfunction()

if(EMSCRIPTEN)
  return()
endif()

find_package(PkgConfig QUIET)
if(NOT PkgConfig_FOUND)
  cw_missing("pkg-config" pkg-config)
endif()
# cw_pkg_module(PREFIX MODULE DEBIAN_PACKAGE [OPTIONAL]): a pkg-config module as an imported target.
function(cw_pkg_module prefix module debian_package)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
  if(NOT ${prefix}_FOUND AND NOT "OPTIONAL" IN_LIST ARGN)
    cw_missing("The library '${module}' (pkg-config ${module})" "${debian_package}")
  endif()
  set(${prefix}_FOUND ${${prefix}_FOUND} PARENT_SCOPE)
endfunction()
# chafa.pc requires glib-2.0, which libchafa-dev does not pull in: check glib first to name it.
cw_pkg_module(GLIB glib-2.0 libglib2.0-dev)
cw_pkg_module(CHAFA chafa libchafa-dev)
cw_pkg_module(VTERM vterm libvterm-dev)
cw_pkg_module(SDL2 sdl2 libsdl2-dev)
# The window's X11 error handling, and the window tests reading its pixels back from the X server.
cw_pkg_module(X11 x11 libx11-dev)
# libpng: the tests read the PNG files back (the program writes them with zlib alone).
find_package(PNG QUIET)
if(NOT PNG_FOUND)
  cw_missing("libpng" libpng-dev)
endif()
find_package(ZLIB QUIET)
if(NOT ZLIB_FOUND)
  cw_missing("zlib" zlib1g-dev)
endif()
# libfmt's headers only (header-only use): the shortest digits of doubles where the standard library
# lacks them, and the tests that hold that path to the library's.
find_path(CW_FMT_INCLUDE fmt/format.h)
if(NOT CW_FMT_INCLUDE)
  cw_missing("libfmt's headers (fmt/format.h)" libfmt-dev)
endif()
find_package(GTest QUIET)
if(NOT GTest_FOUND)
  cw_missing("GoogleTest" "libgtest-dev libgmock-dev")
endif()
