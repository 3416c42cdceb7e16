# The build's own tools, run on the build machine while it builds: the font
# converter, the art generator and the page's constants. A native build
# makes them as targets of its own (src/pc, tools/); a cross build (the web
# page) makes them in a native build of this same tree nested in its own
# (host-tools/), so that it stands alone. MINEFIELD_<TOOL> names each for
# add_custom_command's COMMAND and DEPENDS.
set(minefield_host_tools fontconv artgen_tool page_constants)
if(NOT CMAKE_CROSSCOMPILING)
  foreach(tool ${minefield_host_tools})
    string(TOUPPER ${tool} name)
    set(MINEFIELD_${name} ${tool})
  endforeach()
  return()
endif()

include(ExternalProject)
set(host_build ${CMAKE_BINARY_DIR}/host-tools)
set(host_locations fontconv=src/pc/fontconv artgen_tool=tools/artgen/artgen_tool
                   page_constants=tools/page_constants/page_constants)
set(host_files)
foreach(entry ${host_locations})
  string(REPLACE "=" ";" entry ${entry})
  list(GET entry 0 tool)
  list(GET entry 1 location)
  string(TOUPPER ${tool} name)
  set(MINEFIELD_${name} ${host_build}/${location})
  list(APPEND host_files ${host_build}/${location})
endforeach()
set(host_args -DCMAKE_BUILD_TYPE=Release -DMINEFIELD_TESTS=OFF -DMINEFIELD_SDL=OFF -DMINEFIELD_WERROR=${MINEFIELD_WERROR})
if(DEFINED MINEFIELD_FONT)
  list(APPEND host_args -DMINEFIELD_FONT=${MINEFIELD_FONT})
endif()
# The nested build takes neither the toolchain nor the page's flags: the
# build machine's own compiler, the same warnings.
ExternalProject_Add(host_tools
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_build}
  CMAKE_ARGS ${host_args}
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target ${minefield_host_tools}
  BUILD_BYPRODUCTS ${host_files}
  INSTALL_COMMAND ""
  # Its own build decides what is out of date in it.
  BUILD_ALWAYS ON)
