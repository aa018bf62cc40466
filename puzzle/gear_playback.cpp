// SPDX-License-Identifier: MIT
// How a gear shows the outcome of a rotation check: turning endlessly, resting, or shaking.
#include <cmath>

#include "platform/tween.h"
#include "puzzle/game_settings.h"
#include "puzzle/gear.h"
#include "puzzle/rules/gear_traits.h"
#include "puzzle/sprite_collection.h"

namespace {
// Start and End wheels keep their own art: they fade to white where other gears take a colour.
bool KeepsWhite(GearType t) { return Traits(t).fixedColour; }

float TurnPerLoop(RotateDirection r) {
  switch (r) {
    case RotateDirection::Clockwise: return -360.0f;
    case RotateDirection::CounterClockwise: return 360.0f;
    default: return 0.0f;
  }
}
}  // namespace

void Gear::ApplyRotate() {
  const SpriteCollection& colors = Colors();
  if (IsConnectedToSource()) {
    // A turning gear is never restarted: its running loop goes on.
    if (gearState_ == GearState::Rotate) return;
    gearState_ = GearState::Rotate;
    ShowStateMarks();
    const Engine::ColorRGBA colour = KeepsWhite(gearType) ? Engine::ColorRGBA::White() : colors.rotateGearColor;
    for (std::size_t i = 0; i < gearTrans.size(); ++i) {
      FadeWheel(i, colour);
      const float turn = TurnPerLoop(rotateDir.At(connectDirections.at(i)));
      // A shake still running on the wheel is left alone: this spin, started later, is what shows.
      Engine::Tweens::LocalRotate(gearTrans[i].get(), {0, 0, turn}, rotateSpeed_, Engine::RotateMode::LocalAxisAdd)
          .SetSpeedBased(true)
          .SetEase(Engine::Ease::Linear)
          .SetLoops(-1, Engine::LoopType::Incremental);
    }
    return;
  }
  if (gearState_ == GearState::Idle) return;
  gearState_ = GearState::Idle;
  ShowStateMarks();
  const Engine::ColorRGBA colour = KeepsWhite(gearType) ? Engine::ColorRGBA::White() : colors.idleGearColor;
  for (std::size_t i = 0; i < gearTrans.size(); ++i) {
    FadeWheel(i, colour);
    // Stopped where it stands, not completed.
    Engine::Tweens::Kill(gearTrans[i].get());
  }
}

void Gear::PlayStuck() {
  if (gearState_ == GearState::Stuck) return;
  gearState_ = GearState::Stuck;
  ShowStateMarks();
  const Engine::ColorRGBA colour = Colors().stuckGearColor;
  // With reduced motion the stuck colour alone tells the jam: the wheels stop and stay still.
  const bool shake = !GameSettings::ReducedMotion();
  for (std::size_t i = 0; i < gearTrans.size(); ++i) {
    FadeWheel(i, colour);
    Engine::Transform* wheel = gearTrans[i].get();
    Engine::Tweens::Kill(wheel);
    if (!shake) continue;
    const Engine::Vec3 e = wheel->localEulerAngles();
    // A 5-degree jolt five times a second, each loop starting again from e.
    Engine::Tweens::LocalRotate(wheel, {e.x, e.y, e.z + 5.0f}, 0.2f, Engine::RotateMode::Fast)
        .SetDelay(0.1f)
        .SetLoops(-1, Engine::LoopType::Restart);
  }
}

void Gear::Nudge() {
  if (GameSettings::ReducedMotion()) return;
  Engine::Transform* t = transform();
  Engine::Tweens::Kill(t);
  nudged_ = true;
  const Engine::Ref<Engine::Transform> ref(t);
  // A damped wobble about the piece's centre: three swings of at most 7 degrees.
  Engine::Tweens::To([] { return 0.0f; },
                     [ref](float p) {
                       if (Engine::Transform* tr = ref.get())
                         tr->localEulerAngles({0, 0, 7.0f * std::sin(p * 6.2831853f * 3.0f) * (1.0f - p)});
                     },
                     1.0f, 0.3f, t)
      .SetEase(Engine::Ease::Linear)
      .SetLink(t);
}
