// SPDX-License-Identifier: MIT
#include "platform/sdl/cairo_canvas.h"

#include <cairo-svg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/output_file.h"
#include "platform/words.h"

// What libraries keep until the process ends and cannot be made to give back, which
// LeakSanitizer would report at every exit (every program that draws links this file):
// - SDL's video start-up opens a D-Bus connection whose buffers libdbus keeps (SDL 2.26 cannot
//   shut it down);
// - Pango matches fonts on a thread of its own, and fontconfig patterns it made there outlive
//   the font map once it is released (their stacks, unwound fast, end inside fontconfig).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\nleak:libfontconfig.so\n"; }
#endif

namespace Engine {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
constexpr std::uint64_t kPictureLifetime = 300;      // frames a picture is kept unused
constexpr std::size_t kPictureBudget = 96u << 20;   // bytes of pictures before early drops
bool Finite(float v) { return std::isfinite(v); }
double Clamp01(float v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : static_cast<double>(v)); }
}  // namespace

CairoCanvas::~CairoCanvas() { Release(); }

void CairoCanvas::Release() {
  DropPictures(0);
  for (SolidEntry& e : solids_) {
    if (e.image) pixman_image_unref(e.image);
    e = SolidEntry{};
  }
  DropSurface();
  DropTextLayouts();
}

void CairoCanvas::DropSurface() {
  if (target_) pixman_image_unref(target_);
  target_ = nullptr;
  clipKnown_ = false;
  // (Pixels drawn into memory owned elsewhere are flushed before it is let go.)
  if (surface_ && cairoDrew_) cairo_surface_flush(surface_);
  cairoDrew_ = pixelsWritten_ = pathOpen_ = matrixSynced_ = false;
  stack_.clear();
  clipRects_.clear();
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  cr_ = nullptr;
  surface_ = nullptr;
  width_ = height_ = 0;
  attached_ = false;
  depth_ = 0;
  degenerateDepth_ = -1;
}

bool CairoCanvas::DrawInto(std::uint8_t* pixels, int width, int height, int stride) {
  DropSurface();
  if (!pixels || width <= 0 || height <= 0 || stride < width * 4) return false;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  if (!Adopt(surface, width, height)) return false;
  attached_ = true;
  return true;
}

bool CairoCanvas::Resize(int width, int height) {
  if (surface_ && !attached_ && width == width_ && height == height_) return cr_ != nullptr;
  Release();
  if (width <= 0 || height <= 0) return false;
  return Adopt(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), width, height);
}

bool CairoCanvas::Attach(cairo_surface_t* surface, int width, int height) {
  Release();
  if (!surface || width <= 0 || height <= 0) return false;
  if (!Adopt(cairo_surface_reference(surface), width, height)) return false;
  attached_ = true;
  return true;
}

bool CairoCanvas::WriteSvg(const std::string& path, int width, int height, const std::function<void(CairoCanvas&)>& draw,
                           std::string* error) {
  cairo_surface_t* svg = cairo_svg_surface_create(path.c_str(), width, height);
  bool ok = false;
  {
    CairoCanvas canvas;
    canvas.picturesEnabled(false);  // paths, not pixels
    if (canvas.Attach(svg, width, height)) {
      draw(canvas);
      ok = true;
    }
  }
  cairo_surface_finish(svg);
  ok = ok && cairo_surface_status(svg) == CAIRO_STATUS_SUCCESS;
  if (!ok && error) *error = cairo_status_to_string(cairo_surface_status(svg));
  cairo_surface_destroy(svg);
  return ok;
}

// Takes over one reference to `surface`.
bool CairoCanvas::Adopt(cairo_surface_t* surface, int width, int height) {
  surface_ = surface;
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  if (target_) pixman_image_unref(target_);
  target_ = nullptr;
  if (cairo_surface_get_type(surface_) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_ARGB32 && cairo_image_surface_get_data(surface_))
    target_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, cairo_image_surface_get_width(surface_),
                                       cairo_image_surface_get_height(surface_),
                                       reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface_)),
                                       cairo_image_surface_get_stride(surface_));
  MakeContext();
  return cr_ != nullptr;
}

void CairoCanvas::MakeContext() {
  if (cr_) cairo_destroy(cr_);
  cr_ = cairo_create(surface_);
  clip_ = {0, 0, width_, height_};
  clipKnown_ = true;
  clipRects_.clear();
  clipSynced_ = true;  // (a new context has no clip)
  matrixSynced_ = false;
  pathOpen_ = false;
  stack_.clear();
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cr_ = nullptr;
    return;
  }
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  depth_ = 0;
  degenerateDepth_ = -1;
}

