// SPDX-License-Identifier: MIT
// Template readers for the engine's own renderers, so object templates (JSON) can use them.
#pragma once

namespace Engine {
// Registers "WheelRenderer", "TileRenderer", "SpriteRenderer", "GlowRenderer" and
// "TextRenderer". Safe to call more than once.
void RegisterShapeReaders();
}  // namespace Engine
