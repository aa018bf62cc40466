// SPDX-License-Identifier: MIT
// The Canvas on Cairo: an ARGB32 image surface, anti-aliased, with world units mapped through an
// orthographic view (SetView) to pixels (y down, origin at the top-left corner).
#pragma once
#include <cairo.h>
#include <pixman.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/canvas.h"
#include "platform/picture_pose.h"
#include "platform/rendering.h"

// Pango's types, kept out of the includers' way (platform/sdl/cairo_canvas.cpp includes Pango).
typedef struct _PangoContext PangoContext;
typedef struct _PangoLayout PangoLayout;
typedef struct _PangoFontDescription PangoFontDescription;

namespace Engine {

class CairoCanvas final : public Canvas {
 public:
  CairoCanvas() = default;
  ~CairoCanvas() override;
  CairoCanvas(const CairoCanvas&) = delete;
  CairoCanvas& operator=(const CairoCanvas&) = delete;

  // Makes the surface width x height pixels (a no-op when it already is). False when the size
  // is not positive or Cairo cannot make the surface; the canvas then draws nothing.
  bool Resize(int width, int height);
  // Draws into a surface made elsewhere (an SVG surface, say) of width x height units instead;
  // the canvas keeps a reference to it until Release. False when the surface is in an error
  // state. Turn kept pictures off for vector output, or they come out as pixels.
  bool Attach(cairo_surface_t* surface, int width, int height);
  // Draws into pixels owned elsewhere (a window's): `stride`-byte rows of 0xAARRGGBB words,
  // width x height, valid until the next Resize, DrawInto or Release. Unlike Attach it keeps
  // the canvas's pictures, so that a window's new pixels (after a resize) do not cost them.
  // False (and the canvas draws nothing) when Cairo cannot use them.
  bool DrawInto(std::uint8_t* pixels, int width, int height, int stride);
  void Release();
  // Lets go of the fonts Pango keeps for the thread (its font map), once every canvas that set
  // text on it has been released: the process is ending.
  static void ReleaseFonts();
  // Draws with `draw` into an SVG file of width x height units, as paths (kept pictures off).
  // False when the file cannot be made or written, with the reason in *error.
  static bool WriteSvg(const std::string& path, int width, int height, const std::function<void(CairoCanvas&)>& draw,
                       std::string* error);
  int width() const { return width_; }
  int height() const { return height_; }
  bool ready() const { return cr_ != nullptr; }

  // The surface's pixels after finishing pending drawing; empty before Resize (and for an
  // attached surface that is not an image).
  Rendering::PixelBuffer pixels();
  // Writes the surface as PNG; on failure false with the reason in *error.
  bool WritePng(const std::string& path, std::string* error);

  void SetView(float centerX, float centerY, float halfHeight) override;
  void Clear(const ColorRGBA& color) override;
  void SetClip(std::span<const PixelRect> rects) override;
  void ResetClip() override;
  bool TakeStandIn() override;
  bool TakeDirectDrawing() override;
  bool CopyPixelsFrom(Canvas& source, const PixelRect& rect) override;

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

  // Text is set by Pango (shaping, fontconfig's fallback fonts, line breaks, ellipsis) in
  // DejaVu Sans, at a reference size and scaled: a measure does not depend on the transform or
  // the surface, so a label is measured once and the drawing pass's probe gets the same answer.
  void DrawText(std::string_view text, float x, float y, const TextStyle& style, const ColorRGBA& color) override;
  TextExtent MeasureText(std::string_view text, const TextStyle& style) override;

  // Pictures are kept per key, per device rotation (1 degree steps, more for small ones, folded by the
  // drawing's symmetry) and per scale (1 % steps), and composited unrotated at whole pixels: a turning
  // wheel costs a few small blits a frame once its angles have been seen. Coverage pictures
  // are kept as 8-bit alpha (a quarter of the memory, and pixman's fastest masks). At most a few
  // pictures are recorded per frame (a nearby angle stands in meanwhile); pictures unused for
  // a few seconds are dropped.
  bool DrawPicture(const Picture& picture, const std::function<void(Canvas&)>& record) override;
  void picturesEnabled(bool on);
  bool picturesEnabled() const { return picturesOn_; }
  // Pictures recorded per frame at most (SetView starts a frame) before neighbours stand in.
  void recordsPerFrame(int n) { recordsPerFrame_ = n; }
  std::size_t pictureBytes() const { return pictureBytes_; }
  std::size_t pictureCount() const { return pictureCount_; }
  // Whether kept pictures are put down by pixman straight onto the surface's pixels (the same
  // pixels as through Cairo, without its set-up per call); off, through Cairo (to compare).
  void directComposite(bool on) { directOn_ = on; }
  std::size_t directComposites() const { return directCount_; }  // put down by pixman so far

