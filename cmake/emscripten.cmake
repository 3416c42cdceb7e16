# The web page's toolchain (the `web` preset): Debian's emscripten, as
# emcmake would set it up.
set(minefield_emscripten /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${minefield_emscripten})
  message(FATAL_ERROR "emscripten not found (${minefield_emscripten}): run scripts/install-deps web")
endif()
include(${minefield_emscripten})

# Debian's emcc finds its JavaScript helpers (run by node at the link) only
# through NODE_PATH; so the link is run with it, whoever starts the build.
if(DEFINED ENV{NODE_PATH})
  set(minefield_node_path "$ENV{NODE_PATH}")
else()
  set(minefield_node_path /usr/share/nodejs)
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${minefield_node_path})
