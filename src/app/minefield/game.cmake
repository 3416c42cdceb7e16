# The game itself: the whole program on the SDL2 window host, and its install.
if(TARGET host_sdl)
  # The library of the game's play is called minefield already; the file
  # built is still named minefield.
  add_executable(minefield_game ${CMAKE_CURRENT_SOURCE_DIR}/minefield/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/minefield/options.cpp)
  set_target_properties(minefield_game PROPERTIES OUTPUT_NAME minefield)
  target_link_libraries(minefield_game PRIVATE shell host_sdl host_terminal history minefield_warnings)
  # The window starts with what it uses and no more: the C++ library's few
  # parts it calls are linked in (no shared library of 2 MB to load and
  # relocate, its symbols looked up one by one), a library nothing calls is
  # not loaded, code nothing calls is left out, and the linker's tables are
  # laid out for quick lookups.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND NOT MINEFIELD_SANITIZE)
    target_link_options(minefield_game PRIVATE -static-libstdc++ -static-libgcc LINKER:--as-needed LINKER:-O1
                        LINKER:--gc-sections)
  endif()
  # Without the build tree's pictures no folder is the build's (an empty
  # path names none).
  set(built_art ${MINEFIELD_ART_DIR})
  set(built_in ${CMAKE_CURRENT_BINARY_DIR})
  if(NOT MINEFIELD_BUILD_TREE_ART)
    set(built_art ${MINEFIELD_INSTALLED_ART_DIR})
    set(built_in "")
  endif()
  target_compile_definitions(minefield_game PRIVATE
    MINEFIELD_INSTALLED_ART_DIR="${MINEFIELD_INSTALLED_ART_DIR}"
    MINEFIELD_RELATIVE_ART_DIR="${MINEFIELD_RELATIVE_ART_DIR}"
    MINEFIELD_BUILD_ART_DIR="${built_art}"
    MINEFIELD_BUILD_BINARY_DIR="${built_in}")
  # `make play` builds the game and what it shows, nothing else.
  add_dependencies(minefield_game artgen icons)

  # First of all, the folders the install is about to make, which
  # make uninstall takes away again once empty (cmake/install_folders.cmake).
  set(install_folders ${CMAKE_INSTALL_BINDIR} ${MINEFIELD_INSTALL_ART_DIR} ${CMAKE_INSTALL_MANDIR}/man6
                      ${CMAKE_INSTALL_DATAROOTDIR}/applications ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  install(CODE "set(MINEFIELD_INSTALL_FOLDERS \"${install_folders}\")
                set(MINEFIELD_ICON_TREE \"${MINEFIELD_ICON_DIR}\")
                set(MINEFIELD_INSTALL_ICON_DIR \"${CMAKE_INSTALL_DATAROOTDIR}/icons\")
                set(MINEFIELD_INSTALL_FOLDERS_FILE \"${CMAKE_BINARY_DIR}/install_folders.txt\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/install_folders.cmake)
  install(TARGETS minefield_game RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The pictures, whatever the art generator has made by install time.
  install(DIRECTORY ${MINEFIELD_ART_DIR}/ DESTINATION ${MINEFIELD_INSTALL_ART_DIR}
          FILES_MATCHING PATTERN "*.vlk" PATTERN "*.VLK")
  install(FILES ${PROJECT_SOURCE_DIR}/data/minefield.6 ${PROJECT_SOURCE_DIR}/data/minefield-replay.6
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
  # What desktops read lives under DATAROOTDIR whatever DATADIR says.
  install(FILES ${PROJECT_SOURCE_DIR}/data/${MINEFIELD_APP_ID}.desktop
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/data/${MINEFIELD_APP_ID}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
  install(DIRECTORY ${MINEFIELD_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons)
endif()
