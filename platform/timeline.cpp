// SPDX-License-Identifier: MIT
#include "platform/timeline.h"

#include <algorithm>

namespace Engine {

namespace {
// Plays timelines: a clock advances, markers it passes fire, and curves write their values to
// transforms. OnEnable puts a director in the shared list, and a frame hook steps the listed ones.
// Step fires markers first and calls Evaluate second, both working from what Bind cached for the
// asset. Marker callbacks may change or destroy the director midway, so generation_ and a Ref tell
// the running step to end.
detail::StepList<PlayableDirector>& Directors() {
  static auto& list = *new detail::StepList<PlayableDirector>;
  return list;
}

void StepAll(float dt) {
  Directors().ForEach([dt](PlayableDirector* d) { d->Step(dt); });
}
}  // namespace

// ---------------------------------------------------------------- DirectorEvent

int DirectorEvent::Add(Handler handler) {
  const int token = next_++;
  handlers_.emplace_back(token, std::move(handler));
  return token;
}

void DirectorEvent::Remove(int token) {
  handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [token](const auto& h) { return h.first == token; }),
                  handlers_.end());
}

void DirectorEvent::Invoke(PlayableDirector& director) {
  // Handlers may subscribe, unsubscribe or destroy the director: call a snapshot, skipping the
  // ones removed meanwhile, and stop once the director is gone.
  const auto snapshot = handlers_;
  Ref<PlayableDirector> self(&director);
  for (const auto& [token, handler] : snapshot) {
    if (!self) return;
    const bool live = std::any_of(handlers_.begin(), handlers_.end(), [t = token](const auto& h) { return h.first == t; });
    if (live && handler) handler(director);
  }
}

// ---------------------------------------------------------------- PlayableDirector

PlayableDirector::~PlayableDirector() {
  if (membership_.listed) Directors().Remove(this);
}

void PlayableDirector::Awake() {
  if (playOnAwake) Play();
}

void PlayableDirector::OnEnable() {
  Directors().EnsureHook(&StepAll, detail::kTimelineHookOrder);
  if (!membership_.listed) {
    Directors().Add(this);
    membership_.listed = true;
  }
}

void PlayableDirector::OnDisable() {
  if (membership_.listed) {
    Directors().Remove(this);
    membership_.listed = false;
  }
}

// Pushes an entry for each curve even when its path finds nothing, because Evaluate matches curves
// to bindings by position alone.
void PlayableDirector::Bind() {
  bound_ = playableAsset;
  bindings_.clear();
  markerOrder_.clear();
  if (!bound_) return;
  for (const TimelineTrack& track : bound_->tracks) {
    Transform* root = track.target ? track.target.get() : (gameObject() ? transform() : nullptr);
    for (const TransformCurve& c : track.curves) bindings_.emplace_back(ResolvePath(root, c.path));
  }
  for (std::size_t i = 0; i < bound_->markers.size(); ++i) markerOrder_.push_back(i);
  // A stable sort keeps markers with equal times in asset order: times 2, 1, 1 give the order 1,
  // 2, 0.
  std::stable_sort(markerOrder_.begin(), markerOrder_.end(),
                   [this](std::size_t a, std::size_t b) { return bound_->markers[a].time < bound_->markers[b].time; });
}

void PlayableDirector::Play() {
  if (!playableAsset || state_ == PlayState::Playing) return;
  // Resuming from pause with the same asset skips this block and keeps the clock; a swapped asset
  // starts from 0.
  if (state_ == PlayState::Stopped || bound_ != playableAsset) {
    Bind();
    time_ = 0;
  }
  state_ = PlayState::Playing;
  ++generation_;
}

void PlayableDirector::Stop() {
  if (state_ == PlayState::Stopped) return;
  state_ = PlayState::Stopped;
  time_ = 0;
  ++generation_;
  // Comes last: a subscriber may Play() again or destroy the director, so no member is touched
  // afterwards.
  stopped.Invoke(*this);
}

void PlayableDirector::Pause() {
  if (state_ != PlayState::Playing) return;
  state_ = PlayState::Paused;
  ++generation_;
}

void PlayableDirector::time(double t) {
  // The inner max keeps the upper bound from falling below 0, as std::clamp requires.
  time_ = std::clamp(t, 0.0, std::max(0.0, duration()));
  ++generation_;
}

void PlayableDirector::Evaluate() {
  if (!bound_ || bound_ != playableAsset) Bind();
  if (!bound_) return;
  const float t = static_cast<float>(time_);
  std::size_t i = 0;
  for (const TimelineTrack& track : bound_->tracks)
    for (const TransformCurve& c : track.curves) {
      if (i < bindings_.size())
        if (Transform* target = bindings_[i].get()) c.Apply(*target, t);
      ++i;
    }
}

void PlayableDirector::FireMarker(const TimelineMarker& m) {
  Ref<PlayableDirector> self(this);
  if (m.callback) m.callback(*this);
  if (!self || m.message.empty()) return;
  GameObject* to = m.receiver.get();
  // A receiver whose raw() is still set while get() yields null drops the message instead of
  // falling back to the path.
  if (!to && !m.receiver.raw() && gameObject()) {
    Transform* t = ResolvePath(transform(), m.receiverPath);
    to = t ? t->gameObject() : nullptr;
  }
  if (to) to->SendMessage(m.message);
}

bool PlayableDirector::FireMarkers(double from, double to, bool closed) {
  if (markerOrder_.empty()) return true;
  const TimelineAssetPtr asset = bound_;  // kept alive while callbacks run
  Ref<PlayableDirector> self(this);
  const std::uint64_t gen = generation_;
  for (std::size_t index : markerOrder_) {
    const TimelineMarker& m = asset->markers[index];
    const double t = m.time;
    if (t < from) continue;
    // An open end leaves a marker exactly at `to` for the next step, which starts there. The
    // sorted order allows the break.
    if (t > to || (t == to && !closed)) break;
    FireMarker(m);
    if (!self || generation_ != gen) return false;
  }
  return true;
}

// Writes the pose at the duration before rewinding, so None keeps the last pose while its clock
// returns to 0.
void PlayableDirector::Finish() {
  const bool rewind = extrapolationMode == DirectorWrapMode::None;
  time_ = duration();
  Evaluate();
  state_ = PlayState::Stopped;
  if (rewind) time_ = 0;
  ++generation_;
  stopped.Invoke(*this);
}

void PlayableDirector::Step(float dt) {
  if (state_ != PlayState::Playing) return;
  if (!playableAsset) {
    Stop();
    return;
  }
  if (bound_ != playableAsset) Bind();
  const double dur = duration();
  double from = time_;
  double to = time_ + dt;
  if (to < dur) {
    if (!FireMarkers(from, to, false)) return;
    time_ = to;
    Evaluate();
    return;
  }
  if (!FireMarkers(from, dur, true)) return;
  // A duration of 0 must not reach the loop below, which would subtract 0 forever.
  if (extrapolationMode != DirectorWrapMode::Loop || dur <= 0) {
    Finish();
    return;
  }
  // Loop: each full pass fires its markers again.
  to -= dur;
  // With duration 1, clock 0.8 and dt 2.5, `to` starts at 3.3. Markers in [0.8, 1] fire, two full
  // passes bring it from 2.3 to 0.3, and the last call covers [0, 0.3).
  while (to >= dur) {
    if (!FireMarkers(0, dur, true)) return;
    to -= dur;
  }
  if (!FireMarkers(0, to, false)) return;
  time_ = to;
  Evaluate();
}

}  // namespace Engine
