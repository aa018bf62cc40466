// SPDX-License-Identifier: MIT
// Builds the music box and the win fireworks from the designers' data (shell/music_box_assets.h)
// as scene objects drawn by the engine's shape renderers.
//
// The music box hierarchy, below the given parent:
//   MusicBox               MusicBox, PlayableDirector (the win timeline)
//     <box parts>          the cabinet
//     PrinceStand          <stand parts>, Prince (Animator, AnimatorTriggerRelay) / <figure parts>
//     PrincessStand        the same for the princess
//     Heart                SpriteRenderer
//     KissParticle         ParticleSystem (and its children)
//     StuckParticle        ParticleSystem (and its children)
#pragma once
#include <vector>

#include "platform/particles.h"
#include "platform/scene.h"
#include "shell/music_box.h"

struct MusicBoxData;
struct FireworksData;

namespace MusicBoxScene {
inline constexpr const char* kRoot = "MusicBox";
inline constexpr const char* kPrinceStand = "PrinceStand";
inline constexpr const char* kPrince = "Prince";
inline constexpr const char* kPrincessStand = "PrincessStand";
inline constexpr const char* kPrincess = "Princess";
inline constexpr const char* kHeart = "Heart";
inline constexpr const char* kKissParticle = "KissParticle";
inline constexpr const char* kStuckParticle = "StuckParticle";
// Drawing order of the box's parts and of the fireworks (above the board and the box).
inline constexpr int kBoxSortingOrder = 100;
}  // namespace MusicBoxScene

// Builds the music box from the shipped data (assets/music_box); throws DataError when the data
// does not fit. Inside or outside a scene build, the box's creation callbacks run once every
// part exists.
MusicBox* BuildMusicBoxScene(Engine::Transform* parent);
MusicBox* BuildMusicBoxScene(Engine::Transform* parent, const MusicBoxData& data);

// Builds the firework emitters (rockets that rise and burst) below `parent`; the rockets are
// what GameController::fireworkEffs holds. Nothing plays until the win starts them.
std::vector<Engine::Ref<Engine::ParticleSystem>> BuildFireworks(Engine::Transform* parent);
std::vector<Engine::Ref<Engine::ParticleSystem>> BuildFireworks(Engine::Transform* parent, const FireworksData& data);