void CairoCanvas::Ready() {
  if (!clipSynced_) {
    // Whole-pixel rectangles in device space: a region clip, exact at its edges.
    cairo_reset_clip(cr_);
    if (!clipRects_.empty()) {
      cairo_identity_matrix(cr_);
      cairo_new_path(cr_);
      for (const PixelRect& r : clipRects_) cairo_rectangle(cr_, r.x0, r.y0, r.width(), r.height());
      cairo_clip(cr_);
      matrixSynced_ = false;
      pathOpen_ = false;
    }
    clipSynced_ = true;
  }
  if (!matrixSynced_) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, m_.xx, m_.yx, m_.xy, m_.yy, m_.x0, m_.y0);
    cairo_set_matrix(cr_, &m);
    matrixSynced_ = true;
  }
}

void CairoCanvas::BeforePaint() {
  Ready();
  if (pixelsWritten_ && surface_) {
    cairo_surface_mark_dirty(surface_);
    pixelsWritten_ = false;
  }
  if (!recording_) cairoDrew_ = true;  // (a recording paints its picture, not the surface)
}

void CairoCanvas::BeforePixels() {
  if (cairoDrew_ && surface_) cairo_surface_flush(surface_);
  cairoDrew_ = false;
}

Rendering::PixelBuffer CairoCanvas::pixels() {
  if (!surface_ || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return {};
  BeforePixels();
  return {cairo_image_surface_get_data(surface_), width_, height_, cairo_image_surface_get_stride(surface_)};
}

bool CairoCanvas::WritePng(const std::string& path, std::string* error) {
  if (!surface_) {
    if (error) *error = "nothing was drawn";
    return false;
  }
  BeforePixels();
  if (pixelsWritten_) {  // (Cairo reads them now)
    cairo_surface_mark_dirty(surface_);
    pixelsWritten_ = false;
  }
  // Through a temporary file renamed over the target: a failed write leaves no file, or the old
  // one, and a FIFO or a device there is refused before anything is written.
  OutputFile out;
  if (!out.Open(path)) {
    if (error) *error = out.error();
    return false;
  }
  const cairo_status_t st = cairo_surface_write_to_png_stream(
      surface_,
      [](void* closure, const unsigned char* data, unsigned int length) {
        return static_cast<OutputFile*>(closure)->Write(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
      },
      &out);
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = !out.error().empty() ? out.error() : cairo_status_to_string(st);
    return false;
  }
  if (!out.Commit()) {
    if (error) *error = out.error();
    return false;
  }
  return true;
}

void CairoCanvas::SetView(float centerX, float centerY, float halfHeight) {
  if (!surface_) return;
  // A context left in an error state (or with saves never restored) starts the frame afresh.
  if (!cr_ || cairo_status(cr_) != CAIRO_STATUS_SUCCESS) MakeContext();
  if (!cr_) return;
  depth_ = 0;
  stack_.clear();
  degenerateDepth_ = -1;
  ResetClip();
  if (pathOpen_) cairo_new_path(cr_);
  pathOpen_ = false;
  m_ = Affine{};
  matrixSynced_ = false;
  ++frame_;
  recordedThisFrame_ = 0;
  if (frame_ % 60 == 0) DropPictures(kPictureLifetime);
  if (!(halfHeight > 0) || !Finite(halfHeight) || !Finite(centerX) || !Finite(centerY)) {
    degenerateDepth_ = 0;
    return;
  }
  const double ppu = height_ / (2.0 * halfHeight);
  m_ = {ppu, 0, 0, -ppu, width_ * 0.5 - centerX * ppu, height_ * 0.5 + centerY * ppu};
}

void CairoCanvas::Clear(const ColorRGBA& color) {
  if (!cr_) return;
  BeforePaint();
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, Clamp01(color.r), Clamp01(color.g), Clamp01(color.b), Clamp01(color.a));
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void CairoCanvas::SetClip(std::span<const PixelRect> rects) {
  if (!cr_) return;
  clipRects_.clear();
  for (const PixelRect& r : rects)
    if (!r.empty()) clipRects_.push_back(r);
  if (clipRects_.empty()) clipRects_.push_back({0, 0, 0, 0});  // (nothing at all)
  clipKnown_ = clipRects_.size() == 1;
  clip_ = clipKnown_ ? clipRects_[0].Intersection({0, 0, width_, height_}) : PixelRect{};
  clipSynced_ = false;
}

void CairoCanvas::ResetClip() {
  if (!cr_) return;
  if (!clipRects_.empty()) clipSynced_ = false;
  clipRects_.clear();
  clip_ = {0, 0, width_, height_};
  clipKnown_ = true;
}

bool CairoCanvas::CopyPixelsFrom(Canvas& source, const PixelRect& rect) {
  auto* from = dynamic_cast<CairoCanvas*>(&source);
  if (!from || from == this || !surface_ || !from->surface_ || from->width_ != width_ || from->height_ != height_)
    return false;
  const PixelRect r = rect.Intersection({0, 0, width_, height_});
  if (r.empty()) return true;
  from->BeforePixels();
  BeforePixels();
  const int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* src = cairo_image_surface_get_data(from->surface_);
  unsigned char* dst = cairo_image_surface_get_data(surface_);
  for (int y = r.y0; y < r.y1; ++y)
    std::memcpy(dst + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.x0) * 4,
                src + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.x0) * 4,
                static_cast<std::size_t>(r.width()) * 4);
  pixelsWritten_ = true;
  return true;
}

