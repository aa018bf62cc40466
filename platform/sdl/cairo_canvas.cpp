#include "platform/sdl/cairo_canvas.h"

#include <cmath>

namespace Engine {

namespace {
constexpr double kDegToRad = 3.14159265358979323846 / 180.0;
bool Finite(float v) { return std::isfinite(v); }
double Clamp01(float v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : static_cast<double>(v)); }
}  // namespace

CairoCanvas::~CairoCanvas() { Release(); }

void CairoCanvas::Release() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  if (regular_) cairo_font_face_destroy(regular_);
  if (bold_) cairo_font_face_destroy(bold_);
  cr_ = nullptr;
  surface_ = nullptr;
  regular_ = nullptr;
  bold_ = nullptr;
  width_ = height_ = 0;
  depth_ = 0;
  degenerateDepth_ = -1;
}

bool CairoCanvas::Resize(int width, int height) {
  if (surface_ && width == width_ && height == height_) return cr_ != nullptr;
  Release();
  if (width <= 0 || height <= 0) return false;
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    Release();
    return false;
  }
  width_ = width;
  height_ = height;
  regular_ = cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  bold_ = cairo_toy_font_face_create("DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  MakeContext();
  return cr_ != nullptr;
}

void CairoCanvas::MakeContext() {
  if (cr_) cairo_destroy(cr_);
  cr_ = cairo_create(surface_);
  if (cairo_status(cr_) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr_);
    cr_ = nullptr;
    return;
  }
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_GOOD);
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
  cairo_font_options_t* fo = cairo_font_options_create();
  cairo_font_options_set_antialias(fo, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr_, fo);
  cairo_font_options_destroy(fo);
  depth_ = 0;
  degenerateDepth_ = -1;
}

Rendering::PixelBuffer CairoCanvas::pixels() {
  if (!surface_) return {};
  cairo_surface_flush(surface_);
  return {cairo_image_surface_get_data(surface_), width_, height_, cairo_image_surface_get_stride(surface_)};
}

bool CairoCanvas::WritePng(const std::string& path, std::string* error) {
  if (!surface_) {
    if (error) *error = "nothing was drawn";
    return false;
  }
  cairo_surface_flush(surface_);
  cairo_status_t st = cairo_surface_write_to_png(surface_, path.c_str());
  if (st != CAIRO_STATUS_SUCCESS) {
    if (error) *error = cairo_status_to_string(st);
    return false;
  }
  return true;
}

void CairoCanvas::SetView(float centerX, float centerY, float halfHeight) {
  if (!surface_) return;
  // A context left in an error state (or with saves never restored) starts the frame afresh.
  if (!cr_ || cairo_status(cr_) != CAIRO_STATUS_SUCCESS) MakeContext();
  if (!cr_) return;
  while (depth_ > 0) {
    cairo_restore(cr_);
    --depth_;
  }
  degenerateDepth_ = -1;
  cairo_new_path(cr_);
  cairo_identity_matrix(cr_);
  if (!(halfHeight > 0) || !Finite(halfHeight) || !Finite(centerX) || !Finite(centerY)) {
    degenerateDepth_ = 0;
    return;
  }
  const double ppu = height_ / (2.0 * halfHeight);
  cairo_matrix_t m;
  cairo_matrix_init(&m, ppu, 0, 0, -ppu, width_ * 0.5 - centerX * ppu, height_ * 0.5 + centerY * ppu);
  cairo_set_matrix(cr_, &m);
}

