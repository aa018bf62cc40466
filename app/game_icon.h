// SPDX-License-Identifier: MIT
// The game's icon, drawn from its own art: the Start and the End gear of the templates, meshing
// on a diagonal, drawn by the game's wheel and sprite renderers through the draw pass. The
// window wears it (WindowOptions::icon) and tools/make-icon writes it for the menu.
#pragma once
#include <cstdint>
#include <vector>

namespace Engine {
class GameObject;
}

namespace App {

// Builds the icon's objects in the scene (a camera and the two gears, from the templates of the
// game's data; the component readers registered) and returns them. Throws std::runtime_error
// when a template has no gear with a wheel, DataError when one cannot be read.
std::vector<Engine::GameObject*> BuildIconScene();

// The icon as size x size pixels, rows of 0xAARRGGBB words (see-through around the gears),
// drawn from objects made for it and destroyed afterwards: call it before the game's scene is
// built. Empty (and one warning) when it cannot be drawn.
std::vector<std::uint32_t> DrawGameIcon(int size);

}  // namespace App
