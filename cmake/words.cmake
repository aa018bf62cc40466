# SPDX-License-Identifier: MIT
# The catalogues of the player's languages (po/<language>.po, the languages of po/LINGUAS),
# compiled into the build folder's locale/<language>/LC_MESSAGES/cogsong.mo, where the game
# run from the build folder finds them (platform/words.h), and installed under share/locale.
# The menu entry and the metadata get their translations from the same catalogues.
find_program(COGSONG_MSGFMT msgfmt REQUIRED)
file(STRINGS "${CMAKE_SOURCE_DIR}/po/LINGUAS" COGSONG_LANGUAGES REGEX "^[^#]")
set(COGSONG_LOCALE_DIR "${CMAKE_BINARY_DIR}/locale")
set(mo_files)
foreach(lang IN LISTS COGSONG_LANGUAGES)
  set(mo "${COGSONG_LOCALE_DIR}/${lang}/LC_MESSAGES/cogsong.mo")
  add_custom_command(OUTPUT "${mo}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${COGSONG_LOCALE_DIR}/${lang}/LC_MESSAGES"
    COMMAND "${COGSONG_MSGFMT}" --check -o "${mo}" "${CMAKE_SOURCE_DIR}/po/${lang}.po"
    DEPENDS "${CMAKE_SOURCE_DIR}/po/${lang}.po"
    COMMENT "Compiling the ${lang} catalogue"
    VERBATIM)
  list(APPEND mo_files "${mo}")
endforeach()
add_custom_target(cogsong-catalogues ALL DEPENDS ${mo_files})
add_dependencies(cogsong cogsong-catalogues)

if(COGSONG_TESTS)
  # The template holds every word the code marks, the database's chapters, the menu entry's and
  # the metadata's (and none the game no longer has): a word added without `make pot` fails here.
  add_test(NAME Words.TemplateHoldsEveryWordOfTheGame COMMAND bash "${CMAKE_SOURCE_DIR}/scripts/pot.sh" --check)
endif()
