# The game itself: the whole program on the SDL2 window host, and its install.
if(TARGET platform_sdl)
  include(GNUInstallDirs)
  set(minefield_share ${CMAKE_INSTALL_DATADIR}/minefield)

  # The library of the game's play is called minefield already; the file
  # built is still named minefield.
  add_executable(minefield_game ${CMAKE_CURRENT_SOURCE_DIR}/main.cpp)
  set_target_properties(minefield_game PROPERTIES OUTPUT_NAME minefield)
  target_link_libraries(minefield_game PRIVATE shell platform_sdl minefield_warnings)
  target_compile_definitions(minefield_game PRIVATE
    MINEFIELD_INSTALLED_ART_DIR="${CMAKE_INSTALL_FULL_DATADIR}/minefield"
    MINEFIELD_BUILD_ART_DIR="${MINEFIELD_ART_DIR}"
    MINEFIELD_BUILD_BINARY_DIR="${CMAKE_CURRENT_BINARY_DIR}")

  install(TARGETS minefield_game RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The pictures, whatever the art generator has made by install time.
  install(DIRECTORY ${MINEFIELD_ART_DIR}/ DESTINATION ${minefield_share}
          FILES_MATCHING PATTERN "*.vlk" PATTERN "*.VLK")
  install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/minefield.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${PROJECT_SOURCE_DIR}/src/platform/sdl/minefield.xpm
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps)
  install(FILES ${PROJECT_SOURCE_DIR}/src/platform/sdl/minefield.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
endif()
