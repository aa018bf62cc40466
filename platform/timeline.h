// SPDX-License-Identifier: MIT
// The timeline player: plays a TimelineAsset (keyframed transform tracks and markers) on the
// objects of a scene, and tells its subscribers when it stops.
//
//   auto tl = std::make_shared<TimelineAsset>();
//   tl->duration = 3;
//   tl->tracks = {{"Prince", princeStand, {{"", TransformProperty::LocalPosition, ...}}}};
//   tl->markers = {{1.5f, [](PlayableDirector&) { ... }}, {2.0f, nullptr, "PlayKissParticle"}};
//   director->playableAsset = tl;
//   director->stopped.Add([](PlayableDirector& d) { ... });
//   director->Play();
//
// Stepping (Animate phase, game time, only while the director is active and enabled): the
// clock advances by the frame's step; every marker whose time the clock passed in that step
// fires, in time order, [previous, new) so that each fires once per pass and a marker at 0
// fires in the first step; then every track writes its curves at the new time. At the end
// (time >= duration) markers up to and including the duration fire, then:
//   Loop: the clock wraps and plays on (no stop notification);
//   Hold: the last pose stays, the clock stays at the duration, the director stops;
//   None: the last pose stays, the clock goes back to 0, the director stops.
// Stop notification: `stopped` subscribers are called once each time the director goes from
// playing or paused to stopped (the end without Loop, or Stop()); Stop() on a stopped director
// notifies nobody. A subscriber may Play() again.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/step_list.h"
#include "platform/transform_curve.h"

namespace Engine {

class PlayableDirector;

struct TimelineTrack {
  TimelineTrack() = default;
  TimelineTrack(std::string name, Ref<Transform> target, std::vector<TransformCurve> curves)
      : name(std::move(name)), target(target), curves(std::move(curves)) {}

  std::string name;
  // The animated root: a referenced transform, or the director's own object when empty. The
  // curves' paths are relative to it.
  Ref<Transform> target;
  std::vector<TransformCurve> curves;
};

struct TimelineMarker {
  using Callback = std::function<void(PlayableDirector&)>;
  TimelineMarker() = default;
  TimelineMarker(float time, Callback callback, std::string message = {}, Ref<GameObject> receiver = nullptr,
                 std::string receiverPath = {})
      : time(time), callback(std::move(callback)), message(std::move(message)), receiver(receiver),
        receiverPath(std::move(receiverPath)) {}

  float time = 0;
  // Called with the director playing the timeline (may be empty).
  Callback callback;
  // When not empty, sent with GameObject::SendMessage to the receiver: `receiver` when set,
  // else the object at receiverPath below the director (the director's own object when empty).
  std::string message;
  Ref<GameObject> receiver;
  std::string receiverPath;
};

// Shared data: several directors may play one asset.
struct TimelineAsset {
  std::string name;
  float duration = 1.0f;
  std::vector<TimelineTrack> tracks;
  std::vector<TimelineMarker> markers;
};
using TimelineAssetPtr = std::shared_ptr<const TimelineAsset>;

enum class PlayState : std::uint8_t { Stopped, Paused, Playing };
enum class DirectorWrapMode : std::uint8_t { Hold, Loop, None };

// Subscribers of a director's stop. A copied director (a clone) starts with none.
class DirectorEvent {
 public:
  using Handler = std::function<void(PlayableDirector&)>;
  DirectorEvent() = default;
  DirectorEvent(const DirectorEvent&) {}
  DirectorEvent& operator=(const DirectorEvent&) { return *this; }

  // Returns a token for Remove.
  int Add(Handler handler);
  void Remove(int token);
  void Invoke(PlayableDirector& director);
  std::size_t size() const { return handlers_.size(); }

 private:
  std::vector<std::pair<int, Handler>> handlers_;
  int next_ = 1;
};

class PlayableDirector : public Component {
  ENGINE_COMPONENT(PlayableDirector)
 public:
  PlayableDirector() = default;
  PlayableDirector(const PlayableDirector&) = default;
  ~PlayableDirector() override;

  TimelineAssetPtr playableAsset;
  DirectorWrapMode extrapolationMode = DirectorWrapMode::Hold;
  bool playOnAwake = false;
  DirectorEvent stopped;

  // Stopped: starts from 0. Paused: resumes. Playing: nothing. Without an asset: nothing.
  void Play();
  // Playing or paused: stops, puts the clock back to 0 and notifies `stopped`.
  void Stop();
  // Playing: keeps the clock and the pose until Play().
  void Pause();

  PlayState state() const { return state_; }
  double time() const { return time_; }
  // Moves the clock (clamped to [0, duration]) without firing markers; the pose follows on the
  // next step or Evaluate().
  void time(double t);
  double duration() const { return playableAsset ? playableAsset->duration : 0.0; }
  // Writes every track's pose at the current time.
  void Evaluate();

  // Advances a playing director by dt seconds; the frame does this every frame.
  void Step(float dt);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // A clone animates its own copies of the bound objects.
  void RemapRefs(const CloneContext& ctx) override { ctx.Remap(bindings_); }

 private:
  void Bind();
  // Fires the markers in [from, to) (to included when `closed`). False when a callback stopped,
  // restarted or destroyed the director, which ends the step.
  bool FireMarkers(double from, double to, bool closed);
  void FireMarker(const TimelineMarker& m);
  void Finish();

  PlayState state_ = PlayState::Stopped;
  double time_ = 0;
  std::uint64_t generation_ = 0;  // bumped by every Play/Stop/Pause/time(t)
  TimelineAssetPtr bound_;
  std::vector<Ref<Transform>> bindings_;  // one per curve, tracks in order
  std::vector<std::size_t> markerOrder_;  // marker indices by time
  detail::StepMembership membership_;
};

}  // namespace Engine
