# The build's identity, which the program and its front-end modules compare before a module is
# loaded: a hash of every source the build reads (src/, third_party/, the CMake files) and of how
# it compiles them (the version, the compiler, the build type, every flag and option). Two builds
# share it only when they are built alike from the same sources; any other module is refused.
#
# Included, it sets up the rule that writes ${CW_BUILD_ID_HEADER} (cli/build_id.h, CW_BUILD_ID);
# run as `cmake -P` by that rule, it computes the hash.

# The files whose content goes into the hash, relative to the source folder: one list for the
# rule's dependencies and for the hash itself.
# (Configuring, the glob is looked at again by every build, so that a new file counts at once.)
function(cw_build_id_sources source_dir out)
  set(again)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(again CONFIGURE_DEPENDS)
  endif()
  file(GLOB_RECURSE files ${again} RELATIVE ${source_dir} ${source_dir}/src/* ${source_dir}/third_party/*
       ${source_dir}/cmake/*)
  list(APPEND files CMakeLists.txt)
  list(SORT files)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DSOURCE_DIR=... -DIDENTITY_FILE=... -DOUTPUT=... -P BuildId.cmake
  cw_build_id_sources(${SOURCE_DIR} files)
  file(READ ${IDENTITY_FILE} all)
  foreach(file ${files})
    file(SHA256 ${SOURCE_DIR}/${file} hash)
    string(APPEND all "${file} ${hash}\n")
  endforeach()
  string(SHA256 id "${all}")
  string(SUBSTRING ${id} 0 32 id)
  set(text "// Written by cmake/BuildId.cmake: the build's identity.\n#pragma once\n#define CW_BUILD_ID \"${id}\"\n")
  # Rewritten only when it changes, so that what includes it is rebuilt only then.
  set(old "")
  if(EXISTS ${OUTPUT})
    file(READ ${OUTPUT} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${OUTPUT} "${text}")
  endif()
  return()
endif()

set(CW_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(CW_BUILD_ID_HEADER ${CW_GENERATED_DIR}/cli/build_id.h)
get_property(cw_compile_options DIRECTORY PROPERTY COMPILE_OPTIONS)
get_property(cw_link_options DIRECTORY PROPERTY LINK_OPTIONS)
string(TOUPPER "${CMAKE_BUILD_TYPE}" cw_config)
file(CONFIGURE OUTPUT ${CW_GENERATED_DIR}/build_identity.txt CONTENT
"version ${CW_VERSION}
system ${CMAKE_SYSTEM_NAME} ${CMAKE_SYSTEM_PROCESSOR}
c++ ${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}
c ${CMAKE_C_COMPILER} ${CMAKE_C_COMPILER_ID} ${CMAKE_C_COMPILER_VERSION}
build type ${CMAKE_BUILD_TYPE}
c++ flags ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${cw_config}}
c flags ${CMAKE_C_FLAGS} ${CMAKE_C_FLAGS_${cw_config}}
link flags ${CMAKE_SHARED_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS}
compile options ${cw_compile_options}
link options ${cw_link_options}
options sanitize=${CW_SANITIZE} fuzz=${CW_FUZZ} harden=${CW_HARDEN}
" @ONLY)
cw_build_id_sources(${CMAKE_SOURCE_DIR} cw_build_id_files)
list(TRANSFORM cw_build_id_files PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(OUTPUT ${CW_BUILD_ID_HEADER}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -DIDENTITY_FILE=${CW_GENERATED_DIR}/build_identity.txt
          -DOUTPUT=${CW_BUILD_ID_HEADER} -P ${CMAKE_SOURCE_DIR}/cmake/BuildId.cmake
  DEPENDS ${cw_build_id_files} ${CW_GENERATED_DIR}/build_identity.txt
  COMMENT "The build's identity" VERBATIM)
