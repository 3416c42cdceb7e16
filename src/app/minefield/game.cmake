# The game itself: the whole program on the SDL2 window host, and its install.
if(TARGET host_sdl)
  # The library of the game's play is called minefield already; the file
  # built is still named minefield.
  add_executable(minefield_game ${CMAKE_CURRENT_SOURCE_DIR}/minefield/main.cpp ${CMAKE_CURRENT_SOURCE_DIR}/minefield/options.cpp)
  set_target_properties(minefield_game PROPERTIES OUTPUT_NAME minefield)
  target_link_libraries(minefield_game PRIVATE shell host_sdl replay minefield_warnings)
  target_compile_definitions(minefield_game PRIVATE
    MINEFIELD_VERSION="${PROJECT_VERSION}"
    MINEFIELD_INSTALLED_ART_DIR="${MINEFIELD_INSTALLED_ART_DIR}"
    MINEFIELD_RELATIVE_ART_DIR="${MINEFIELD_RELATIVE_ART_DIR}"
    MINEFIELD_BUILD_ART_DIR="${MINEFIELD_ART_DIR}"
    MINEFIELD_BUILD_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  # `make play` builds the game and what it shows, nothing else.
  add_dependencies(minefield_game artgen icons)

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
