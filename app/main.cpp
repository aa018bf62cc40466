// SPDX-License-Identifier: MIT
#include "app/game_app.h"

// Forwards the command line to RunGame, whose result becomes the exit status.
int main(int argc, char** argv) { return App::RunGame(argc, argv); }
