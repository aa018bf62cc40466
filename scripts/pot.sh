#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The template of the game's catalogues, po/cogsong.pot: every word the game shows, from
#   - the code: the words marked with Tr, TrN, TrC and TrNoop (platform/words.h);
#   - the shipped database: each chapter's name and card (context "chapter");
#   - the menu entry (Name, GenericName, Comment, Keywords) and the metadata (name, summary,
#     description, keywords, caption, release notes).
#   pot.sh          writes po/cogsong.pot and brings each po/<language>.po up to date with it
#                   (msgmerge: a changed word turns fuzzy, a new one untranslated)
#   pot.sh --check  writes nothing; fails, naming them, when words of the game are missing from
#                   po/cogsong.pot or it holds words the game no longer has (make pot mends it)
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
[ "${1:-}" = "--check" ] && check=1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
id=io.github.cogsong.Cogsong

find app shell puzzle platform -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$tmp/files"
xgettext --from-code=UTF-8 --language=C++ --keyword= --keyword=Tr --keyword=TrN:1,2 --keyword=TrC:1c,2 \
  --keyword=TrNoop --add-comments=TRANSLATORS: --files-from="$tmp/files" -o "$tmp/code.pot"

# The chapters of the database: JSON strings are PO strings as they are (the same escapes).
{
  printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
  jq -r '.chapters[] | ("#. TRANSLATORS: a chapter'"'"'s name, on its card and in the level list (at most 40 characters)\n#: assets/levels/database.json\nmsgctxt \"chapter\"\nmsgid " + (.name | @json) + "\nmsgstr \"\"\n"),
                       (select(.card) | "#. TRANSLATORS: a chapter'"'"'s card, shown before its first level (at most 160 characters)\n#: assets/levels/database.json\nmsgctxt \"chapter\"\nmsgid " + (.card | @json) + "\nmsgstr \"\"\n")' \
    assets/levels/database.json
} >"$tmp/chapters.pot"

xgettext --language=Desktop --from-code=UTF-8 -o "$tmp/desktop.pot" "packaging/$id.desktop"
xgettext --its=/usr/share/gettext/its/metainfo.its --from-code=UTF-8 -o "$tmp/metainfo.pot" "packaging/$id.metainfo.xml.in"

msgcat --use-first --sort-by-file -o "$tmp/all.pot" "$tmp/code.pot" "$tmp/chapters.pot" "$tmp/desktop.pot" "$tmp/metainfo.pot"
{
  cat <<'HEAD'
# The words of Cogsong, for its translators (make pot writes this file; see HACKING.md, "Words").
# SPDX-License-Identifier: MIT
msgid ""
msgstr ""
"Project-Id-Version: cogsong\n"
"Language: \n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"

HEAD
  msgcat --no-wrap --sort-by-file "$tmp/all.pot" | awk 'BEGIN { head = 1 } head && /^$/ { head = 0; next } !head'
} >"$tmp/cogsong.pot"

if [ "$check" = 1 ]; then
  ids() { msgcat --no-wrap --no-location --sort-output "$1" | msgattrib --no-wrap --no-obsolete | grep -E '^(msgctxt|msgid|msgid_plural) ' ; }
  ids "$tmp/cogsong.pot" >"$tmp/new"
  ids po/cogsong.pot >"$tmp/old"
  if ! diff "$tmp/old" "$tmp/new" >"$tmp/diff"; then
    echo "po/cogsong.pot is not the game's words: run make pot, then translate what it adds (HACKING.md, \"Words\")" >&2
    grep '^>' "$tmp/diff" | sed 's/^> /  missing: /' >&2 || true
    grep '^<' "$tmp/diff" | sed 's/^< /  no longer used: /' >&2 || true
    exit 1
  fi
  exit 0
fi

cp "$tmp/cogsong.pot" po/cogsong.pot
while read -r lang; do
  case "$lang" in '' | '#'*) continue ;; esac
  if [ -f "po/$lang.po" ]; then
    msgmerge --quiet --update --backup=none --no-wrap --previous "po/$lang.po" po/cogsong.pot
  else
    msginit --no-translator --no-wrap --locale="$lang.UTF-8" -i po/cogsong.pot -o "po/$lang.po"
  fi
done <po/LINGUAS
echo "po/cogsong.pot: $(grep -c '^msgid ' po/cogsong.pot) words (the first is the header)"
