// SPDX-License-Identifier: MIT
// The render target: where the scene is drawn (an offscreen ARGB32 image the size of the
// screen), how a window gets the pictures, and screenshots.
//
// Install() creates the target and adds a draw-phase frame hook. Each frame the hook draws the
// scene only when somebody wants the picture: a presenter is attached (a window), or a
// screenshot was requested. Otherwise drawing is skipped, so headless runs stay fast.
//
// Drawing is incremental (Engine::SceneRedraw, platform/draw.h): only the region where
// something changed since the last picture is painted again, and a frame in which nothing
// changed paints nothing. The picture is the same, pixel for pixel, as a whole repaint; the
// switch alwaysRedrawWhole (or COGSONG_FULL_REDRAW=1 in the environment) repaints everything
// every time, to compare.
//
// Pixel format of every PixelBuffer: 32 bits per pixel, native-endian 0xAARRGGBB words with
// premultiplied alpha (Cairo's ARGB32, which is SDL_PIXELFORMAT_ARGB8888 on every machine we
// build for); rows are `stride` bytes apart, top row first. The background is opaque, so the
// pixels a window shows are opaque.
//
// A window driver has two ways to show frames:
//  - preferred: SetPresenter(fn). fn runs in the draw phase of each frame whose picture
//    changed, right after it was drawn, with the pixels and the rectangles that changed since
//    fn last ran (the whole picture at its first call); copy or upload those there, the buffer
//    is reused by the next frame. A frame in which nothing changed calls nothing.
//  - or: call RenderFrameToPixels() whenever a picture is needed (an expose event, say).
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/pixel_region.h"

namespace Engine::Rendering {

struct PixelBuffer {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // bytes per row
  bool empty() const { return data == nullptr || width <= 0 || height <= 0; }
};

// Creates the offscreen target and the draw hook. Calling it again does nothing, except that it
// adds the hook again after Frame::ClearHooks removed it.
void Install();
// Removes the hook, the presenter, pending screenshots and the target's memory.
void Uninstall();
bool installed();

// fn(pixels, changed) is called in the draw phase of every frame whose picture changed, after
// it was drawn; an empty function detaches. While a presenter is attached every frame is drawn
// (and paints only what changed).
using Presenter = std::function<void(const PixelBuffer& pixels, std::span<const PixelRect> changed)>;
void SetPresenter(Presenter fn);
bool hasPresenter();
// A presenter may lend its own pixels (a window's: rows of `stride` bytes in the format above)
// for the scene to be drawn straight into; the buffer it is then handed is its own memory, and
// only the changed rectangles need showing. Used while they are the screen's size; nullptr
// gives the target its own memory back. They must stay valid until the next call (call it
// before freeing them) or Uninstall.
void UsePixels(std::uint8_t* pixels, int width, int height, int stride);

// Saves the picture of the current frame (drawn in this frame's draw phase, or the next
// frame's when asked for outside a frame or after the draw phase) as a PNG file at `path`.
// Turns the frame's draw phase on if it was off. A file that cannot be written is reported as
// an error line in the log; the game carries on.
void RequestScreenshot(const std::string& path);
// Screenshots asked for and not saved yet.
int pendingScreenshots();
// Screenshots asked for that could not be saved (each had its error line), since the start or
// the last Uninstall.
int failedScreenshots();

// Draws the current scene now (outside or inside a frame) and returns its pixels. Valid until
// the next drawing or a change of the screen size. Installs the target if needed. Empty when
// the screen has no pixels.
PixelBuffer RenderFrameToPixels();
// Draws the current scene now and saves it as PNG; false (and an error line) on failure.
bool SaveScreenshotNow(const std::string& path);
// The pixels of the last picture drawn; empty when nothing was drawn yet.
PixelBuffer LastFramePixels();
// The rectangles the last drawing painted (empty when nothing had changed).
std::span<const PixelRect> LastChanged();
// Pictures drawn so far in which something changed (diagnostics).
std::int64_t drawnPictures();

// Repaints the whole picture every time instead of what changed (a debug switch; the result is
// the same picture). Also on when COGSONG_FULL_REDRAW=1 is in the environment at Install.
void alwaysRedrawWhole(bool on);
bool alwaysRedrawWhole();

// Drawing that only changes with a few parameters (wheels, tiles, glows) is kept as pictures
// and composited (see Canvas::DrawPicture); off, everything is drawn from paths every frame.
// On by default. The pictures' memory is reported for diagnostics.
void pictureCache(bool on);
bool pictureCache();
std::size_t pictureCacheBytes();

// The straight (not premultiplied) colour of a pixel; transparent black outside the buffer.
ColorRGBA PixelColor(const PixelBuffer& pixels, int x, int y);

// A decoded PNG (tests and tools): rows of 0xAARRGGBB premultiplied words.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  PixelBuffer pixels() const {
    return {reinterpret_cast<const std::uint8_t*>(argb.data()), width, height, width * 4};
  }
};
// Reads a PNG file; false when it is missing or does not decode.
bool LoadPng(const std::string& path, Image& out);

}  // namespace Engine::Rendering
