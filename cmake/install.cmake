# SPDX-License-Identifier: MIT
# Installing the game like a desktop game: the programs, the game's data, a menu entry, icons
# drawn from the game's own gears, AppStream metadata and the manual page, under
# CMAKE_INSTALL_PREFIX (and DESTDIR). The installed program finds its data relative to itself
# (<prefix>/<bindir>/../share/cogsong, see platform/assets.h), so an installed tree or an
# unpacked package runs wherever it is moved.
include(GNUInstallDirs)
# Folders made by the install are rwxr-xr-x whatever the umask (a package needs that).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)

set(COGSONG_APP_ID "io.github.cogsong.Cogsong")
# The date of the release PROJECT_VERSION: the metadata and the manual pages show it. Move it
# with the version.
set(COGSONG_RELEASE_DATE "2026-12-23")
# Web addresses for the AppStream metadata, given by whoever publishes the game: none is named
# unless one is given (a guess would point at a page that may not exist).
set(COGSONG_HOMEPAGE "" CACHE STRING "The game's web page, for the AppStream metadata (none by default)")
set(COGSONG_SCREENSHOT_URL "" CACHE STRING
  "Web address of packaging/screenshot.png as published, for the AppStream metadata (none by default)")

set(COGSONG_INSTALL_BINDIR "${CMAKE_INSTALL_BINDIR}" CACHE STRING
  "Folder of the programs under the prefix: bin, or games in a Debian package")

# The data's place is fixed relative to the program's folder: both must sit right under the prefix.
set(COGSONG_INSTALL_DATADIR "share/cogsong")
if(IS_ABSOLUTE "${COGSONG_INSTALL_BINDIR}" OR COGSONG_INSTALL_BINDIR MATCHES "/|^\\.*$")
  message(FATAL_ERROR "COGSONG_INSTALL_BINDIR must be one folder under the prefix (bin, games), not "
    "\"${COGSONG_INSTALL_BINDIR}\": the installed program looks for its data in ../${COGSONG_INSTALL_DATADIR}")
endif()

# --- Generated files ------------------------------------------------------------------------

# The icon: the Start and End gears of the templates, drawn by the game's renderers.
add_executable(make-icon tools/make-icon/make_icon.cpp tools/make-icon/svg_simplify.cpp)
target_compile_options(make-icon PRIVATE ${COGSONG_WARNINGS})
target_link_libraries(make-icon PRIVATE cogsong_app)

set(COGSONG_ICON_SIZES 48 64 128 256)
set(icon_dir "${CMAKE_BINARY_DIR}/icons")
set(icon_files "${icon_dir}/scalable/apps/${COGSONG_APP_ID}.svg")
foreach(s IN LISTS COGSONG_ICON_SIZES)
  list(APPEND icon_files "${icon_dir}/${s}x${s}/apps/${COGSONG_APP_ID}.png")
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND make-icon "${icon_dir}" "${COGSONG_APP_ID}" "${CMAKE_SOURCE_DIR}/assets"
  DEPENDS make-icon "${CMAKE_SOURCE_DIR}/assets/templates/gear_start.json"
          "${CMAKE_SOURCE_DIR}/assets/templates/gear_end.json"
  COMMENT "Drawing the icon from the Start and End gears"
  VERBATIM)

set(pkg_out "${CMAKE_BINARY_DIR}/packaging")
# The metadata names the web page and the screenshot only when they were given: the element of
# one that was not is left out.
configure_file(packaging/${COGSONG_APP_ID}.metainfo.xml.in "${pkg_out}/${COGSONG_APP_ID}.metainfo.xml.tmp" @ONLY)
file(READ "${pkg_out}/${COGSONG_APP_ID}.metainfo.xml.tmp" metainfo)
if(COGSONG_HOMEPAGE STREQUAL "")
  string(REGEX REPLACE "\n[ \t]*<url type=\"homepage\"></url>" "" metainfo "${metainfo}")
endif()
if(COGSONG_SCREENSHOT_URL STREQUAL "")
  string(REGEX REPLACE "\n[ \t]*<screenshots>.*</screenshots>" "" metainfo "${metainfo}")
endif()
file(CONFIGURE OUTPUT "${pkg_out}/${COGSONG_APP_ID}.metainfo.xml" CONTENT "${metainfo}" @ONLY)
file(REMOVE "${pkg_out}/${COGSONG_APP_ID}.metainfo.xml.tmp")
configure_file(packaging/cogsong.6.in "${pkg_out}/cogsong.6" @ONLY)
configure_file(packaging/cogsong-levels.6.in "${pkg_out}/cogsong-levels.6" @ONLY)
# Manual pages are installed compressed, without a time stamp (gzip -n).
foreach(f cogsong.6 cogsong-levels.6)
  add_custom_command(OUTPUT "${pkg_out}/${f}.gz"
    COMMAND gzip -9 -n -c "${pkg_out}/${f}" > "${pkg_out}/${f}.gz"
    DEPENDS "${pkg_out}/${f}")
endforeach()

# The menu entry and the metadata with their translations, from the game's catalogues (po/).
set(po_files)
foreach(lang IN LISTS COGSONG_LANGUAGES)
  list(APPEND po_files "${CMAKE_SOURCE_DIR}/po/${lang}.po")
