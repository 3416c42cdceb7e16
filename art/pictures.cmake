# The game's pictures, made from the sources in this folder on every build
# by the art generator (tools/artgen; on the page's build, the nested native
# build's): the target artgen, the files MINEFIELD_PICTURES.
set(art_source_dir ${CMAKE_CURRENT_LIST_DIR})
# One source a picture, named after it; a source may stamp others.
set(art_pictures bomb kelvarn menu menu2 help PANEL KLETKA OPCLET mina POPAL)
set(art_sources)
set(MINEFIELD_PICTURES)
foreach(picture ${art_pictures})
  list(APPEND art_sources ${art_source_dir}/${picture}.art)
  list(APPEND MINEFIELD_PICTURES ${MINEFIELD_ART_DIR}/${picture}.vlk)
endforeach()
file(GLOB art_all_sources CONFIGURE_DEPENDS ${art_source_dir}/*.art)

add_custom_command(
  OUTPUT ${MINEFIELD_PICTURES}
  COMMAND ${MINEFIELD_ARTGEN_TOOL} ${MINEFIELD_ART_DIR} ${art_sources}
  DEPENDS ${MINEFIELD_ARTGEN_TOOL} ${art_sources} ${art_all_sources}
  COMMENT "Making the game's pictures from art/"
  VERBATIM)
add_custom_target(artgen ALL DEPENDS ${MINEFIELD_PICTURES})
