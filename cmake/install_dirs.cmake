# SPDX-License-Identifier: MIT
# Run by the install before it copies anything. CMake's install_manifest.txt lists the files
# without DESTDIR and no folders; this keeps the rest of what uninstall needs:
# - COGSONG_DESTDIR_RECORD: the DESTDIR of this install;
# - COGSONG_DIRS_RECORD: every folder the install is about to make (each of
#   COGSONG_INSTALL_DESTS under the prefix, and the folders above it, that does not exist
#   yet), added to those of earlier installs. Uninstall removes them once they are empty.
set(root "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(WRITE "${COGSONG_DESTDIR_RECORD}" "$ENV{DESTDIR}")
set(made)
if(EXISTS "${COGSONG_DIRS_RECORD}")
  file(STRINGS "${COGSONG_DIRS_RECORD}" made)
endif()
foreach(dest IN LISTS COGSONG_INSTALL_DESTS)
  cmake_path(APPEND root "${dest}" OUTPUT_VARIABLE dir)
  cmake_path(NORMAL_PATH dir)
  string(REGEX REPLACE "/+$" "" dir "${dir}")
  while(dir AND NOT EXISTS "${dir}")
    list(APPEND made "${dir}")
    cmake_path(GET dir PARENT_PATH dir)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
list(JOIN made "\n" text)
file(WRITE "${COGSONG_DIRS_RECORD}" "${text}\n")