void CairoCanvas::Clear(const ColorRGBA& color) {
  if (!cr_) return;
  cairo_save(cr_);
  cairo_set_operator(cr_, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr_, Clamp01(color.r), Clamp01(color.g), Clamp01(color.b), Clamp01(color.a));
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void CairoCanvas::MarkDegenerate() {
  if (degenerateDepth_ < 0) degenerateDepth_ = depth_;
}

void CairoCanvas::Save() {
  if (!cr_) return;
  cairo_save(cr_);
  ++depth_;
}

void CairoCanvas::Restore() {
  if (!cr_ || depth_ == 0) return;  // an unbalanced restore would break the context for good
  cairo_restore(cr_);
  --depth_;
  if (degenerateDepth_ > depth_) degenerateDepth_ = -1;
}

void CairoCanvas::Translate(float x, float y) {
  if (skipping()) return;
  if (!Finite(x) || !Finite(y)) return MarkDegenerate();
  cairo_translate(cr_, x, y);
}

void CairoCanvas::Rotate(float degrees) {
  if (skipping()) return;
  if (!Finite(degrees)) return MarkDegenerate();
  cairo_rotate(cr_, degrees * kDegToRad);
}

void CairoCanvas::Scale(float sx, float sy) {
  if (skipping()) return;
  if (!Finite(sx) || !Finite(sy) || std::fabs(sx) < 1e-6f || std::fabs(sy) < 1e-6f) return MarkDegenerate();
  cairo_scale(cr_, sx, sy);
}

void CairoCanvas::BeginPath() {
  if (cr_) cairo_new_path(cr_);
}

void CairoCanvas::MoveTo(float x, float y) {
  if (!skipping()) cairo_move_to(cr_, x, y);
}

void CairoCanvas::LineTo(float x, float y) {
  if (!skipping()) cairo_line_to(cr_, x, y);
}

void CairoCanvas::Arc(float cx, float cy, float r, float startDeg, float endDeg) {
  if (skipping() || !(r > 0)) return;
  cairo_arc(cr_, cx, cy, r, startDeg * kDegToRad, endDeg * kDegToRad);
}

void CairoCanvas::ClosePath() {
  if (!skipping()) cairo_close_path(cr_);
}

void CairoCanvas::SetColor(const ColorRGBA& c) {
  cairo_set_source_rgba(cr_, Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), Clamp01(c.a));
}

void CairoCanvas::Fill(const ColorRGBA& color) {
  if (skipping()) return BeginPath();
  SetColor(color);
  cairo_fill(cr_);
}

void CairoCanvas::FillPreserve(const ColorRGBA& color) {
  if (skipping()) return;
  SetColor(color);
  cairo_fill_preserve(cr_);
}

void CairoCanvas::Stroke(const ColorRGBA& color, float width) {
  if (skipping() || !(width > 0)) return BeginPath();
  SetColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke(cr_);
}

void CairoCanvas::StrokePreserve(const ColorRGBA& color, float width) {
  if (skipping() || !(width > 0)) return;
  SetColor(color);
  cairo_set_line_width(cr_, width);
  cairo_stroke_preserve(cr_);
}

void CairoCanvas::FillWithPattern(cairo_pattern_t* pattern) {
  cairo_set_source(cr_, pattern);
  cairo_fill(cr_);
  cairo_pattern_destroy(pattern);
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

bool CairoCanvas::SelectFont(std::string_view text, float height, bool bold) {
  if (skipping() || text.empty() || !(height > 0) || !Finite(height)) return false;
  textScratch_.assign(text.data(), text.size());
  cairo_set_font_face(cr_, bold ? bold_ : regular_);
  cairo_set_font_size(cr_, height);
  return true;
}

float CairoCanvas::TextWidth(std::string_view text, float height, bool bold) {
  if (!SelectFont(text, height, bold)) return 0;
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, textScratch_.c_str(), &ext);
  return static_cast<float>(ext.x_advance);
}

void CairoCanvas::Text(std::string_view text, float x, float y, float height, const ColorRGBA& color,
                       TextAlign align, bool bold) {
  if (!SelectFont(text, height, bold)) return;
  cairo_text_extents_t ext;
  cairo_text_extents(cr_, textScratch_.c_str(), &ext);
  double left = x;
  if (align == TextAlign::Center) left = x - ext.x_advance * 0.5;
  if (align == TextAlign::Right) left = x - ext.x_advance;
  cairo_save(cr_);
  cairo_new_path(cr_);
  cairo_translate(cr_, left, y);
  cairo_scale(cr_, 1, -1);  // glyphs are drawn y down; the world is y up
  cairo_move_to(cr_, 0, 0);
  SetColor(color);
  cairo_show_text(cr_, textScratch_.c_str());
  cairo_new_path(cr_);
  cairo_restore(cr_);
}

}  // namespace Engine
