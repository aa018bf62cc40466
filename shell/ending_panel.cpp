// SPDX-License-Identifier: MIT
#include "shell/ending_panel.h"

#include <string>

#include "platform/words.h"
#include "shell/game_manager.h"

// Fills the ending card from the profile and the level database, then shows it. Texts whose source
// or target is absent are left as they were, and the card still opens.
void EndingPanel::Open() {
  const GameManager* gm = GameManager::Instance();
  const PlayerProfile* profile = gm ? gm->PlayerProfile() : nullptr;
  if (summaryTxt && profile && gm->levelDatabase) {
    int solved = 0;
    const int total = static_cast<int>(gm->levelDatabase->levels.size());
    // Level numbers start at 1, so the last one, total, is included.
    for (int n = 1; n <= total; ++n) solved += profile->IsSolved(n) ? 1 : 0;
    summaryTxt->text(Engine::Words::Fill(TrN("{solved} of {total} level solved, {gold} gold", "{solved} of {total} levels solved, {gold} gold",
                                             static_cast<unsigned long>(total)),
                                         {{"solved", std::to_string(solved)}, {"total", std::to_string(total)}, {"gold", std::to_string(profile->Gold())}}));
    // Levels skipped on the way: the card says what was done, and where the rest is.
    if (headTxt) headTxt->text(solved == total ? Tr("All levels complete") : Tr("The last level is won"));
    // With 38 of 40 solved the card points to the level list and returns here, so the line about
    // what follows does not overwrite it.
    if (solved < total && nextTxt) {
      nextTxt->text(Tr("The level list shows the rest."));
      Show();
      return;
    }
  }
  if (nextTxt && gm) nextTxt->text(gm->EndlessAfterLast() ? Tr("Endless boards follow, a new one each level.") : Tr("The levels begin again."));
  Show();
}
