# SPDX-License-Identifier: MIT
# cmake -D BUILD_DIR=<build folder> -P cmake/uninstall.cmake
# Removes every file of the last install from the build folder (install_manifest.txt, under
# the DESTDIR that install used), then every folder an install made (install_dirs.txt) once
# it is empty.
set(manifest "${BUILD_DIR}/install_manifest.txt")
if(NOT EXISTS "${manifest}")
  message(FATAL_ERROR "Nothing to uninstall: ${manifest} does not exist "
    "(nothing was installed from this build folder, or it was uninstalled already)")
endif()
set(destdir "")
if(EXISTS "${BUILD_DIR}/install_destdir.txt")
  file(READ "${BUILD_DIR}/install_destdir.txt" destdir)
endif()
# The manifest's paths lack the DESTDIR: a different one would remove someone else's files.
if(DEFINED ENV{DESTDIR} AND NOT "$ENV{DESTDIR}" STREQUAL "${destdir}")
  message(FATAL_ERROR "The last install from ${BUILD_DIR} went to DESTDIR=\"${destdir}\", not \"$ENV{DESTDIR}\"")
endif()

file(STRINGS "${manifest}" files)
foreach(f IN LISTS files)
  set(f "${destdir}${f}")
  if(EXISTS "${f}" OR IS_SYMLINK "${f}")
    message(STATUS "Removing: ${f}")
    file(REMOVE "${f}")
  endif()
endforeach()

set(made)
if(EXISTS "${BUILD_DIR}/install_dirs.txt")
  file(STRINGS "${BUILD_DIR}/install_dirs.txt" made)
endif()
# Deepest first, in effect: a folder empties once the folders below it are gone.
set(left)
set(removed TRUE)
while(removed)
  set(removed FALSE)
  set(left)
  foreach(d IN LISTS made)
    if(IS_DIRECTORY "${d}" AND NOT IS_SYMLINK "${d}")
      file(GLOB inside LIST_DIRECTORIES true "${d}/*" "${d}/.*")
      if(inside)
        list(APPEND left "${d}")
      else()
        message(STATUS "Removing: ${d}/")
        file(REMOVE_RECURSE "${d}")
        set(removed TRUE)
      endif()
    endif()
  endforeach()
  set(made ${left})
endwhile()
# Folders still in use stay on the record for a later uninstall.
list(JOIN left "\n" text)
file(WRITE "${BUILD_DIR}/install_dirs.txt" "${text}\n")
file(REMOVE "${manifest}" "${BUILD_DIR}/install_destdir.txt")
