// SPDX-License-Identifier: MIT
// A canvas that paints nothing. It reduces what a renderer draws to a hash of the drawing calls
// (with their placement on the screen) and to the rectangle of device pixels they can touch, so
// that the draw pass can tell which renderers look different from the last frame, and where.
//
// The rectangle is conservative: it holds every pixel the same calls paint on a real canvas
// (anti-aliasing, stroke joins and text ink included). Pictures are not recorded: the call
// itself (key, tint, pose) names the drawing. A kept picture is put down by its pose (a
// rotation step, scale steps, a whole pixel: platform/picture_pose.h), so the hash and the
// rectangle hold that pose and not the exact transform: a slow turn or drift that leaves the
// pose as it was changes nothing. For a canvas that draws the same calls from paths (it keeps
// no pictures, or had none to give) exactHash() and reach() hold the exact transform.
#pragma once
#include <array>
#include <cstdint>
#include <span>

#include "platform/canvas.h"
#include "platform/picture_pose.h"
#include "platform/pixel_region.h"

namespace Engine {

class ProbeCanvas final : public Canvas {
 public:
  // Text measures come from `metrics` (the canvas that will paint, so that they match);
  // without one, a generous estimate.
  explicit ProbeCanvas(Canvas* metrics = nullptr) : metrics_(metrics) {}
  void metrics(Canvas* m) { metrics_ = m; }

  // Starts measuring one drawing: hash and rectangle are emptied and the transform goes back to
  // the view.
  void Begin();
  std::uint64_t hash() const { return hash_; }
  // The same with the exact transform of every picture.
  std::uint64_t exactHash() const { return exactHash_; }
  // Device pixels the calls since Begin can touch (not clipped to the screen), with kept
  // pictures put down where their pose says.
  PixelRect bounds() const { return Pixels(painted_); }
  // Device pixels they can touch however the pictures are made: from paths, or by a
  // neighbouring angle standing in. Holds bounds().
  PixelRect reach() const { return Pixels(reach_); }
  // Whether a path was stroked since Begin (outside kept pictures, which are not recorded here).
  bool stroked() const { return stroked_; }
  // Whether everything since Begin was at most kMaxTurns kept pictures put down at their pose,
  // none of them near a rounding edge; and then the turn of each (turns()) and how far the
  // pictures may move (device pixels) before one of them changes its whole pixel.
  bool onlyPictures() const { return onlyPictures_; }
  struct Turn {
    float degrees;  // within the period
    float period;
    float step;
    int bucket;
    // Whether turning it by `by` degrees more keeps it in its rotation step (clear of the step's
    // edges, where another computation of the transform might round otherwise).
    bool Keeps(float by) const;
  };
  static constexpr int kMaxTurns = 8;
  std::span<const Turn> turns() const { return {turns_.data(), static_cast<std::size_t>(turnCount_)}; }
  double pixelMargin() const { return pixelMargin_; }
  // Device pixels per world unit of the view, and a world turn as the device sees it (the view
  // turns y down: the other way round).
  double pixelsPerUnit() const { return view_.xx; }
  float DeviceTurn(float worldDegrees) const {
    return view_.xx * view_.yy - view_.xy * view_.yx < 0 ? -worldDegrees : worldDegrees;
  }
  // Mixes a value into the hash (the draw pass adds a renderer's place in the drawing order).
  void Mix(std::uint64_t v);

  void SetView(float centerX, float centerY, float halfHeight) override;
  // The picture's size in pixels, for SetView (as the real canvas has).
  void screen(int width, int height) {
    width_ = width;
    height_ = height;
  }

  void Save() override;
  void Restore() override;
  void Translate(float x, float y) override;
  void Rotate(float degrees) override;
  void Scale(float sx, float sy) override;

  void BeginPath() override;
  void MoveTo(float x, float y) override;
  void LineTo(float x, float y) override;
  void Arc(float cx, float cy, float r, float startDeg, float endDeg) override;
  void ClosePath() override;

  void Fill(const ColorRGBA& color) override;
  void FillPreserve(const ColorRGBA& color) override;
  void Stroke(const ColorRGBA& color, float width) override;
  void StrokePreserve(const ColorRGBA& color, float width) override;
  void FillLinear(float x0, float y0, const ColorRGBA& c0, float x1, float y1, const ColorRGBA& c1) override;
  void FillRadial(float cx, float cy, float r0, const ColorRGBA& c0, float r1, const ColorRGBA& c1) override;

  void DrawText(std::string_view text, float x, float y, const TextStyle& style, const ColorRGBA& color) override;
  TextExtent MeasureText(std::string_view text, const TextStyle& style) override;

  bool DrawPicture(const Picture& picture, const std::function<void(Canvas&)>& record) override;

 private:
  struct Affine {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
  };
  struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    bool empty() const { return minX > maxX; }
    void Add(double x, double y) {
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
    void Add(const Box& b, double pad) {
      if (b.empty()) return;
      Add(b.minX - pad, b.minY - pad);
      Add(b.maxX + pad, b.maxY + pad);
    }
  };
  bool skipping() const { return degenerateDepth_ >= 0 || lost_; }
  void MarkDegenerate();
  void AddPoint(double x, double y);
  Box LocalRect(double x0, double y0, double x1, double y1) const;
  void AddLocalRect(double x0, double y0, double x1, double y1, double pad);
  PixelRect Pixels(const Box& box) const;
  static void MixInto(std::uint64_t& hash, std::uint64_t v);
  void MixMatrix();
  void MixExactMatrix();
  void MixColor(const ColorRGBA& c);
  void MixFloat(float v);
  void Paint(double pad);
  double DeviceScale() const;

  static constexpr int kMaxDepth = 64;
  Canvas* metrics_;
  int width_ = 0;
  int height_ = 0;
  Affine view_;
  Affine m_;
  float lastDegrees_ = 0;  // the last turn's angle, with its cosine and sine
  double lastCos_ = 1;
  double lastSin_ = 0;
  std::array<Affine, kMaxDepth> stack_{};
  int depth_ = 0;
  int degenerateDepth_ = -1;
  bool viewBad_ = false;
  bool lost_ = false;  // the transform stack overflowed: assume the whole screen
  Box path_;
  Box painted_;
  Box reach_;
  std::uint64_t hash_ = 0;
  std::uint64_t exactHash_ = 0;
  PicturePoser poser_;
  bool stroked_ = false;
  bool onlyPictures_ = true;
  std::array<Turn, kMaxTurns> turns_{};
  int turnCount_ = 0;
  double pixelMargin_ = 0;
};

}  // namespace Engine
