# The web platform (the `web` preset, toolchain cmake/emscripten.cmake): the
# game's libraries and the web host compiled to WebAssembly, and the page
# (src/app/web); no window, tests or tools but the build's own, which run
# on the build machine while it builds.
set(MINEFIELD_SDL OFF)
set(MINEFIELD_TESTS OFF)
set(MINEFIELD_SANITIZE OFF)
# The headless host too: the page's records replay its kept games on it.
set(MINEFIELD_HOSTS web headless)
set(MINEFIELD_PROGRAMS web)
set(MINEFIELD_TOOLS)

# The end of the program is a long jump back to RunProgram, through the
# page's sleeping frames too (src/dos/program_end.h): no C++ exceptions, whose
# catching costs the module a trampoline at every call that might throw.
set(MINEFIELD_PROGRAM_END jump)
# Nor run-time type information, which nothing asks for.
add_compile_options(-fno-rtti -fno-exceptions)
# Optimised across the libraries at the link: calls inlined and code that no
# call reaches left out between them too. (A function on the way down to
# the page's sleep inlined into its caller is no harm: the caller is on the
# way too, so listed in asyncify_only.txt.)
add_compile_options(-flto)
add_link_options(-flto)
# The page's link runs the closure compiler of package.json on the glue.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${minefield_node_path}
    EM_CLOSURE_COMPILER=${PROJECT_SOURCE_DIR}/cmake/closure-compiler)
# What the page loads before its first frame is the module: every library
# compiled for size (after the build type's -O3).
add_compile_options(-Oz)

# The build's own tools (the font converter, the art generator, the page's
# constants) are made in a native build of this same tree nested in this
# one (host-tools/), so that it stands alone; MINEFIELD_<TOOL> names each
# for add_custom_command's COMMAND and DEPENDS.
set(minefield_host_tools fontconv artgen_tool page_constants)
include(ExternalProject)
set(host_build ${CMAKE_BINARY_DIR}/host-tools)
set(host_locations fontconv=tools/fontconv/fontconv artgen_tool=tools/artgen/artgen_tool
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
