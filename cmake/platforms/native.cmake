# The native platform (every preset but `web`): the game in a window, the
# replay runner, the developers' tools, the tests and benchmarks. The
# build's own tools (the font converter, the art generator, the page's
# constants) are targets of this build, named for the custom commands as
# MINEFIELD_<TOOL>.

# The hosts (src/hosts/NAME), the programs (src/app/NAME) and the tools
# (tools/NAME) this platform builds.
set(MINEFIELD_HOSTS headless terminal)
if(MINEFIELD_SDL)
  list(APPEND MINEFIELD_HOSTS sdl)
endif()
set(MINEFIELD_PROGRAMS minefield replay)
set(MINEFIELD_TOOLS fontconv picture_file artgen page_constants fuzz soak player)
# The program's end unwinds to RunProgram as a C++ exception (src/dos/program_end.h).
set(MINEFIELD_PROGRAM_END unwind)

foreach(tool fontconv artgen_tool page_constants)
  string(TOUPPER ${tool} name)
  set(MINEFIELD_${name} ${tool})
endforeach()
