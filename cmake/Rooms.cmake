# How a room of src/ becomes a library, and a front-end a loadable module of the program.

# cw_module(NAME [DIRS FOLDER...] [DEPS ...]): cw_NAME from every .cpp of its folders under src/
# (by default src/NAME), linking what it names and nothing more: the links state the layering.
function(cw_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  if(NOT M_DIRS)
    set(M_DIRS ${name})
  endif()
  set(srcs)
  foreach(dir ${M_DIRS})
    file(GLOB dir_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND srcs ${dir_srcs})
  endforeach()
  add_library(cw_${name} STATIC ${srcs})
  target_include_directories(cw_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(cw_${name} PUBLIC ${M_DEPS})
endfunction()

# The modules lie beside the program in the build tree, and in a private folder of the
# installation: PREFIX/lib/cwtracer for the program PREFIX/bin/cwtracer.
include(GNUInstallDirs)
set(CW_MODULE_INSTALL_DIR ${CMAKE_INSTALL_LIBDIR}/cwtracer)

# cw_front_end_module(NAME ROOM): cwtracer-NAME.so from src/cli/NAME/, with the room's library.
# Only the entry point is exported; the module needs only the libraries it calls. It carries the
# build's identity (cmake/BuildId.cmake) in a note that the program reads before loading it.
set(CW_FRONT_END_MODULES)
function(cw_front_end_module name room)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/cli/${name}/*.cpp)
  add_library(cwtracer-${name} MODULE ${srcs} ${CW_BUILD_ID_HEADER})
  target_link_libraries(cwtracer-${name} PRIVATE cw_cli ${room})
  target_link_options(cwtracer-${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--as-needed)
  if(NOT CW_SANITIZE AND NOT CW_FUZZ)
    target_link_options(cwtracer-${name} PRIVATE -Wl,-z,defs)  # (the sanitizers' runtime is the program's)
  endif()
  set_target_properties(cwtracer-${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  set(CW_FRONT_END_MODULES ${CW_FRONT_END_MODULES} cwtracer-${name} PARENT_SCOPE)
endfunction()

# cw_program(NAME SOURCE): the program itself, built with its modules (without them it is only an
# error message). Only the libraries it calls are loaded at its start. The C++ runtime is linked
# in: resolving libstdc++'s symbols at every start took a seventh of a headless session. The
# modules keep the shared one; nothing of the runtime's state crosses to them (they take plain
# values, read only, and catch their own exceptions). The sanitizers want the shared runtime.
function(cw_program name source)
  add_executable(${name} ${source})
  target_compile_definitions(${name} PRIVATE CW_VERSION="${CW_VERSION}")
  target_link_options(${name} PRIVATE -Wl,--as-needed)
  if(NOT CW_SANITIZE AND NOT CW_FUZZ)
    target_link_options(${name} PRIVATE -static-libstdc++ -static-libgcc)
  endif()
  add_dependencies(${name} ${CW_FRONT_END_MODULES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