bool CairoCanvas::TakeStandIn() {
  const bool was = standIn_;
  standIn_ = false;
  return was;
}

void CairoCanvas::MarkDegenerate() {
  if (degenerateDepth_ < 0) degenerateDepth_ = depth_;
}

void CairoCanvas::Save() {
  if (!cr_) return;
  stack_.push_back(m_);
  ++depth_;
}

// (An unbalanced restore changes nothing, as Cairo's own would break the context for good.)
void CairoCanvas::Restore() {
  if (!cr_ || depth_ == 0) return;
  m_ = stack_.back();
  stack_.pop_back();
  matrixSynced_ = false;
  --depth_;
  if (degenerateDepth_ > depth_) degenerateDepth_ = -1;
}

// The same products as Cairo's cairo_translate, cairo_rotate and cairo_scale.
void CairoCanvas::Translate(float x, float y) {
  if (skipping()) return;
  if (!Finite(x) || !Finite(y)) return MarkDegenerate();
  m_.x0 += m_.xx * x + m_.xy * y;
  m_.y0 += m_.yx * x + m_.yy * y;
  matrixSynced_ = false;
}

void CairoCanvas::Rotate(float degrees) {
  if (skipping()) return;
  if (!Finite(degrees)) return MarkDegenerate();
  const double a = degrees * kDegToRad, c = std::cos(a), s = std::sin(a);
  const Affine o = m_;
  m_.xx = c * o.xx + s * o.xy;
  m_.yx = c * o.yx + s * o.yy;
  m_.xy = -s * o.xx + c * o.xy;
  m_.yy = -s * o.yx + c * o.yy;
  matrixSynced_ = false;
}

void CairoCanvas::Scale(float sx, float sy) {
  if (skipping()) return;
  if (!Finite(sx) || !Finite(sy) || std::fabs(sx) < 1e-6f || std::fabs(sy) < 1e-6f) return MarkDegenerate();
  m_.xx *= sx;
  m_.yx *= sx;
  m_.xy *= sy;
  m_.yy *= sy;
  matrixSynced_ = false;
}

void CairoCanvas::BeginPath() {
  if (cr_ && pathOpen_) cairo_new_path(cr_);
  pathOpen_ = false;
}

void CairoCanvas::MoveTo(float x, float y) {
  if (skipping()) return;
  Ready();
  cairo_move_to(cr_, x, y);
  pathOpen_ = true;
}

void CairoCanvas::LineTo(float x, float y) {
  if (skipping()) return;
  Ready();
  cairo_line_to(cr_, x, y);
  pathOpen_ = true;
}

void CairoCanvas::Arc(float cx, float cy, float r, float startDeg, float endDeg) {
  if (skipping() || !(r > 0)) return;
  Ready();
  cairo_arc(cr_, cx, cy, r, startDeg * kDegToRad, endDeg * kDegToRad);
  pathOpen_ = true;
}

void CairoCanvas::ClosePath() {
  if (skipping()) return;
  Ready();
  cairo_close_path(cr_);
}

void CairoCanvas::SetColor(const ColorRGBA& c) {
  cairo_set_source_rgba(cr_, Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a));
}