 private:
  struct PictureKey {
    std::uint64_t key;
    int angle;  // bucket index within the symmetry period
    int sx;     // scale steps
    int sy;     // scale steps, times two, plus one when mirrored
    int mode;   // PictureMode: coverage is kept as 8-bit alpha
    friend bool operator==(const PictureKey&, const PictureKey&) = default;
  };
  static std::size_t Hash(const PictureKey& k);
  struct PictureEntry {
    cairo_surface_t* surface = nullptr;
    pixman_image_t* image = nullptr;  // the surface's pixels, for the direct composite
    int ox = 0;  // pixel of the picture where the local origin lies
    int oy = 0;
    std::uint64_t lastUsed = 0;
    std::size_t bytes = 0;
  };
  // One slot of the picture table, key and picture side by side (a frame looks up a few dozen
  // pictures among thousands: one cache line each). Empty while surface is nullptr.
  struct PictureSlot {
    PictureKey key;
    PictureEntry entry;
  };
  PictureEntry* FindPicture(const PictureKey& key);
  PictureEntry* AddPicture(const PictureKey& key, const PictureEntry& entry);
  bool CompositePicture(const Picture& picture, const std::function<void(Canvas&)>& record);
  // Puts a kept picture down at device pixel (x, y) as Cairo would, by pixman alone; false
  // when it cannot (no pixels of its own, a clip it does not know): Cairo then does.
  bool CompositeDirect(const PictureEntry& entry, int x, int y, const Picture& picture);
  pixman_image_t* SolidImage(double r, double g, double b, double a);
  static void DestroyPicture(PictureEntry& entry);
  void DropPictures(std::uint64_t unusedFor);
  bool RecordPicture(const Rect& bounds, const PicturePose& pose, cairo_format_t format,
                     const std::function<void(Canvas&)>& record, PictureEntry& out);

  // A zero or non-finite transform would put the Cairo context into a permanent error state;
  // instead everything is skipped until the Restore that undoes it.
  bool skipping() const { return cr_ == nullptr || degenerateDepth_ >= 0; }
  void MarkDegenerate();
  void SetColor(const ColorRGBA& c);
  void FillWithPattern(cairo_pattern_t* pattern);
  // The layout of a text set in `style` at the reference size, made or found among the kept
  // ones; nullptr for an empty text or a style that sets nothing.
  struct TextLayout;
  const TextLayout* Layout(std::string_view text, const TextStyle& style);
  void MakeContext();
  // Cairo's state follows the canvas's only before Cairo is called: the transform and the clip
  // are kept here (kept pictures are put down by pixman, which reads them from here), and the
  // surface is flushed before pixman reads or writes it only after Cairo drew, and marked dirty
  // before Cairo draws again only after pixman wrote.
  void Ready();         // before a call that builds a path or reads the transform
  void BeforePaint();   // before Cairo paints onto the surface (and Ready)
  void BeforePixels();  // before the pixels are read or written without Cairo
  bool Adopt(cairo_surface_t* surface, int width, int height);
  // Lets go of the surface and its context, keeping pictures and fonts.
  void DropSurface();

  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  pixman_image_t* target_ = nullptr;  // surface_'s pixels when it is an ARGB32 image
  // The user-to-device transform and the stack of saved ones.
  struct Affine {
    double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
  };
  Affine m_;
  std::vector<Affine> stack_;
  bool matrixSynced_ = false;  // Cairo's transform is m_
  // The clip: SetClip's rectangles (none: the whole surface) until ResetClip or SetView; clip_
  // is their one rectangle (clipKnown_), as the direct composite needs it.
  std::vector<PixelRect> clipRects_;
  bool clipSynced_ = false;  // Cairo's clip is clipRects_
  PixelRect clip_;
  bool clipKnown_ = false;
  bool cairoDrew_ = false;      // Cairo painted onto the surface since the last flush
  bool pixelsWritten_ = false;  // pixman wrote the surface since Cairo was told
  bool pathOpen_ = false;       // Cairo holds a path
  bool directOn_ = true;
  std::size_t directCount_ = 0;
  // Solid colours for coverage pictures, as pixman images (made once per colour, not per call).
  struct SolidEntry {
    std::uint64_t key = 0;
    pixman_image_t* image = nullptr;
    std::uint64_t used = 0;
  };
  static constexpr std::size_t kSolids = 16;
  SolidEntry solids_[kSolids];
  std::uint64_t solidUses_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool attached_ = false;    // surface_ came from Attach
  int depth_ = 0;            // Save() calls not yet restored
  int degenerateDepth_ = -1;  // depth at which a degenerate transform was applied, or -1
  // The texts set lately (the drawing pass measures every label in view each frame), kept
  // with their Pango layouts: keys (a hash of the words and how they are set) apart from the
  // entries, so that a lookup reads a few cache lines; the entry says what was set.
  struct TextLayout {
    std::string text;
    bool bold = false;
    TextAlign align = TextAlign::Center;
    int width = 0;  // Pango units at the reference size; 0: no width
    int maxLines = 1;
    bool ellipsize = false;
    PangoLayout* layout = nullptr;
    TextExtent extent;  // at the reference size
    float left = 0;     // the block's left edge from the layout's origin, at the reference size
    std::uint64_t used = 0;
  };
  static constexpr std::size_t kTextLayouts = 96;
  std::uint64_t layoutKeys_[kTextLayouts] = {};
  unsigned wordsVersion_ = 0;  // the language the Pango context was made for (Words::Version)
  TextLayout layouts_[kTextLayouts];
  std::uint64_t layoutUses_ = 0;
  PangoContext* pango_ = nullptr;
  PangoFontDescription* fonts_[2] = {};  // regular, bold
  void DropTextLayouts();

  // Open addressing, linear probing, at most half full; DropPictures rebuilds it.
  std::vector<PictureSlot> pictures_;
  std::vector<PictureSlot> keptPictures_;  // DropPictures' scratch
  std::size_t pictureCount_ = 0;
  std::size_t pictureBytes_ = 0;
  std::uint64_t frame_ = 0;  // SetView calls
  int recordedThisFrame_ = 0;
  bool recording_ = false;
  bool standIn_ = false;  // a neighbouring picture stood in since TakeStandIn
  bool direct_ = false;   // a picture was drawn from paths since TakeDirectDrawing
  int recordsPerFrame_ = 24;
  PicturePoser poser_;
  bool picturesOn_ = true;
};

}  // namespace Engine
