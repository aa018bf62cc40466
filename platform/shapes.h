// SPDX-License-Identifier: MIT
// Concrete renderers: toothed wheels, board tiles, vector sprites, glows and text labels.
// Each draws in its local space (the draw pass has placed the canvas at its world transform)
// and tints what it paints with its material colour. Light comes from the top left of the
// screen: shadows fall down and to the right whatever the object's rotation.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render.h"
#include "platform/text_fit.h"

namespace Engine {

// Component-wise product of two colours (a tint).
inline ColorRGBA Tint(const ColorRGBA& a, const ColorRGBA& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

// The local angle (degrees, counter-clockwise from +x, in [0, 360)) of the centre of tooth
// `index` of a wheel with `teeth` teeth whose tooth 0 is centred at phaseDegrees. Teeth are
// evenly spaced, numbered counter-clockwise. Throws std::invalid_argument when teeth < 1 and
// std::out_of_range when index is not in [0, teeth).
float WheelToothAngle(int teeth, float phaseDegrees, int index);
// Every tooth centre in index order, into `out` (cleared first).
void WheelToothAngles(int teeth, float phaseDegrees, std::vector<float>& out);

// A mark drawn on a wheel over its metal, a cue that does not rest on colour: a light tick with
// a dark edge across the rim (it turns with the wheel), or a centre disc hatched with light and
// dark stripes (it covers the hub and the inner part of the spoke windows).
enum class WheelMark : std::uint8_t { None, RimTick, HatchedCentre };

// The parameters a wheel's outline depends on.
struct WheelShape {
  float radius = 0;
  int teeth = 0;
  float toothDepth = 0;
  float hubRadius = 0;
  int spokes = 0;
  bool roundHoles = false;
  friend bool operator==(const WheelShape&, const WheelShape&) = default;
};

// A wheel's outline as polygons in local space: the body (teeth, windows and axle hole as
// contours ending at the given indices) and the raised hub.
struct WheelOutline {
  WheelShape shape;
  std::vector<Vec2> body;
  std::vector<int> bodyEnds;
  std::vector<Vec2> hub;
  std::vector<int> hubEnds;
};

class WheelRenderer : public Renderer {
  ENGINE_COMPONENT(WheelRenderer)
 public:
  // First, beside the material the renderer holds: a gear's reset writes both on every wheel.
  WheelMark mark = WheelMark::None;
  float radius = 0.5f;        // pitch radius, world units
  int teeth = 12;             // fewer than 3: a plain disc
  float toothDepth = 0.14f;   // tip radius minus root radius; the pitch circle is halfway
  float phaseDegrees = 0.0f;  // centre of tooth 0, counter-clockwise from +x, before rotation
  float hubRadius = 0.12f;    // raised hub; its axle hole is see-through
  // See-through windows (or holes) between hub and rim; 0: none. A count that divides the
  // teeth lets the kept pictures repeat every few teeth (much less memory for turning wheels).
  int spokes = 6;
  bool roundHoles = false;    // round holes instead of windows between spokes
  bool outline = true;        // dark rim line along the teeth
  float elevation = 1.0f;     // how far the shadow falls: 1 on the board, more when lifted
  // The metal before tinting: brass. Use white to show the material colour as it is.
  ColorRGBA baseColor{0.90f, 0.70f, 0.36f, 1.0f};

  float TipRadius() const { return radius + toothDepth * 0.5f; }
  // Where the marks go, in the wheel's local space: the tick runs from TickInnerRadius() to
  // TickOuterRadius() along the direction of tooth 0; the hatched disc has HatchRadius().
  float TickInnerRadius() const;
  float TickOuterRadius() const;
  float HatchRadius() const;
  float RootRadius() const { return radius - toothDepth * 0.5f; }
  float ToothAngle(int index) const { return WheelToothAngle(teeth, phaseDegrees, index); }

  void Draw(Canvas& canvas) override;
  void DrawAt(Canvas& canvas, float worldDegrees, Vec2 worldScale) override;
  bool LocalBounds(Rect& out) const override;
  bool LocalBoundsAt(Rect& out, float worldDegrees, Vec2 worldScale) const override;
  bool DrawsRigidly() const override { return true; }

 private:
  WheelShape Shape() const;
  // The shared outline of this shape, made on first use.
  const WheelOutline& Outline() const;
  // Layers: the outline filled in one colour (body and cast shadow), the shading drawn over
  // the tint (light and dark only, so it suits any tint), and the blob shadow of a lifted wheel.
  void DrawShape(Canvas& canvas, const ColorRGBA& color) const;
  float BodyReach() const;
  void DrawShading(Canvas& canvas, float alpha) const;
  void DrawBlob(Canvas& canvas) const;
  void DrawTick(Canvas& canvas, float alpha) const;
  void DrawHatch(Canvas& canvas, const ColorRGBA& tint, float worldDegrees) const;
  void HatchStripes(Canvas& canvas) const;
  // The shape fields the keys below were made from.
  float key_[7] = {-1, -1, -1, -1, -1, -1, -1};
  std::uint64_t shapeKey_ = 0;
  std::uint64_t shadeKey_ = 0;
  float symmetry_ = 360.0f;
};

enum class TileStyle : std::uint8_t { Normal, Locked };
enum class TileMarker : std::uint8_t { None, Start, End };

class TileRenderer : public Renderer {
  ENGINE_COMPONENT(TileRenderer)
 public:
  Vec2 size{1.0f, 1.0f};      // the cell, world units; the face is inset by `gap`
  float gap = 0.05f;          // space left on each side, so neighbouring tiles read apart
  float cornerRadius = 0.14f; // world units
  TileStyle style = TileStyle::Normal;
  TileMarker marker = TileMarker::None;
  ColorRGBA baseColor{0.97f, 0.89f, 0.75f, 1.0f};  // warm cream, before tinting

  void Draw(Canvas& canvas) override;
  bool LocalBounds(Rect& out) const override;

 private:
  struct Geometry {
    float w, h, x0, y0, m, r, bevel;
    float tx, ty, tw, th;  // the top face
  };
  Geometry Measure() const;
  Rect Reach(const Geometry& g) const;
  void DrawShadow(Canvas& canvas, float alpha) const;
  void DrawFace(Canvas& canvas, const ColorRGBA& color) const;
  void DrawShading(Canvas& canvas, float alpha) const;
};

// A flat vector shape. Known shapes: "square", "rounded", "circle", "heart", "star",
// "diamond", "ring", "triangle", "frame" (a rounded square outline); an unknown name draws a
// square and logs one warning.
class SpriteRenderer : public Renderer {
  ENGINE_COMPONENT(SpriteRenderer)
 public:
  std::string shape = "square";
  Vec2 size{1.0f, 1.0f};  // world units (a circle becomes an ellipse when they differ)
  // Filled, or only its outline, a line outlineWidth world units wide inside the shape's edge.
  bool filled = true;
  float outlineWidth = 0.05f;

  // The sprite's own colour, multiplied with the material tint when drawn.
  ColorRGBA color() const { return color_; }
  void color(const ColorRGBA& c) {
    color_ = c;
    Changed();
  }

  void Draw(Canvas& canvas) override;
  bool LocalBounds(Rect& out) const override;
  bool DrawsRigidly() const override { return true; }

 private:
  void DrawShape(Canvas& canvas, int shapeIndex, const ColorRGBA& color) const;
  ColorRGBA color_ = ColorRGBA::White();
  bool warned_ = false;
  int shapeIndex_ = 0;     // what Draw is drawing, for its picture's recording
  ColorRGBA recordColor_{};
};

// A soft radial halo: full strength inside innerRadius, fading out to nothing at radius.
class GlowRenderer : public Renderer {
  ENGINE_COMPONENT(GlowRenderer)
 public:
  float radius = 0.8f;
  float innerRadius = 0.0f;

  ColorRGBA color() const { return color_; }
  void color(const ColorRGBA& c) {
    color_ = c;
    Changed();
  }

  void Draw(Canvas& canvas) override;
  bool LocalBounds(Rect& out) const override;

 private:
  void DrawHalo(Canvas& canvas, const ColorRGBA& color) const;
  ColorRGBA color_{1.0f, 0.72f, 0.28f, 0.9f};
};

// Text standing on (x, y) as Canvas::DrawText sets it, kept as a coverage picture of the words
// in the colour's place: a label that stays put costs a blit a frame instead of laying out and
// drawing the glyphs. Drawn as text where the canvas keeps no pictures.
void KeptText(Canvas& canvas, std::string_view text, float x, float y, const TextStyle& style, const ColorRGBA& color);

// Where the first baseline of a fitted block goes so that the block's lines stand centred on
// the label's origin (one line: its capitals centred on it), and the rectangle its lines take
// (lower-left corner, size) in the label's units.
float CentredBaseline(const TextFit& fit);
Rect TextBlock(const TextFit& fit);

// A text label in the world, its vertical middle on the object's origin, fitted to `frame`
// when the frame has a size (platform/text_fit.h).
class TextRenderer : public Renderer {
  ENGINE_COMPONENT(TextRenderer)
 public:
  std::string text;
  float height = 0.5f;  // em size, world units
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
  bool shadow = true;  // a soft drop shadow for legibility on any background
  TextFrame frame;

  ColorRGBA color() const { return color_; }
  void color(const ColorRGBA& c) {
    color_ = c;
    Changed();
  }

  // How the words are set in the frame, measured by `canvas`.
  const TextFit& Fit(Canvas& canvas);
  void Draw(Canvas& canvas) override;

 private:
  ColorRGBA color_ = ColorRGBA::White();
  KeptFit fit_;
};

}  // namespace Engine
