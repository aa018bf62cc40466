// SPDX-License-Identifier: MIT
#include "shell/ending_panel.h"

#include <string>

#include "shell/game_manager.h"

void EndingPanel::Open() {
  const GameManager* gm = GameManager::Instance();
  const PlayerProfile* profile = gm ? gm->PlayerProfile() : nullptr;
  if (summaryTxt && profile && gm->levelDatabase) {
    int solved = 0;
    const int total = static_cast<int>(gm->levelDatabase->levels.size());
    for (int n = 1; n <= total; ++n) solved += profile->IsSolved(n) ? 1 : 0;
    summaryTxt->text(std::to_string(solved) + " of " + std::to_string(total) + " levels solved, " + std::to_string(profile->Gold()) +
                     " gold");
    // Levels skipped on the way: the card says what was done, and where the rest is.
    if (headTxt) headTxt->text(solved == total ? "All levels complete" : "The last level is won");
    if (solved < total && nextTxt) {
      nextTxt->text("The level list shows the rest.");
      Show();
      return;
    }
  }
  if (nextTxt && gm) nextTxt->text(gm->EndlessAfterLast() ? "Endless boards follow, a new one each level." : "The levels begin again.");
  Show();
}