void CairoCanvas::Fill(const ColorRGBA& color) {
  if (skipping()) return BeginPath();
  BeforePaint();
  SetColor(color);
  cairo_fill(cr_);
  pathOpen_ = false;
}

void CairoCanvas::FillPreserve(const ColorRGBA& color) {
  if (skipping()) return;
  BeforePaint();
  SetColor(color);
  cairo_fill_preserve(cr_);
}

void CairoCanvas::Stroke(const ColorRGBA& color, float width) {
  if (skipping() || !(width > 0)) return BeginPath();
  BeforePaint();  // (the width is in user space: the transform now)
  SetColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
  pathOpen_ = false;
}

void CairoCanvas::StrokePreserve(const ColorRGBA& color, float width) {
  if (skipping() || !(width > 0)) return;
  BeforePaint();
  SetColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke_preserve(cr_);
}

void CairoCanvas::FillWithPattern(cairo_pattern_t* pattern) {
  BeforePaint();  // (a pattern is placed in user space: the transform now)
  cairo_set_source(cr_, pattern);
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
  pathOpen_ = false;
}

void CairoCanvas::FillLinear(float x0, float y0, const ColorRGBA& c0, float x1, float y1, const ColorRGBA& c1) {
  if (skipping()) return BeginPath();
  cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, Clamp01(c0.r), Clamp01(c0.g), Clamp01(c0.b), Clamp01(c0.a));
  cairo_pattern_add_color_stop_rgba(p, 1, Clamp01(c1.r), Clamp01(c1.g), Clamp01(c1.b), Clamp01(c1.a));
  FillWithPattern(p);
}

void CairoCanvas::FillRadial(float cx, float cy, float r0, const ColorRGBA& c0, float r1, const ColorRGBA& c1) {
  if (skipping()) return BeginPath();
  if (r0 < 0) r0 = 0;
  if (r1 < 0) r1 = 0;
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  cairo_pattern_add_color_stop_rgba(p, 0, Clamp01(c0.r), Clamp01(c0.g), Clamp01(c0.b), Clamp01(c0.a));
  cairo_pattern_add_color_stop_rgba(p, 1, Clamp01(c1.r), Clamp01(c1.g), Clamp01(c1.b), Clamp01(c1.a));
  FillWithPattern(p);
}

// ---------------------------------------------------------------- text

namespace {
// Texts are set at this em size (in Pango's units of 1/1024) and scaled to the size asked for:
// large enough that glyph positions lose nothing to Pango's rounding.
constexpr int kTextReference = 64;
}  // namespace

void CairoCanvas::ReleaseFonts() { pango_cairo_font_map_set_default(nullptr); }

void CairoCanvas::DropTextLayouts() {
  for (std::size_t i = 0; i < kTextLayouts; ++i) {
    if (layouts_[i].layout) g_object_unref(layouts_[i].layout);
    layouts_[i] = TextLayout{};
    layoutKeys_[i] = 0;
  }
  for (PangoFontDescription*& f : fonts_) {
    if (f) pango_font_description_free(f);
    f = nullptr;
  }
  if (pango_) g_object_unref(pango_);
  pango_ = nullptr;
}

