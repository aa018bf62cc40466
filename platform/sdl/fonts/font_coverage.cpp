// SPDX-License-Identifier: MIT
// Engine::Fonts (platform/fonts.h) over fontconfig: the characters of every installed font,
// merged into one set. A configuration of its own is loaded for the question and freed after it,
// so that nothing of fontconfig stays behind (the drawing keeps its own).
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>

#include "platform/data_file.h"
#include "platform/fonts.h"
#include "platform/text.h"

namespace Engine::Fonts {

std::optional<Undrawable> FirstUndrawable(const std::vector<std::string_view>& texts) {
  const auto printableAscii = [](std::string_view t) {
    return std::all_of(t.begin(), t.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
  };
  if (std::all_of(texts.begin(), texts.end(), printableAscii)) return std::nullopt;
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcCharSet* all = FcCharSetCreate();
  FcPattern* any = FcPatternCreate();
  FcObjectSet* wanted = FcObjectSetBuild(FC_CHARSET, static_cast<char*>(nullptr));
  if (FcFontSet* fonts = config && any && wanted ? FcFontList(config, any, wanted) : nullptr) {
    for (int i = 0; i < fonts->nfont; ++i) {
      FcCharSet* chars = nullptr;
      if (FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &chars) == FcResultMatch) FcCharSetMerge(all, chars, nullptr);
    }
    FcFontSetDestroy(fonts);
  }
  std::optional<Undrawable> missing;
  for (std::size_t t = 0; t < texts.size() && !missing; ++t) {
    const std::string_view utf8 = texts[t];
    if (printableAscii(utf8)) continue;
    for (std::size_t i = 0; i < utf8.size() && !missing;) {
      char32_t cp = 0;
      std::size_t n = 1;
      if (!Text::DecodeUtf8(utf8, i, cp, n)) cp = 0xFFFD;
      i += n;
      if (!all || !FcCharSetHasChar(all, static_cast<FcChar32>(cp))) missing = Undrawable{t, cp};
    }
  }
  if (wanted) FcObjectSetDestroy(wanted);
  if (any) FcPatternDestroy(any);
  if (all) FcCharSetDestroy(all);
  if (config) FcConfigDestroy(config);
  return missing;
}

std::string Describe(const Undrawable& missing, const std::vector<std::string_view>& texts) {
  std::string out = "no installed font can draw \"";
  Text::AppendUtf8(out, missing.character);
  char code[16];
  std::snprintf(code, sizeof code, "\" (U+%04X)", static_cast<unsigned>(missing.character));
  return out + code + " of \"" + Excerpt(std::string(texts[missing.text]), 40) + "\"";
}

}  // namespace Engine::Fonts
