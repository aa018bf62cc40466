// The game's command line and run: parse flags, load the data, build the scene, run frames
// headless or in a window, quit the way the application quits, dump.
#pragma once

namespace App {
int RunGame(int argc, char** argv);
}
