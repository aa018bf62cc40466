// SPDX-License-Identifier: MIT
// The drawing surface renderers paint on. Coordinates are world units with y up; the backend
// maps them through the camera to pixels, anti-aliased. Before a renderer's Draw() the canvas
// is already placed at the renderer's world transform, so a renderer draws in local space.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string_view>

#include "platform/math.h"
#include "platform/pixel_region.h"

namespace Engine {

enum class TextAlign { Left, Center, Right };

// How a text is set: size, weight and alignment, and, with a width, where its lines break.
struct TextStyle {
  float height = 0.5f;  // em size, world units
  bool bold = false;
  // Where the block of lines stands on the x it is drawn at (its left edge, its middle, its
  // right edge); each line of a wrapped text is aligned the same way within the block.
  TextAlign align = TextAlign::Center;
  // Above 0: lines are broken between words (inside a word that is longer than the width) so
  // that each fits this width, when maxLines is above 1; with `ellipsize`, the text past the
  // last allowed line, or past the width on a single line, is cut off and ends in an ellipsis.
  // 0: one line, as long as the text.
  float width = 0;
  int maxLines = 1;
  bool ellipsize = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// A text as it is set, measured before it is drawn (world units).
struct TextExtent {
  float width = 0;       // the widest line's advance
  float height = 0;      // of the block: the lines and their spacing
  float ascent = 0;      // from the block's top to the first line's baseline
  float lineHeight = 0;  // from one baseline to the next
  int lines = 0;
  bool ellipsized = false;  // part of the text was cut off
  int unknownGlyphs = 0;    // characters no font of the machine can show (drawn as boxes)
  bool estimate = false;    // not measured: a canvas that cannot measure guessed it generously
  bool brokeWord = false;   // a line was broken inside a word (the word was wider than the width)
};

// How a kept picture is put on the canvas: as painted (times the colour's alpha), or only its
// coverage (alpha), filled with the colour, so that one picture serves every tint.
enum class PictureMode : std::uint8_t { Paint, Coverage };

struct Picture {
  std::uint64_t key = 0;  // names the drawing: equal keys must always draw the same thing
  Rect bounds;            // local rectangle (lower-left corner, size) the drawing stays inside
  float symmetry = 360;   // the drawing looks the same turned by this many degrees
  PictureMode mode = PictureMode::Paint;
  ColorRGBA color = ColorRGBA::White();
};

// FNV-1a over a tag and the bits of a few numbers: the key of a kept picture. Every renderer
// that keeps pictures on a canvas shares its keys, so each drawing has a tag of its own
// (platform/shapes.cpp takes 1 to 15, the UI 16 and up).
inline std::uint64_t PictureKey(std::uint64_t tag, std::span<const float> values) {
  std::uint64_t h = 0xcbf29ce484222325ull ^ (tag * 0x9E3779B97F4A7C15ull);
  for (float v : values) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 4; ++k) {
      h ^= (bits >> (8 * k)) & 0xFF;
      h *= 0x100000001B3ull;
    }
  }
  return h;
}

