// The marks the game draws over the board, in the board's own world: the hint's glow and arrow.
#pragma once

class HintController;

// Creates the hint controller with its glow (under the piece) and its arrow (over the board),
// both hidden (call it inside a scene build).
HintController* BuildHintMarks();
