# Run first at an install (src/app/minefield/game.cmake): notes each folder
# that the install is about to make, one missing before it, in
# MINEFIELD_INSTALL_FOLDERS_FILE beside the install manifest (paths without
# DESTDIR, as the manifest's). scripts/uninstall removes those again once
# they are empty; a folder that was there before the install is shared with
# others and stays. MINEFIELD_INSTALL_FOLDERS: the destinations, relative to
# the prefix or absolute; and the icon theme's folders, as many as the
# build's icon tree MINEFIELD_ICON_TREE holds, under MINEFIELD_INSTALL_ICON_DIR.
file(GLOB_RECURSE icon_files RELATIVE "${MINEFIELD_ICON_TREE}" "${MINEFIELD_ICON_TREE}/*")
foreach(icon IN LISTS icon_files)
  cmake_path(GET icon PARENT_PATH icon_folder)
  list(APPEND MINEFIELD_INSTALL_FOLDERS "${MINEFIELD_INSTALL_ICON_DIR}/${icon_folder}")
endforeach()
set(noted)
if(EXISTS "${MINEFIELD_INSTALL_FOLDERS_FILE}")
  file(STRINGS "${MINEFIELD_INSTALL_FOLDERS_FILE}" noted)
endif()
foreach(folder IN LISTS MINEFIELD_INSTALL_FOLDERS)
  cmake_path(ABSOLUTE_PATH folder BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}" NORMALIZE)
  cmake_path(GET folder PARENT_PATH parent)
  while(NOT EXISTS "$ENV{DESTDIR}${folder}" AND NOT parent STREQUAL folder)
    list(APPEND noted "${folder}")
    set(folder "${parent}")
    cmake_path(GET folder PARENT_PATH parent)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES noted)
list(JOIN noted "\n" text)
file(WRITE "${MINEFIELD_INSTALL_FOLDERS_FILE}" "${text}\n")