// The same hash carried on over the bytes of a text (pictures and measures named by words).
inline std::uint64_t HashText(std::uint64_t h, std::string_view text) {
  for (unsigned char ch : text) h = (h ^ ch) * 0x100000001B3ull;
  return h;
}

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Frame set-up, called by the draw pass before anything else: the world point shown at the
  // centre of the picture and half the visible height in world units (an orthographic view),
  // then the background. Both reset the transform stack. Canvases that only record calls may
  // ignore them.
  virtual void SetView(float centerX, float centerY, float halfHeight) {
    (void)centerX;
    (void)centerY;
    (void)halfHeight;
  }
  virtual void Clear(const ColorRGBA& color) { (void)color; }

  // Partial repaints (the draw pass, platform/draw.h): until ResetClip, painting (Clear
  // included) changes only the pixels inside these device rectangles, and those exactly as a
  // whole repaint would. Called after SetView.
  virtual void SetClip(std::span<const PixelRect> rects) { (void)rects; }
  virtual void ResetClip() {}
  // Whether a kept picture was stood in for by a neighbouring one (see DrawPicture) since the
  // last call; the draw pass then paints that renderer again in the next frame.
  virtual bool TakeStandIn() { return false; }
  // Whether a picture was drawn from paths instead (DrawPicture returned false) since the last
  // call: the draw pass then treats the renderer as one that draws paths itself.
  virtual bool TakeDirectDrawing() { return false; }
  // Copies the pixels of `rect` from another canvas of the same kind and size (ignoring the
  // clip and the transform); false when it cannot.
  virtual bool CopyPixelsFrom(Canvas& source, const PixelRect& rect) {
    (void)source;
    (void)rect;
    return false;
  }

  // Kept pictures. Drawing that depends on a few parameters only can be recorded once as
  // pixels and composited afterwards, which costs far less than drawing the paths again.
  // Composites `picture` at the current transform, first calling record(*this) to draw it
  // (in local space) when the canvas has no copy for this key, rotation and scale. Returns
  // false when the canvas keeps no pictures (or not now): the caller then draws directly,
  // inside the same bounds.
  virtual bool DrawPicture(const Picture& picture, const std::function<void(Canvas&)>& record) {
    (void)picture;
    (void)record;
    return false;
  }

  // Transform stack.
  virtual void Save() = 0;
  virtual void Restore() = 0;
  virtual void Translate(float x, float y) = 0;
  virtual void Rotate(float degrees) = 0;  // counter-clockwise, like a transform's z angle
  virtual void Scale(float sx, float sy) = 0;

  // Paths. Fill/Stroke consume the current path; the *Preserve forms keep it.
  virtual void BeginPath() = 0;
  virtual void MoveTo(float x, float y) = 0;
  virtual void LineTo(float x, float y) = 0;
  // Arc counter-clockwise from startDeg to endDeg (degrees, 0 = +x).
  virtual void Arc(float cx, float cy, float r, float startDeg, float endDeg) = 0;
  virtual void ClosePath() = 0;
  void Circle(float cx, float cy, float r) {
    MoveTo(cx + r, cy);
    Arc(cx, cy, r, 0, 360);
    ClosePath();
  }
  void RoundedRect(float x, float y, float w, float h, float r);  // x, y: lower-left corner

  virtual void Fill(const ColorRGBA& color) = 0;
  virtual void FillPreserve(const ColorRGBA& color) = 0;
  virtual void Stroke(const ColorRGBA& color, float width) = 0;
  virtual void StrokePreserve(const ColorRGBA& color, float width) = 0;
  // Fills the current path with a gradient between two points / two circles about (cx, cy).
  virtual void FillLinear(float x0, float y0, const ColorRGBA& c0, float x1, float y1, const ColorRGBA& c1) = 0;
  virtual void FillRadial(float cx, float cy, float r0, const ColorRGBA& c0, float r1, const ColorRGBA& c1) = 0;

  // Text, shaped, with a font of the machine for every character the first one lacks. The
  // block stands on x as style.align says, the first line's baseline on y. MeasureText gives
  // the extent DrawText paints, before anything is drawn; a canvas that cannot measure (no
  // surface yet) answers an empty extent.
  virtual void DrawText(std::string_view text, float x, float y, const TextStyle& style, const ColorRGBA& color) = 0;
  virtual TextExtent MeasureText(std::string_view text, const TextStyle& style) = 0;
};

inline void Canvas::RoundedRect(float x, float y, float w, float h, float r) {
  if (r <= 0) {
    MoveTo(x, y);
    LineTo(x + w, y);
    LineTo(x + w, y + h);
    LineTo(x, y + h);
    ClosePath();
    return;
  }
  if (r > w / 2) r = w / 2;
  if (r > h / 2) r = h / 2;
  MoveTo(x + r, y);
  LineTo(x + w - r, y);
  Arc(x + w - r, y + r, r, 270, 360);
  LineTo(x + w, y + h - r);
  Arc(x + w - r, y + h - r, r, 0, 90);
  LineTo(x + r, y + h);
  Arc(x + r, y + h - r, r, 90, 180);
  LineTo(x, y + r);
  Arc(x + r, y + r, r, 180, 270);
  ClosePath();
}

}  // namespace Engine
