# Hardened as Debian builds its packages: dpkg-buildflags' hardening flags (fortify, stack
# protector, relro, bindnow; position-independent code is set in the top file), its optimisation
# and debug levels left to the build type. Fortify needs an optimising build; the sanitizers do without.
option(CW_HARDEN "Build with Debian's hardening flags (dpkg-buildflags)" ON)
if(CW_HARDEN AND NOT CW_SANITIZE AND NOT CW_FUZZ AND NOT EMSCRIPTEN AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  find_program(CW_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT CW_DPKG_BUILDFLAGS)
    cw_missing("dpkg-buildflags (for the hardening flags; or configure with -DCW_HARDEN=OFF)" dpkg-dev)
  endif()
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${CW_DPKG_BUILDFLAGS} --get ${kind}
                    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-(O.*|g)$")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
