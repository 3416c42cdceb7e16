# The web page's toolchain (the `web` preset): Debian's emscripten, as
# emcmake would set it up.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Debian's emcc finds its JavaScript helpers (run by node at the link) only
# through NODE_PATH; so the link is run with it, whoever starts the build.
if(DEFINED ENV{NODE_PATH})
  set(minefield_node_path "$ENV{NODE_PATH}")
else()
  set(minefield_node_path /usr/share/nodejs)
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${minefield_node_path})
