// SPDX-License-Identifier: MIT
#include "platform/text_fit.h"

#include <algorithm>
#include <optional>

namespace Engine {

namespace {

// Measures are rounded on the way: a text that fits to a thousandth of its size fits.
constexpr float kSlack = 1e-3f;

// The sizes tried between the full size and the floor, largest first (shares of the full size).
constexpr float kSteps[] = {0.95f, 0.9f, 0.85f, 0.8f, 0.75f, 0.7f, 0.65f, 0.6f, 0.55f, 0.5f, 0.45f, 0.4f};

}  // namespace

bool FitsFrame(const TextExtent& e, const TextFrame& frame) {
  if (frame.size.x > 0 && e.width > frame.size.x * (1 + kSlack)) return false;
  if (frame.size.y > 0 && e.height > frame.size.y * (1 + kSlack)) return false;
  return e.lines <= std::max(frame.maxLines, 1);
}

TextFit FitText(Canvas& canvas, std::string_view text, const TextStyle& style, const TextFrame& frame) {
  TextFit fit;
  fit.style = style;
  if (!(frame.size.x > 0) && !(frame.size.y > 0)) {
    fit.extent = canvas.MeasureText(text, style);
    return fit;
  }
  const int lines = std::max(frame.maxLines, 1);
  TextStyle s = style;
  s.maxLines = lines;
  s.width = frame.size.x > 0 ? frame.size.x : 0;
  s.ellipsize = false;
  const float full = style.height;
  auto at = [&](float share) {
    s.height = full * share;
    return canvas.MeasureText(text, s);
  };
  auto done = [&](const TextExtent& e) {
    fit.style = s;
    fit.extent = e;
    fit.fits = FitsFrame(e, frame);
    return fit;
  };

  TextExtent e = at(1.0f);
  const bool wrappedFits = FitsFrame(e, frame) && !e.brokeWord;
  if (e.lines == 0 || (wrappedFits && !(frame.oneLineFirst && e.lines > 1))) return done(e);
  std::optional<float> broken;  // the largest size that fits only with a word broken
  if (FitsFrame(e, frame)) broken = 1.0f;
  const float floor = std::clamp(frame.minScale, 0.05f, 1.0f);
  if (frame.oneLineFirst && lines > 1) {
    TextStyle one = style;
    one.maxLines = 1;
    one.width = 0;
    one.ellipsize = false;
    const TextExtent e1 = canvas.MeasureText(text, one);
    if (e1.lines == 1 && e1.width > 0 && e1.height > 0) {
      float share = 1.0f;
      if (frame.size.x > 0) share = std::min(share, frame.size.x / e1.width);
      if (frame.size.y > 0) share = std::min(share, frame.size.y / e1.height);
      share *= 1 - kSlack;
      if (share >= floor) {
        const TextExtent e2 = at(share);
        if (e2.lines == 1 && FitsFrame(e2, frame)) return done(e2);
      }
    }
    if (wrappedFits) return done(at(1.0f));
  }
  // One line scales with its size: the share that fits is known at once.
  if (lines == 1 && e.width > 0 && e.height > 0) {
    float share = 1.0f;
    if (frame.size.x > 0) share = std::min(share, frame.size.x / e.width);
    if (frame.size.y > 0) share = std::min(share, frame.size.y / e.height);
    share *= 1 - kSlack;
    if (share >= floor) return done(at(share));
  } else {
    // Wrapped lines break anew at every size: the largest size tried that fits with every word
    // whole, else the largest that fits at all (a word wider than the frame at the floor).
    for (float share : kSteps) {
      if (share < floor) break;
      e = at(share);
      if (!FitsFrame(e, frame)) continue;
      if (!e.brokeWord) return done(e);
      if (!broken) broken = share;
    }
    if (broken) return done(at(*broken));
  }
  if (frame.ellipsize && frame.size.x > 0) {
    s.height = full * floor;
    s.ellipsize = true;
    e = canvas.MeasureText(text, s);
    if (FitsFrame(e, frame)) return done(e);
    s.ellipsize = false;
  }
  // The words may not be cut: smaller than the floor until they fit (or nothing does).
  fit.squeezed = true;
  float share = floor;
  for (int i = 0; i < 40 && share > 0.05f; ++i) {
    share *= 0.93f;
    e = at(share);
    if (FitsFrame(e, frame)) return done(e);
  }
  return done(e);
}

const TextFit& KeptFit::Get(Canvas& canvas, std::string_view text, const TextStyle& style, const TextFrame& frame) {
  if (valid_ && style == style_ && frame == frame_ && text == text_) return fit_;
  const TextFit fit = FitText(canvas, text, style, frame);
  // A guess (a canvas that cannot measure) is not kept: the next real measure replaces it.
  valid_ = !fit.extent.estimate;
  text_.assign(text.data(), text.size());
  style_ = style;
  frame_ = frame;
  fit_ = fit;
  return fit_;
}

}  // namespace Engine
