#include "platform/sdl/cairo_canvas.h"

#include <cairo-svg.h>

#include <cmath>
#include <cstring>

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
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
  if (regular_) cairo_font_face_destroy(regular_);
  if (bold_) cairo_font_face_destroy(bold_);
  cr_ = nullptr;
  surface_ = nullptr;
  regular_ = nullptr;
  bold_ = nullptr;
  width_ = height_ = 0;
  attached_ = false;
  depth_ = 0;
  degenerateDepth_ = -1;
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
  cairo_set_line_join(cr_, CAIRO_LINE_JOIN_MITER);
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
  if (!surface_ || cairo_surface_get_type(surface_) != CAIRO_SURFACE_TYPE_IMAGE) return {};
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
  cairo_reset_clip(cr_);
  cairo_new_path(cr_);
  cairo_identity_matrix(cr_);
  ++frame_;
  recordedThisFrame_ = 0;
  if (frame_ % 60 == 0) DropPictures(kPictureLifetime);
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

void CairoCanvas::SetClip(std::span<const PixelRect> rects) {
  if (!cr_) return;
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  cairo_identity_matrix(cr_);
  cairo_reset_clip(cr_);
  cairo_new_path(cr_);
  for (const PixelRect& r : rects)
    if (!r.empty()) cairo_rectangle(cr_, r.x0, r.y0, r.width(), r.height());
  cairo_clip(cr_);  // whole-pixel rectangles: a region clip, exact at its edges
  cairo_set_matrix(cr_, &m);
}

void CairoCanvas::ResetClip() {
  if (cr_) cairo_reset_clip(cr_);
}

bool CairoCanvas::CopyPixelsFrom(Canvas& source, const PixelRect& rect) {
  auto* from = dynamic_cast<CairoCanvas*>(&source);
  if (!from || from == this || !surface_ || !from->surface_ || from->width_ != width_ || from->height_ != height_)
    return false;
  const PixelRect r = rect.Intersection({0, 0, width_, height_});
  if (r.empty()) return true;
  cairo_surface_flush(from->surface_);
  cairo_surface_flush(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  const unsigned char* src = cairo_image_surface_get_data(from->surface_);
  unsigned char* dst = cairo_image_surface_get_data(surface_);
  for (int y = r.y0; y < r.y1; ++y)
    std::memcpy(dst + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.x0) * 4,
                src + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(r.x0) * 4,
                static_cast<std::size_t>(r.width()) * 4);
  cairo_surface_mark_dirty_rectangle(surface_, r.x0, r.y0, r.width(), r.height());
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

// ---------------------------------------------------------------- pictures

std::size_t CairoCanvas::PictureKeyHash::operator()(const PictureKey& k) const noexcept {
  std::uint64_t h = k.key * 0x9E3779B97F4A7C15ull;
  for (int v : {k.angle, k.sx, k.sy, k.mode}) h = (h ^ static_cast<std::uint32_t>(v)) * 0x100000001B3ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}

void CairoCanvas::DropPictures(std::uint64_t unusedFor) {
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (unusedFor == 0 || frame_ - it->second.lastUsed > unusedFor) {
      cairo_surface_destroy(it->second.surface);
      pictureBytes_ -= it->second.bytes;
      it = pictures_.erase(it);
    } else {
      ++it;
    }
  }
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

  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  const PicturePose pose = poser_.Pose({m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}, pic.symmetry);
  if (pose.kind == PicturePose::Kind::Nothing) return true;
  if (pose.kind == PicturePose::Kind::Paths) return false;

  const bool coverage = pic.mode == PictureMode::Coverage;
  // sx is positive by construction; a mirror shows as a negative sy.
  PictureKey key{pic.key, pose.bucket, pose.stepX, pose.stepY * 2 + (pose.mirrored ? 1 : 0), coverage ? 1 : 0};

  auto it = pictures_.find(key);
  if (it == pictures_.end() && recordedThisFrame_ >= recordsPerFrame_) {
    // Over this frame's recording budget: a neighbouring angle stands in for now.
    for (int d = 1; d <= kStandInReach && it == pictures_.end(); ++d)
      for (int sign : {1, -1}) {
        PictureKey near = key;
        near.angle = ((pose.bucket + sign * d) % pose.buckets + pose.buckets) % pose.buckets;
        it = pictures_.find(near);
        if (it != pictures_.end()) break;
      }
    // Either way the picture is not the one a later frame will show.
    standIn_ = true;
    if (it == pictures_.end()) return false;
  }
  if (it == pictures_.end()) {
    PictureEntry entry;
    if (!RecordPicture(pic.bounds, pose, coverage ? CAIRO_FORMAT_A8 : CAIRO_FORMAT_ARGB32, record, entry)) return false;
    entry.lastUsed = frame_;
    ++recordedThisFrame_;
    pictureBytes_ += entry.bytes;
    it = pictures_.emplace(key, entry).first;
    if (pictureBytes_ > kPictureBudget) {
      DropPictures(1);  // keep only what this and the last frame used
      it = pictures_.find(key);
    }
  }
  it->second.lastUsed = frame_;

  // Unrotated, at a whole pixel: the fast blit.
  const double x = pose.pixelX - it->second.ox, y = pose.pixelY - it->second.oy;
  cairo_save(cr_);
  cairo_identity_matrix(cr_);
  if (pic.mode == PictureMode::Paint) {
    cairo_set_source_surface(cr_, it->second.surface, x, y);
    cairo_paint_with_alpha(cr_, Clamp01(pic.color.a));
  } else {
    SetColor(pic.color);
    cairo_mask_surface(cr_, it->second.surface, x, y);
  }
  cairo_restore(cr_);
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
    ~Restore() {
      cairo_destroy(cv.cr_);
      cv.cr_ = cr;
      cv.depth_ = depth;
      cv.degenerateDepth_ = degenerate;
      cv.recording_ = false;
    }
  };
  {
    Restore restore{*this, cr_, depth_, degenerateDepth_};
    cr_ = pcr;
    depth_ = 0;
    degenerateDepth_ = -1;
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
  out.ox = extent.originX;
  out.oy = extent.originY;
  out.bytes = static_cast<std::size_t>(cairo_image_surface_get_stride(surface)) * static_cast<std::size_t>(h);
  return true;
}

}  // namespace Engine