const CairoCanvas::TextLayout* CairoCanvas::Layout(std::string_view text, const TextStyle& style) {
  if (text.empty() || !(style.height > 0) || !Finite(style.height)) return nullptr;
  // How the text is set at the reference size: a width only where it breaks or cuts lines.
  const int maxLines = std::max(style.maxLines, 1);
  int width = 0;
  if ((maxLines > 1 || style.ellipsize) && style.width > 0 && Finite(style.width)) {
    const double w = static_cast<double>(style.width) / style.height * kTextReference * PANGO_SCALE;
    width = static_cast<int>(std::clamp(w, 1.0, 1e9));
  }
  const bool ellipsize = style.ellipsize && width > 0;
  std::uint64_t key = 0xcbf29ce484222325ull;
  for (std::uint64_t v : {static_cast<std::uint64_t>(style.bold), static_cast<std::uint64_t>(style.align),
                          static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(maxLines),
                          static_cast<std::uint64_t>(ellipsize)})
    key = (key ^ v) * 0x100000001B3ull;
  key = HashText(key, text) | 1;  // 0 marks a free entry
  // The player's language guides the fallback among fonts (Japanese kanji from a Japanese font,
  // not a Chinese one): a new language sets every text again.
  if (pango_ && wordsVersion_ != Words::Version()) DropTextLayouts();
  ++layoutUses_;
  std::size_t oldest = 0;
  for (std::size_t i = 0; i < kTextLayouts; ++i) {
    if (layoutKeys_[i] == key) {
      TextLayout& e = layouts_[i];
      if (e.bold == style.bold && e.align == style.align && e.width == width && e.maxLines == maxLines &&
          e.ellipsize == ellipsize && e.text == text) {
        e.used = layoutUses_;
        return &e;
      }
    }
    if (layouts_[i].used < layouts_[oldest].used) oldest = i;
  }

  if (!pango_) {
    pango_ = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // Unhinted outlines and metrics: a text measures the same at every size and transform.
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(pango_, fo);
    cairo_font_options_destroy(fo);
    pango_context_set_round_glyph_positions(pango_, FALSE);
    wordsVersion_ = Words::Version();
    const std::string language = Words::Current().empty() ? "en" : Words::Current();
    pango_context_set_language(pango_, pango_language_from_string(language.c_str()));
    for (int b = 0; b < 2; ++b) {
      fonts_[b] = pango_font_description_from_string("DejaVu Sans");
      pango_font_description_set_weight(fonts_[b], b ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
      pango_font_description_set_absolute_size(fonts_[b], kTextReference * PANGO_SCALE);
    }
  }
  // The entry used least lately makes room (a free one has never been used).
  TextLayout& e = layouts_[oldest];
  if (!e.layout) e.layout = pango_layout_new(pango_);
  PangoLayout* l = e.layout;
  pango_layout_set_font_description(l, fonts_[style.bold ? 1 : 0]);
  pango_layout_set_text(l, text.data(), static_cast<int>(std::min<std::size_t>(text.size(), 1u << 20)));
  pango_layout_set_width(l, width > 0 ? width : -1);
  pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_ellipsize(l, ellipsize ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
  // A negative height is a number of lines: the ellipsis goes at the end of the last one.
  pango_layout_set_height(l, ellipsize ? -maxLines : -1);
  pango_layout_set_alignment(l, style.align == TextAlign::Left    ? PANGO_ALIGN_LEFT
                                : style.align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                  : PANGO_ALIGN_CENTER);
  PangoRectangle logical;
  pango_layout_get_extents(l, nullptr, &logical);
  const int lines = pango_layout_get_line_count(l);
  e.extent.width = static_cast<float>(logical.width / static_cast<double>(PANGO_SCALE));
  e.extent.height = static_cast<float>(logical.height / static_cast<double>(PANGO_SCALE));
  e.extent.ascent = static_cast<float>((pango_layout_get_baseline(l) - logical.y) / static_cast<double>(PANGO_SCALE));
  e.extent.lineHeight = lines > 0 ? e.extent.height / static_cast<float>(lines) : 0;
  e.extent.lines = lines;
  e.extent.ellipsized = pango_layout_is_ellipsized(l);
  e.extent.unknownGlyphs = pango_layout_get_unknown_glyphs_count(l);
  // A line that starts where no line may break (inside a word: Pango fell back to breaking
  // between characters because the word was wider than the width).
  e.extent.brokeWord = false;
  if (lines > 1) {
    int attrCount = 0;
    const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(l, &attrCount);
    const char* bytes = pango_layout_get_text(l);
    for (int i = 1; i < lines && !e.extent.brokeWord; ++i) {
      const PangoLayoutLine* line = pango_layout_get_line_readonly(l, i);
      if (!line || line->start_index <= 0) continue;
      // The line's first character, counted in characters (the attributes are per character).
      int at = 0;
      for (int b = 0; b < line->start_index; ++b) at += (static_cast<unsigned char>(bytes[b]) & 0xC0u) != 0x80u;
      if (at < attrCount && !attrs[at].is_line_break) e.extent.brokeWord = true;
    }
  }
  e.left = static_cast<float>(logical.x / static_cast<double>(PANGO_SCALE));
  e.text.assign(text.data(), text.size());
  e.bold = style.bold;
  e.align = style.align;
  e.width = width;
  e.maxLines = maxLines;
  e.ellipsize = ellipsize;
  e.used = layoutUses_;
  layoutKeys_[oldest] = key;
  return &e;
}

TextExtent CairoCanvas::MeasureText(std::string_view text, const TextStyle& style) {
  const TextLayout* l = Layout(text, style);
  if (!l) return {};
  const float s = style.height / kTextReference;
  TextExtent x = l->extent;
  x.width *= s;
  x.height *= s;
  x.ascent *= s;
  x.lineHeight *= s;
  return x;
}

void CairoCanvas::DrawText(std::string_view text, float x, float y, const TextStyle& style, const ColorRGBA& color) {
  if (skipping()) return;
  const TextLayout* l = Layout(text, style);
  if (!l) return;
  const double s = style.height / static_cast<double>(kTextReference);
  double left = x;
  if (style.align == TextAlign::Center) left = x - l->extent.width * s * 0.5;
  if (style.align == TextAlign::Right) left = x - l->extent.width * s;
  BeforePaint();
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_translate(cr_, left, y);
  cairo_scale(cr_, s, -s);  // Pango sets lines y down; the world is y up
  // The layout's origin is its top-left corner: the block's left edge and first baseline go on
  // the point.
  cairo_move_to(cr_, -l->left, -l->extent.ascent);
  SetColor(color);
  pango_cairo_show_layout(cr_, l->layout);
  cairo_new_path(cr_);
  cairo_restore(cr_);
  pathOpen_ = false;
}

// ---------------------------------------------------------------- pictures

std::size_t CairoCanvas::Hash(const PictureKey& k) {
  std::uint64_t h = k.key * 0x9E3779B97F4A7C15ull;
  for (int v : {k.angle, k.sx, k.sy, k.mode}) h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

CairoCanvas::PictureEntry* CairoCanvas::FindPicture(const PictureKey& key) {
  if (pictureCount_ == 0) return nullptr;
  const std::size_t mask = pictures_.size() - 1;
  for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
    PictureSlot& slot = pictures_[i];
    if (!slot.entry.surface) return nullptr;
    if (slot.key == key) return &slot.entry;
  }
}

CairoCanvas::PictureEntry* CairoCanvas::AddPicture(const PictureKey& key, const PictureEntry& entry) {
  if ((pictureCount_ + 1) * 2 > pictures_.size()) {
    std::vector<PictureSlot> old;
    old.swap(pictures_);
    pictures_.assign(std::max<std::size_t>(64, old.size() * 2), PictureSlot{});
    pictureCount_ = 0;
    for (const PictureSlot& slot : old)
      if (slot.entry.surface) AddPicture(slot.key, slot.entry);
  }
  const std::size_t mask = pictures_.size() - 1;
  std::size_t i = Hash(key) & mask;
  while (pictures_[i].entry.surface) i = (i + 1) & mask;  // the key is not in the table
  pictures_[i] = PictureSlot{key, entry};
  ++pictureCount_;
  return &pictures_[i].entry;
}

void CairoCanvas::DropPictures(std::uint64_t unusedFor) {
  const auto drops = [&](const PictureSlot& slot) {
    return slot.entry.surface && (unusedFor == 0 || frame_ - slot.entry.lastUsed > unusedFor);
  };
  if (std::none_of(pictures_.begin(), pictures_.end(), drops)) return;
  keptPictures_.clear();
  for (PictureSlot& slot : pictures_) {
    if (!slot.entry.surface) continue;
    if (drops(slot)) {
      pictureBytes_ -= slot.entry.bytes;
      DestroyPicture(slot.entry);
    } else {
      keptPictures_.push_back(slot);
    }
    slot = PictureSlot{};
  }
  pictureCount_ = 0;
  for (const PictureSlot& slot : keptPictures_) AddPicture(slot.key, slot.entry);
}

void CairoCanvas::DestroyPicture(PictureEntry& entry) {
  if (entry.image) pixman_image_unref(entry.image);
  cairo_surface_destroy(entry.surface);
  entry = PictureEntry{};
}

void CairoCanvas::picturesEnabled(bool on) {
  picturesOn_ = on;
  if (!on) DropPictures(0);
}

bool CairoCanvas::DrawPicture(const Picture& pic, const std::function<void(Canvas&)>& record) {
  if (recording_) return false;  // a picture inside a picture is drawn into it from paths
  if (CompositePicture(pic, record)) return true;
  direct_ = true;
  return false;
}

bool CairoCanvas::TakeDirectDrawing() {
  const bool was = direct_;
  direct_ = false;
  return was;
}

bool CairoCanvas::CompositePicture(const Picture& pic, const std::function<void(Canvas&)>& record) {
  if (!picturesOn_ || !cr_) return false;
  if (skipping()) return true;
  if (!(pic.bounds.width > 0) || !(pic.bounds.height > 0)) return true;

  const Affine& m = m_;
  const PicturePose pose = poser_.Pose({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, pic.symmetry, PictureRadius(pic.bounds));
  if (pose.kind == PicturePose::Kind::Nothing) return true;
  if (pose.kind == PicturePose::Kind::Paths) return false;

  const bool coverage = pic.mode == PictureMode::Coverage;
  // sx is positive by construction; a mirror shows as a negative sy.
  PictureKey key{pic.key, pose.bucket, pose.stepX, pose.stepY * 2 + (pose.mirrored ? 1 : 0), coverage ? 1 : 0};

  PictureEntry* found = FindPicture(key);
  if (!found && recordedThisFrame_ >= recordsPerFrame_) {
    // Over this frame's recording budget: a neighbouring angle stands in for now.
    for (int d = 1; d <= kStandInReach && !found; ++d)
      for (int sign : {1, -1}) {
        PictureKey near = key;
        near.angle = ((pose.bucket + sign * d) % pose.buckets + pose.buckets) % pose.buckets;
        found = FindPicture(near);
        if (found) break;
      }
    // Either way the picture is not the one a later frame will show.
    standIn_ = true;
    if (!found) return false;
  }
  if (!found) {
    PictureEntry entry;
    if (!RecordPicture(pic.bounds, pose, coverage ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, record, entry)) return false;
    entry.lastUsed = frame_;
    ++recordedThisFrame_;
    pictureBytes_ += entry.bytes;
    found = AddPicture(key, entry);
    if (pictureBytes_ > kPictureBudget) {
      DropPictures(1);  // keep only what this and the last frame used
      found = FindPicture(key);
    }
  }
  found->lastUsed = frame_;

  // Unrotated, at a whole pixel: the fast blit.
  const double x = pose.pixelX - found->ox, y = pose.pixelY - found->oy;
  if (x == std::floor(x) && y == std::floor(y) && std::fabs(x) < 1e9 && std::fabs(y) < 1e9 &&
      CompositeDirect(*found, static_cast<int>(x), static_cast<int>(y), pic))
    return true;
  BeforePaint();
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  if (pic.mode == PictureMode::Paint) {
    cairo_set_source_surface(cr_, found->surface, x, y);
    cairo_paint_with_alpha(cr_, Clamp01(pic.color.a));
  } else {
    SetColor(pic.color);
    cairo_mask_surface(cr_, found->surface, x, y);
  }
  cairo_restore(cr_);
  return true;
}

namespace {
// A colour channel as Cairo keeps it: 16 bits, the nearest to the value (pixman takes the top 8).
std::uint16_t Short(double v) { return static_cast<std::uint16_t>(v * 65535.0 + 0.5); }
// Cairo's thresholds for an alpha it treats as opaque.
bool AlphaIsOpaque(double a) { return a >= static_cast<double>(0xff00) / static_cast<double>(0xffff); }
}  // namespace

pixman_image_t* CairoCanvas::SolidImage(double r, double g, double b, double a) {
  // Premultiplied, in Cairo's 16-bit steps: the colour pixman is given through Cairo.
  const pixman_color_t c{Short(r * a), Short(g * a), Short(b * a), Short(a)};
  const std::uint64_t key = (static_cast<std::uint64_t>(c.red) << 48 | static_cast<std::uint64_t>(c.green) << 32 |
                             static_cast<std::uint64_t>(c.blue) << 16 | c.alpha) ^
                            0x8000000000000000ull;  // never 0
  ++solidUses_;
  std::size_t oldest = 0;
  for (std::size_t i = 0; i < kSolids; ++i) {
    if (solids_[i].key == key && solids_[i].image) {
      solids_[i].used = solidUses_;
      return solids_[i].image;
    }
    if (solids_[i].used < solids_[oldest].used) oldest = i;
  }
  pixman_image_t* image = pixman_image_create_solid_fill(&c);
  if (!image) return nullptr;
  SolidEntry& e = solids_[oldest];
  if (e.image) pixman_image_unref(e.image);
  e = SolidEntry{key, image, solidUses_};
  return image;
}

bool CairoCanvas::CompositeDirect(const PictureEntry& entry, int x, int y, const Picture& pic) {
  if (!directOn_ || !target_ || !clipKnown_ || !entry.image) return false;
  const int w = pixman_image_get_width(entry.image), h = pixman_image_get_height(entry.image);
  const PixelRect r = PixelRect{x, y, x + w, y + h}.Intersection(clip_);
  const double a = Clamp01(pic.color.a);
  // Nothing to paint: Cairo paints nothing at alpha 0, and a clear source over a mask is clear.
  if (r.empty() || a <= 0.0) return true;
  pixman_image_t* mask = nullptr;
  pixman_image_t* source = entry.image;
  if (pic.mode == PictureMode::Paint) {
    if (!AlphaIsOpaque(a) && !(mask = SolidImage(0, 0, 0, a))) return false;
  } else {
    mask = entry.image;
    if (!(source = SolidImage(Clamp01(pic.color.r), Clamp01(pic.color.g), Clamp01(pic.color.b), a))) return false;
  }
  BeforePixels();
  // Source and mask share the picture's coordinates (a solid one has none).
  const int px = r.x0 - x, py = r.y0 - y;
  pixman_image_composite32(PIXMAN_OP_OVER, source, mask, target_, pic.mode == PictureMode::Paint ? px : 0,
                           pic.mode == PictureMode::Paint ? py : 0, px, py, r.x0, r.y0, r.width(), r.height());
  pixelsWritten_ = true;
  ++directCount_;
  return true;
}

bool CairoCanvas::RecordPicture(const Rect& b, const PicturePose& pose, cairo_format_t format,
                                const std::function<void(Canvas&)>& record, PictureEntry& out) {
  const PictureExtent extent = poser_.Extent(b, pose);
  if (!extent.fits) return false;
  const int w = extent.width, h = extent.height;
  cairo_surface_t* surface = cairo_image_surface_create(format, w, h);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return false;
  }
  cairo_t* pcr = cairo_create(surface);
  double l[4];
  pose.RecordingLinear(l);
  cairo_matrix_t pm;
  cairo_matrix_init(&pm, l[0], l[1], l[2], l[3], extent.originX, extent.originY);
  cairo_set_matrix(pcr, &pm);
  cairo_set_antialias(pcr, cairo_get_antialias(cr_));
  cairo_set_line_join(pcr, cairo_get_line_join(cr_));
  cairo_set_line_cap(pcr, cairo_get_line_cap(cr_));

  // The recording draws through this canvas, pointed at the picture for the while.
  struct Restore {
    CairoCanvas& cv;
    cairo_t* cr;
    int depth, degenerate;
    Affine m;
    std::vector<Affine> stack;
    std::vector<PixelRect> clipRects;
    PixelRect clip;
    bool clipKnown, clipSynced, matrixSynced, pathOpen;
    ~Restore() {
      cairo_destroy(cv.cr_);
      cv.cr_ = cr;
      cv.depth_ = depth;
      cv.degenerateDepth_ = degenerate;
      cv.m_ = m;
      cv.stack_.swap(stack);
      cv.clipRects_.swap(clipRects);
      cv.clip_ = clip;
      cv.clipKnown_ = clipKnown;
      cv.clipSynced_ = clipSynced;
      cv.matrixSynced_ = matrixSynced;
      cv.pathOpen_ = pathOpen;
      cv.recording_ = false;
    }
  };
  {
    Restore restore{*this, cr_, depth_, degenerateDepth_, m_, {}, {}, clip_, clipKnown_, clipSynced_, matrixSynced_, pathOpen_};
    restore.stack.swap(stack_);
    restore.clipRects.swap(clipRects_);
    cr_ = pcr;
    depth_ = 0;
    degenerateDepth_ = -1;
    // The picture's own context: its transform set, no clip, no path.
    m_ = {pm.xx, pm.yx, pm.xy, pm.yy, pm.x0, pm.y0};
    matrixSynced_ = true;
    clipSynced_ = true;
    clip_ = {0, 0, w, h};
    clipKnown_ = true;
    pathOpen_ = false;
    recording_ = true;
    try {
      record(*this);
    } catch (...) {
      cairo_surface_destroy(surface);
      throw;
    }
  }
  cairo_surface_flush(surface);
  out.surface = surface;
  out.image = pixman_image_create_bits(format == CAIRO_FORMAT_A8 ? PIXMAN_a8 : PIXMAN_a8r8g8b8, w, h,
                                       reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(surface)),
                                       cairo_image_surface_get_stride(surface));
  out.ox = extent.originX;
  out.oy = extent.originY;
  out.bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * static_cast<std::size_t>(h);
  return true;
}

}  // namespace Engine
