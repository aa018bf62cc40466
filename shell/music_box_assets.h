// SPDX-License-Identifier: MIT
// The designers' data of the music box and the win fireworks (assets/music_box/):
//   music_box.json    the box, the two figures on their stands, the heart, kiss and stuck particles
//   animations.json   the figures' clips and animation controllers
//   win_timeline.json the win timeline (stand tracks, markers such as "PlayKissParticle")
//   fireworks.json    the firework emitters above the board
// Every file is checked whole when it loads; a file that does not fit is refused with one
// DataError naming the file and the field. Also registers the template readers of Effect and of
// the particle and trail components for object templates (assets/templates).
#pragma once
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/animator.h"
#include "platform/math.h"
#include "platform/particles.h"
#include "platform/timeline.h"

// Settings of one particle emitter, as the files give them; unset fields keep the engine's
// defaults. `children` become child objects with their own emitters; `subEmitter` is a child
// emitter that every particle dying of age bursts into.
struct ParticleData {
  std::string name;
  Engine::Vec3 position{};
  int sortingOrder = 0;
  float duration = 1.0f;
  bool loop = false;
  bool playOnAwake = false;
  Engine::MinMaxFloat startLifetime{1.0f};
  Engine::MinMaxFloat startSpeed{1.0f};
  Engine::MinMaxFloat startSize{0.1f};
  Engine::MinMaxColor startColor{Engine::ColorRGBA::White()};
  Engine::Vec3 gravity{};
  float drag = 0;
  Engine::ParticleSimulationSpace simulationSpace = Engine::ParticleSimulationSpace::Local;
  int maxParticles = 200;
  float rateOverTime = 0;
  std::vector<Engine::ParticleBurst> bursts;
  Engine::ParticleShape shape = Engine::ParticleShape::Cone;
  float shapeRadius = 0;
  float shapeAngle = 25.0f;
  Engine::ColorRGBA colorOverLifetimeStart{Engine::ColorRGBA::White()};
  Engine::ColorRGBA colorOverLifetimeEnd{Engine::ColorRGBA::White()};
  float sizeOverLifetimeStart = 1.0f;
  float sizeOverLifetimeEnd = 1.0f;
  int subEmitterCount = 10;
  bool subEmitterInheritColor = false;
  float haloSize = 2.5f;
  float haloAlpha = 0.3f;
  std::shared_ptr<ParticleData> subEmitter;
  std::vector<ParticleData> children;

  // Copies the settings (not position, children or sub-emitter) onto an emitter.
  void ApplyTo(Engine::ParticleSystem& ps) const;
};

// One flat shape of the art, with the shapes drawn on top of it as children.
struct ShapePart {
  enum class Kind : std::uint8_t { Sprite, Glow, Wheel, Empty };
  std::string name;
  Kind kind = Kind::Sprite;
  std::string shape = "circle";  // sprite shapes of platform/shapes.h
  Engine::Vec3 position{};
  float rotation = 0;  // degrees about z
  Engine::Vec2 scale{1, 1};
  Engine::Vec2 size{1, 1};
  Engine::ColorRGBA color{Engine::ColorRGBA::White()};
  // Glow: radius and innerRadius; wheel: radius and teeth.
  float radius = 0.5f;
  float innerRadius = 0;
  int teeth = 12;
  std::vector<ShapePart> children;
};

struct FigureData {
  Engine::Vec3 standPosition{};
  std::vector<ShapePart> standParts;   // drawn under the figure, moved with the stand
  std::vector<ShapePart> figureParts;  // the figure, below its animator
  std::string body;                    // the part whose renderer carries the figure's material
  Engine::ColorRGBA normalColor{Engine::ColorRGBA::White()};
  Engine::ColorRGBA kissColor{Engine::ColorRGBA::White()};
  Engine::AnimatorControllerPtr controller;
};

struct MusicBoxData {
  std::vector<ShapePart> boxParts;
  FigureData prince;
  FigureData princess;
  ShapePart heart;
  Engine::ColorRGBA heartColor{1, 0.3f, 0.45f, 1};
  ParticleData kissParticle;
  ParticleData stuckParticle;
  Engine::TimelineAssetPtr winTimeline;
};

struct FireworksData {
  // Each firework is a rocket emitter that rises and bursts into its sub-emitter.
  std::vector<ParticleData> fireworks;
};

namespace MusicBoxAssets {
// Reads music_box.json, animations.json and win_timeline.json of `dir`.
MusicBoxData LoadMusicBox(const std::string& dir);
FireworksData LoadFireworks(const std::string& path);

// Each file on its own, from its text (`file` names it in the errors). The box gives the paths
// of its parts, which the curves of the animations and the timeline's tracks and markers must
// name; ParseMusicBox leaves the figures' controllers and the timeline empty.
struct PartPaths {
  std::set<std::string> box;       // below the music box
  std::set<std::string> prince;    // below each figure's animator
  std::set<std::string> princess;
};
struct FigureControllers {
  Engine::AnimatorControllerPtr prince;
  Engine::AnimatorControllerPtr princess;
};
MusicBoxData ParseMusicBox(const std::string& text, const std::string& file, PartPaths& paths);
FigureControllers ParseAnimations(const std::string& text, const std::string& file, const PartPaths& paths);
Engine::TimelineAssetPtr ParseWinTimeline(const std::string& text, const std::string& file, const PartPaths& paths);
FireworksData ParseFireworks(const std::string& text, const std::string& file);
// The shipped data (assets/music_box).
MusicBoxData LoadDefaultMusicBox();
FireworksData LoadDefaultFireworks();

// Registers the template readers "Effect", and "ParticleSystem" and "TrailRenderer" unless
// another part of the game has registered them. Safe to call twice.
void RegisterComponentReaders();
}  // namespace MusicBoxAssets
