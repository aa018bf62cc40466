// SPDX-License-Identifier: MIT
// The offscreen render target behind platform/rendering.h.
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "platform/camera.h"
#include "platform/draw.h"
#include "platform/frame.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/sdl/cairo_canvas.h"

namespace Engine::Rendering {

namespace {

struct Target {
  CairoCanvas canvas;
  CairoCanvas still;  // the still layer under what changes (SceneRedraw)
  SceneRedraw redraw;
  int hookId = -1;
  bool drawn = false;  // the surface holds a picture
  Presenter presenter;
  unsigned presenterGeneration = 0;  // bumped by SetPresenter
  // What changed since the presenter last ran (also drawing done outside the draw phase).
  DirtyRegion unpresented;
  std::int64_t drawnPictures = 0;
  std::vector<std::string> pending;
  std::vector<std::string> saving;  // the requests being saved now (swapped with pending)
  int failedRequests = 0;           // requested screenshots that could not be saved
  // Pixels lent by the presenter (UsePixels), and whether the canvas draws into them now.
  std::uint8_t* lent = nullptr;
  int lentWidth = 0, lentHeight = 0, lentStride = 0;
  bool onLent = false;
};

Target& T() {
  static Target t;
  return t;
}

bool EnvFullRedraw() {
  const char* v = std::getenv("COGSONG_FULL_REDRAW");
  return v && std::strcmp(v, "1") == 0;
}

// Makes the canvas w x h pixels: the lent ones when they are that size, else its own.
bool Prepare(Target& t, int w, int h) {
  if (t.lent && t.lentWidth == w && t.lentHeight == h) {
    if (t.onLent && t.canvas.ready()) return true;
    t.drawn = false;  // other memory: no picture in it yet
    t.onLent = t.canvas.DrawInto(t.lent, w, h, t.lentStride);
    if (t.onLent) return true;
  }
  if (t.onLent) {
    t.canvas.Release();
    t.onLent = false;
    t.drawn = false;
  }
  return t.canvas.Resize(w, h);
}

// Draws what changed into the surface; false when the screen has no pixels.
bool Draw() {
  Target& t = T();
  const int w = Screen::width(), h = Screen::height();
  const bool sameSize = t.canvas.ready() && t.canvas.width() == w && t.canvas.height() == h;
  if (!Prepare(t, w, h)) {
    t.drawn = false;
    return false;
  }
  const bool layered = t.still.Resize(w, h);
  if (!sameSize || !t.drawn) {
    t.redraw.Invalidate();  // a new surface holds no picture yet
    t.unpresented.Reset(w, h);
    t.unpresented.AddAll();
  }
  const DirtyRegion& region = t.redraw.Draw(t.canvas, w, h, layered ? &t.still : nullptr);
  for (const PixelRect& r : region.rects()) t.unpresented.Add(r);
  if (!region.empty()) ++t.drawnPictures;
  t.drawn = true;
  return true;
}

bool Save(const std::string& path) {
  std::string why;
  if (!T().drawn) {
    why = "the screen has no pixels";
  } else if (T().canvas.WritePng(path, &why)) {
    return true;
  }
  Log::Error("Could not save screenshot " + path + ": " + why);
  return false;
}

void OnDrawPhase() {
  Target& t = T();
  if (!t.presenter && t.pending.empty()) return;
  Draw();
  t.saving.swap(t.pending);
  for (const std::string& path : t.saving)
    if (!Save(path)) ++t.failedRequests;
  t.saving.clear();
  if (t.presenter && t.drawn && !t.unpresented.empty()) {
    // Moved out while it runs, so that a presenter may replace or detach itself.
    auto fn = std::move(t.presenter);
    const unsigned gen = t.presenterGeneration;
    fn(t.canvas.pixels(), t.unpresented.rects());
    t.unpresented.Reset(t.canvas.width(), t.canvas.height());
    if (t.presenterGeneration == gen) t.presenter = std::move(fn);
  }
}

// Pango, Cairo and fontconfig keep font caches for the life of the process; freeing them at
// exit keeps leak checkers quiet about them. Only a build with a leak checker frees them: Cairo's
// reset stops the program (an assertion of the library) when a font is still held somewhere
// (seen now and then at the end of a headless screenshot run while fontconfig's cache was being
// made for a fresh HOME), and at exit the system takes it all back anyway.
#if defined(__SANITIZE_ADDRESS__)
#define COGSONG_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COGSONG_LEAK_CHECKED 1
#endif
#endif
void ReleaseAtExit() {
  T().canvas.Release();
  T().still.Release();
#ifdef COGSONG_LEAK_CHECKED
  CairoCanvas::ReleaseFonts();
  cairo_debug_reset_static_data();
  FcFini();
#endif
}

}  // namespace

void Install() {
  Target& t = T();
  static const bool atExit = (std::atexit(ReleaseAtExit), true);
  (void)atExit;
  if (t.hookId >= 0 && Frame::HasHook(t.hookId)) return;  // (Frame::ClearHooks removes it)
  if (EnvFullRedraw()) t.redraw.alwaysWhole(true);
  t.hookId = Frame::AddHook(FramePhase::Draw, [](float) { OnDrawPhase(); });
}

void Uninstall() {
  Target& t = T();
  if (t.hookId >= 0 && Frame::HasHook(t.hookId)) Frame::RemoveHook(t.hookId);
  t.hookId = -1;
  t.presenter = nullptr;
  t.canvas.picturesEnabled(true);
  t.pending.clear();
  t.pending.shrink_to_fit();
  t.failedRequests = 0;
  t.canvas.Release();
  t.still.Release();
  t.lent = nullptr;
  t.onLent = false;
  t.redraw.Invalidate();
  t.redraw.alwaysWhole(false);
  t.drawn = false;
}

bool installed() { return T().hookId >= 0 && Frame::HasHook(T().hookId); }

void SetPresenter(Presenter fn) {
  Install();
  Target& t = T();
  t.presenter = std::move(fn);
  ++t.presenterGeneration;
  // A new presenter starts with the whole picture.
  t.unpresented.Reset(t.canvas.width(), t.canvas.height());
  t.unpresented.AddAll();
}

bool hasPresenter() { return static_cast<bool>(T().presenter); }

void UsePixels(std::uint8_t* pixels, int width, int height, int stride) {
  Target& t = T();
  if (pixels == t.lent && width == t.lentWidth && height == t.lentHeight && stride == t.lentStride) return;
  if (t.onLent) {
    // The canvas may point into memory about to go: off it now, pictures kept.
    t.canvas.DrawInto(nullptr, 0, 0, 0);
    t.onLent = false;
    t.drawn = false;
  }
  t.lent = pixels;
  t.lentWidth = pixels ? width : 0;
  t.lentHeight = pixels ? height : 0;
  t.lentStride = pixels ? stride : 0;
}

void RequestScreenshot(const std::string& path) {
  Install();
  T().pending.push_back(path);
  if (!Frame::drawEnabled()) Frame::drawEnabled(true);
}

int pendingScreenshots() { return static_cast<int>(T().pending.size()); }

int failedScreenshots() { return T().failedRequests; }

PixelBuffer RenderFrameToPixels() {
  Install();
  if (!Draw()) return {};
  return T().canvas.pixels();
}

bool SaveScreenshotNow(const std::string& path) {
  Install();
  // Drawn whole (a run's last picture, usually its only one): nothing to compare it with.
  Target& t = T();
  const int w = Screen::width(), h = Screen::height();
  if (Prepare(t, w, h)) {
    DrawScene(t.canvas, w, h);
    t.redraw.Invalidate();
    t.unpresented.Reset(w, h);
    t.unpresented.AddAll();
    ++t.drawnPictures;
    t.drawn = true;
  } else {
    t.drawn = false;
  }
  return Save(path);
}

PixelBuffer LastFramePixels() {
  if (!T().drawn) return {};
  return T().canvas.pixels();
}

std::span<const PixelRect> LastChanged() { return T().redraw.lastRegion().rects(); }
std::int64_t drawnPictures() { return T().drawnPictures; }

void alwaysRedrawWhole(bool on) { T().redraw.alwaysWhole(on); }
bool alwaysRedrawWhole() { return T().redraw.alwaysWhole(); }

void pictureCache(bool on) {
  if (on != T().canvas.picturesEnabled()) T().redraw.Invalidate();  // pictures and paths differ at edges
  T().canvas.picturesEnabled(on);
  T().still.picturesEnabled(on);
}
bool pictureCache() { return T().canvas.picturesEnabled(); }
std::size_t pictureCacheBytes() { return T().canvas.pictureBytes() + T().still.pictureBytes(); }

ColorRGBA PixelColor(const PixelBuffer& pixels, int x, int y) {
  if (pixels.empty() || x < 0 || y < 0 || x >= pixels.width || y >= pixels.height) return {0, 0, 0, 0};
  std::uint32_t v;
  std::memcpy(&v, pixels.data + static_cast<std::size_t>(y) * pixels.stride + static_cast<std::size_t>(x) * 4, 4);
  const float a = static_cast<float>((v >> 24) & 0xFF) / 255.0f;
  if (a <= 0) return {0, 0, 0, 0};
  auto ch = [&](int shift) {
    float c = static_cast<float>((v >> shift) & 0xFF) / 255.0f / a;
    return c > 1 ? 1.0f : c;
  };
  return {ch(16), ch(8), ch(0), a};
}

bool LoadPng(const std::string& path, Image& out) {
  out = Image{};
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return false;
  }
  cairo_surface_flush(s);
  const cairo_format_t fmt = cairo_image_surface_get_format(s);
  const int w = cairo_image_surface_get_width(s);
  const int h = cairo_image_surface_get_height(s);
  const int stride = cairo_image_surface_get_stride(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  if ((fmt != CAIRO_FORMAT_ARGB32 && fmt != CAIRO_FORMAT_RGB24) || !data) {
    cairo_surface_destroy(s);
    return false;
  }
  out.width = w;
  out.height = h;
  out.argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y) {
    std::memcpy(&out.argb[static_cast<std::size_t>(y) * w], data + static_cast<std::size_t>(y) * stride,
                static_cast<std::size_t>(w) * 4);
    if (fmt == CAIRO_FORMAT_RGB24)  // the top byte of an RGB24 pixel is unused
      for (int x = 0; x < w; ++x) out.argb[static_cast<std::size_t>(y) * w + x] |= 0xFF000000u;
  }
  cairo_surface_destroy(s);
  return true;
}

}  // namespace Engine::Rendering
