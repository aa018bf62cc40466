// SPDX-License-Identifier: MIT
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

#include "platform/frame.h"
#include "platform/log.h"
#include "platform/time.h"

namespace Engine {

namespace {
// Float frame steps summed: a clip that ends within this much of a step has ended.
constexpr double kTimeEpsilon = 1e-6;
// After the tweens (order 0), so a volume tween's value is in place when the clocks advance.
constexpr int kAudioHookOrder = 100;

NullAudioBackend g_nullBackend;
// Never null, since SetBackend swaps nullptr for the silent backend; callers need no check.
AudioBackend* g_backend = &g_nullBackend;
int g_hookId = 0;

// Every source alive, in creation order. Never freed, so that sources destroyed during static
// destruction still find it.
std::vector<AudioSource*>& Sources() {
  static auto* sources = new std::vector<AudioSource*>();
  return *sources;
}

void EnsureHook() {
  // The id alone is not enough: when Frame no longer has the hook, the next source made registers
  // it again.
  if (g_hookId != 0 && Frame::HasHook(g_hookId)) return;
  g_hookId = Frame::AddHook(FramePhase::Animate, [](float) { Audio::Step(Time::deltaTime()); }, kAudioHookOrder);
}
}  // namespace

// --- AudioClip ---

AudioClip::AudioClip(std::string name, float lengthSeconds, std::string path)
    : name_(std::move(name)), length_(std::isfinite(lengthSeconds) && lengthSeconds > 0 ? lengthSeconds : 0.0f),
      path_(std::move(path)) {}

bool AudioClip::LoadAudioData() {
  // True means the load has not failed, not that the data is ready: a clip still loading counts
  // too. A failed clip is tried again here, but Play and PlayOneShot call this only for unloaded
  // clips.
  if (loadState_ == AudioDataLoadState::Loaded || loadState_ == AudioDataLoadState::Loading) return true;
  loadState_ = Audio::Backend().Load(*this);
  return loadState_ != AudioDataLoadState::Failed;
}

void AudioClip::UnloadAudioData() {
  if (loadState_ != AudioDataLoadState::Unloaded) Audio::Backend().Unload(*this);
  // Dropped after the backend's Unload, which can therefore still use it.
  backendData.reset();
  loadState_ = AudioDataLoadState::Unloaded;
}

// --- AudioSource ---

AudioSource::AudioSource() {
  Sources().push_back(this);
  EnsureHook();
}

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), clip_(other.clip_), volume_(other.volume_), loop_(other.loop_) {
  Sources().push_back(this);
  EnsureHook();
}

AudioSource::~AudioSource() {
  auto& all = Sources();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  // The installed backend is called here, so it must outlive the sources or be replaced first.
  Audio::Backend().SourceDestroyed(*this);
}

void AudioSource::volume(float v) {
  if (!(v >= 0.0f)) v = 0.0f;  // NaN too
  if (v > 1.0f) v = 1.0f;
  // Compared after clamping, so setting 1.5 on a source already at 1 does not notify the backend.
  if (v == volume_) return;
  volume_ = v;
  Audio::Backend().SourceChanged(*this);
}

void AudioSource::clip(AudioClipPtr c) {
  if (c == clip_) return;
  if (playing_) {
    // One-shots go on: only the clip stops.
    playing_ = false;
    time_ = 0;
    // clip_ still holds the old clip during this call. The new one stays silent until Play.
    Audio::Backend().StopClip(*this);
  }
  clip_ = std::move(c);
}

void AudioSource::loop(bool on) {
  if (on == loop_) return;
  loop_ = on;
  Audio::Backend().SourceChanged(*this);
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source");
    return;
  }
  if (!clip_) return;
  // The result is ignored: after a failed load the source still counts as playing until the clip's
  // length has passed.
  if (clip_->loadState() == AudioDataLoadState::Unloaded) clip_->LoadAudioData();
  playing_ = true;
  time_ = 0;
  Audio::Backend().Play(*this);
}

void AudioSource::Stop() {
  // Read before the state is cleared, so stopping a silent source, as disabling one does, makes no
  // backend call.
  const bool wasSounding = playing_ || !oneShots_.empty();
  playing_ = false;
  time_ = 0;
  oneShots_.clear();
  if (wasSounding) Audio::Backend().Stop(*this);
}

void AudioSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
  if (!clip) return;
  if (!isActiveAndEnabled()) {
    Log::Warning("Can not play a disabled audio source");
    return;
  }
  if (clip->loadState() == AudioDataLoadState::Unloaded) clip->LoadAudioData();
  // Negative and NaN scales become 0, but unlike volume there is no upper limit.
  if (!(volumeScale >= 0.0f)) volumeScale = 0.0f;
  oneShots_.push_back({clip, static_cast<double>(clip->length()), volumeScale});
  Audio::Backend().PlayOneShot(*this, *clip, volumeScale);
}

void AudioSource::OnDisable() { Stop(); }

// Moves only the model's clock: a clip or one-shot that runs out is dropped here without a backend
// call.
void AudioSource::Advance(double dt) {
  if (playing_) {
    time_ += dt;
    const double length = clip_ ? clip_->length() : 0.0;
    // A looping 2 s clip at 2.05 wraps to 0.05, keeping the overshoot. A looping clip of zero
    // length, or a source with none, stays at 0 and keeps playing, which also avoids fmod by zero.
    if (time_ + kTimeEpsilon >= length) {
      if (loop_ && length > 0)
        time_ = std::fmod(time_, length);
      else if (loop_)
        time_ = 0;
      else {
        playing_ = false;
        time_ = 0;
      }
    }
  }
  if (!oneShots_.empty()) {
    for (OneShot& s : oneShots_) s.remaining -= dt;
    oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                   [](const OneShot& s) { return s.remaining <= kTimeEpsilon; }),
                    oneShots_.end());
  }
}

// --- Audio ---

namespace Audio {
// Only the pointer changes: clips keep their load state and playing sources are not started again,
// so install a backend before sounds load or play.
void SetBackend(AudioBackend* backend) { g_backend = backend ? backend : &g_nullBackend; }
AudioBackend& Backend() { return *g_backend; }

void Step(float dt) {
  g_backend->Update(dt);
  auto& all = Sources();
  // Disabled sources are listed too, but OnDisable has stopped them, so nothing in them advances.
  for (std::size_t i = 0; i < all.size(); ++i) all[i]->Advance(static_cast<double>(dt));
}
}  // namespace Audio

}  // namespace Engine
