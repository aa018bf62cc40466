// placeholder until the playback lands
#include "puzzle/game_controller.h"

Engine::Routine GameController::CoApplyRotate(bool) { co_await Engine::WaitForEndOfFrame{}; }

bool GameController::CheckFinishLevel() { return false; }
