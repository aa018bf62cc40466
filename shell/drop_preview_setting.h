// The drop preview switch, "drop_preview" in the preference store: 1 shows the preview on every
// level, 0 on none. Until the player chooses (the key is missing) it shows in the first chapter
// only: there a new player learns how the rule answers, and the rest of the game is theirs to
// puzzle out. The choice is saved with the progress.
#pragma once

class GameManager;

namespace DropPreviewSetting {

// The first chapter, until the level data names chapters: the first levels of the database's
// play order, this many.
inline constexpr int kFirstChapterLevels = 3;

// The preview shows on the level at `levelIndex` (0-based, in the database's play order).
bool ShownFor(int levelIndex);
// The preview shows on the level the game manager plays now (false without one).
bool ShownNow(const GameManager* gm);
// The player's choice, for every level.
void Set(bool on);
// The player has chosen (the key is stored).
bool Chosen();

}  // namespace DropPreviewSetting
