// SPDX-License-Identifier: MIT
#include "shell/chapter_card_panel.h"

#include <algorithm>

#include "platform/prefs.h"
#include "platform/words.h"
#include "puzzle/level_data.h"
#include "shell/piece_art.h"
#include "shell/player_pref_parameter.h"

namespace {
// The pictures' row on the card and the room between their middles.
constexpr float kArtY = 0.75f;
constexpr float kArtStep = 2.0f;
// The text's middle below the pictures, and without any.
constexpr float kTextY = -0.85f;
constexpr float kTextAloneY = 0.45f;
}  // namespace

bool ChapterCardPanel::OpenOnce(const LevelDatabase& db, int chapter) {
  if (chapter < 0 || static_cast<std::size_t>(chapter) >= db.chapters.size()) return false;
  const LevelChapter& c = db.chapters[static_cast<std::size_t>(chapter)];
  if (c.card.empty() || Engine::PlayerPrefs::GetInt(std::string(PlayerPrefParameter::CARD_SHOWN_PREFIX) + c.name, 0) == 1) return false;
  name_ = c.name;
  shownArt_ = c.art;
  if (titleTxt)
    titleTxt->text(Engine::Words::Fill(Tr("Chapter {n} of {total}"),
                                       {{"n", std::to_string(chapter + 1)}, {"total", std::to_string(db.chapters.size())}}));
  if (nameTxt) nameTxt->text(TrC("chapter", c.name));
  if (cardTxt) {
    cardTxt->text(TrC("chapter", c.card));
    const Engine::Vec3 at = cardTxt->transform()->localPosition();
    cardTxt->transform()->localPosition({at.x, c.art.empty() ? kTextAloneY : kTextY, at.z});
  }
  // The named pictures in a row, centred; the others hidden.
  const std::vector<PieceArt::Kind>& kinds = PieceArt::Kinds();
  for (std::size_t k = 0; k < art.size() && k < kinds.size(); ++k) {
    Engine::GameObject* go = art[k].get();
    if (!go) continue;
    const auto at = std::find(c.art.begin(), c.art.end(), kinds[k].name);
    if (at != c.art.end()) {
      const float i = static_cast<float>(at - c.art.begin());
      const float x = (i - static_cast<float>(c.art.size() - 1) / 2) * kArtStep;
      go->transform()->localPosition({x, kArtY, 0});
    }
    go->SetActive(at != c.art.end());
  }
  Show();
  return true;
}

void ChapterCardPanel::OnOutAnimationStart() {
  // However it closes (Play, a tap beside it, Escape or the pad's B).
  if (!name_.empty()) Engine::PlayerPrefs::SetInt(std::string(PlayerPrefParameter::CARD_SHOWN_PREFIX) + name_, 1);
}