endforeach()
add_custom_command(OUTPUT "${pkg_out}/translated/${COGSONG_APP_ID}.desktop" "${pkg_out}/translated/${COGSONG_APP_ID}.metainfo.xml"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${pkg_out}/translated"
  COMMAND "${COGSONG_MSGFMT}" --desktop --template "${CMAKE_SOURCE_DIR}/packaging/${COGSONG_APP_ID}.desktop" -d "${CMAKE_SOURCE_DIR}/po"
          -o "${pkg_out}/translated/${COGSONG_APP_ID}.desktop"
  COMMAND "${COGSONG_MSGFMT}" --xml --template "${pkg_out}/${COGSONG_APP_ID}.metainfo.xml" -d "${CMAKE_SOURCE_DIR}/po"
          -o "${pkg_out}/translated/${COGSONG_APP_ID}.metainfo.xml"
  DEPENDS ${po_files} "${CMAKE_SOURCE_DIR}/po/LINGUAS" "${CMAKE_SOURCE_DIR}/packaging/${COGSONG_APP_ID}.desktop"
          "${pkg_out}/${COGSONG_APP_ID}.metainfo.xml"
  COMMENT "Translating the menu entry and the metadata"
  VERBATIM)

add_custom_target(cogsong-packaging ALL DEPENDS ${icon_files} "${pkg_out}/cogsong.6.gz" "${pkg_out}/cogsong-levels.6.gz"
  "${pkg_out}/translated/${COGSONG_APP_ID}.desktop" "${pkg_out}/translated/${COGSONG_APP_ID}.metainfo.xml")

# --- Install rules --------------------------------------------------------------------------

# Every folder the install writes into, relative to the prefix (for uninstall's record).
set(install_dests "${COGSONG_INSTALL_BINDIR}" "${COGSONG_INSTALL_DATADIR}" share/applications share/metainfo
  "${CMAKE_INSTALL_MANDIR}/man6" "${CMAKE_INSTALL_DOCDIR}" share/icons/hicolor/scalable/apps)
foreach(s IN LISTS COGSONG_ICON_SIZES)
  list(APPEND install_dests "share/icons/hicolor/${s}x${s}/apps")
endforeach()
list(APPEND install_dests share/locale)
foreach(lang IN LISTS COGSONG_LANGUAGES)
  list(APPEND install_dests "share/locale/${lang}" "share/locale/${lang}/LC_MESSAGES")
endforeach()
file(GLOB_RECURSE asset_dirs LIST_DIRECTORIES true RELATIVE "${CMAKE_SOURCE_DIR}/assets" "${CMAKE_SOURCE_DIR}/assets/*")
foreach(d IN LISTS asset_dirs)
  if(IS_DIRECTORY "${CMAKE_SOURCE_DIR}/assets/${d}")
    list(APPEND install_dests "${COGSONG_INSTALL_DATADIR}/${d}")
  endif()
endforeach()

# First of all: note the DESTDIR and which of those folders do not exist yet, so that
# uninstall removes what the install made and nothing else. (Install rules written before
# this file is included would run before the note.)
install(CODE "set(COGSONG_INSTALL_DESTS \"${install_dests}\")
set(COGSONG_DIRS_RECORD \"${CMAKE_BINARY_DIR}/install_dirs.txt\")
set(COGSONG_DESTDIR_RECORD \"${CMAKE_BINARY_DIR}/install_destdir.txt\")")
install(SCRIPT cmake/install_dirs.cmake)

install(TARGETS cogsong RUNTIME DESTINATION "${COGSONG_INSTALL_BINDIR}")
if(TARGET cogsong-levels)
  install(TARGETS cogsong-levels RUNTIME DESTINATION "${COGSONG_INSTALL_BINDIR}")
  install(FILES "${pkg_out}/cogsong-levels.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
endif()
# The designers' notes (*.md) stay in the source tree; the game reads none of them.
install(DIRECTORY assets/ DESTINATION "${COGSONG_INSTALL_DATADIR}" PATTERN "*.md" EXCLUDE)
install(FILES "${pkg_out}/translated/${COGSONG_APP_ID}.desktop" DESTINATION share/applications)
install(FILES "${pkg_out}/translated/${COGSONG_APP_ID}.metainfo.xml" DESTINATION share/metainfo)
# The catalogues beside the data folder, where the game looks for them (platform/words.h).
install(DIRECTORY "${COGSONG_LOCALE_DIR}/" DESTINATION share/locale)
install(DIRECTORY "${icon_dir}/" DESTINATION share/icons/hicolor)
install(FILES "${pkg_out}/cogsong.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES LICENSE packaging/screenshot.png DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# Removes every file of the last install from this build folder (install_manifest.txt, under
# its DESTDIR) and the folders it made that are left empty.
add_custom_target(uninstall
  COMMAND "${CMAKE_COMMAND}" -D "BUILD_DIR=${CMAKE_BINARY_DIR}" -P "${CMAKE_SOURCE_DIR}/cmake/uninstall.cmake"
  VERBATIM)

if(COGSONG_TESTS)
  # Installs this build into a scratch DESTDIR and plays the installed copy (tests/install).
  add_test(NAME InstallTest.InstalledGameRunsFromAnywhere
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/install_test.sh" "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}" "${CMAKE_COMMAND}"
    "${COGSONG_INSTALL_BINDIR}")
  set_tests_properties(InstallTest.InstalledGameRunsFromAnywhere PROPERTIES TIMEOUT 300)
  add_test(NAME InstallTest.MetadataNamesOnlyTheAddressesGiven
    COMMAND bash "${CMAKE_SOURCE_DIR}/tests/install/metadata_addresses_test.sh" "${CMAKE_BINARY_DIR}" "${CMAKE_SOURCE_DIR}" "${CMAKE_COMMAND}")
endif()
