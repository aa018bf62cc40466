#include "shell/how_to_play_panel.h"

bool HowToPlayPanel::PadButtonsShown() const { return padNote && padNote->activeSelf(); }
