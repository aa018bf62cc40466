// SPDX-License-Identifier: MIT
// The real-time frame driver on SDL: window, renderer, event pump, pacing and presentation.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/sdl/controller_rumble.h"
#include "platform/sdl/game_pads.h"
#include "platform/sdl/text_services.h"
#include "platform/sdl/x11_frame.h"
#include "platform/window.h"

// The scene's picture comes from the render target.
#include "platform/rendering.h"

namespace Engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kMaxStep = 0.1f;
constexpr int kDefaultRefresh = 60;
// While paused the driver sleeps in the event queue, waking this often to see a quit signal.
constexpr int kPausedWaitMs = 100;

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// SIGUSR1 asks for the window's counters in the log (scripts/window-cost.sh reads them).
volatile std::sig_atomic_t g_countersAsked = 0;
void OnCountersSignal(int) { g_countersAsked = 1; }

// Everything the open window owns; closing happens in the destructor, so an exception thrown by
// a frame still closes the window and leaves SDL as it found it.
//
// The picture is drawn straight into the window's own pixels when their layout allows, and only
// the rectangles that changed are sent (or copied there first, when it does not): no renderer,
// no texture, no GL context (which on a machine without a GPU is a software GL with a thread
// per core and a hundred megabytes). On X11 those pixels are shared with the server and sent
// without a round trip (Sdl::X11Frame); elsewhere they are SDL's window surface.
// Starts SDL's video (with the hints the game needs); false when there is no display.
bool StartVideo() {
  if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) return false;
  // The engine's own SIGINT/SIGTERM handlers ask for the quit; SDL must not replace them.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The window surface in plain memory: without this SDL opens a GL context just to decide.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

class SdlWindow {
 public:
  ~SdlWindow() {
    pads_.reset();  // (before the subsystems it needs are quit)
    if (rumble_) Sdl::UninstallControllerRumble();
    Rendering::UsePixels(nullptr, 0, 0, 0);  // the window's pixels go with it
    x11_.Close();  // (before its window)
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (videoStarted_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  // One error line and false when there is no window to be had.
  bool Open(const WindowOptions& o) {
    if (!EnvSet("SDL_VIDEODRIVER") && !EnvSet("DISPLAY") && !EnvSet("WAYLAND_DISPLAY")) {
      Log::Error("Cannot open a window: no display (DISPLAY is not set); run under xvfb-run, or use --headless");
      return false;
    }
    // The class the desktop matches the window to its menu entry by (read as the window is made;
    // a class the user set stays).
    if (!o.className.empty()) {
      ::setenv("SDL_VIDEO_X11_WMCLASS", o.className.c_str(), 0);
      ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", o.className.c_str(), 0);
    }
    if (!StartVideo()) {
      Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    // The vibrator's desktop stand-in: a connected game controller rumbles.
    Sdl::InstallControllerRumble();
    rumble_ = true;
    // Game pads, as they come and go.
    pads_ = std::make_unique<Sdl::GamePads>();
    if (!pads_->Start()) pads_.reset();
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = o.width, h = o.height;
    if (o.place) {
      x = o.place->x;
      y = o.place->y;
      w = o.place->width;
      h = o.place->height;
    }
    window_ = SDL_CreateWindow(o.title.c_str(), x, y, std::max(1, w), std::max(1, h), flags);
    if (!window_) {
      Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
      return false;
    }
    if (!o.icon.empty() && o.iconSize > 0 && o.icon.size() >= static_cast<std::size_t>(o.iconSize) * o.iconSize) {
      if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint32_t*>(o.icon.data()), o.iconSize, o.iconSize, 32,
                                                                  o.iconSize * 4, SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
      }
    }
    placeChanged_ = o.placeChanged;
    if (o.minWidth > 0 && o.minHeight > 0) SDL_SetWindowMinimumSize(window_, o.minWidth, o.minHeight);
    if (!UpdateSize()) {
      Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
      return false;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    refreshRate_ = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                         : kDefaultRefresh;
    float ddpi = 0;
    dpi_ = SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0 ? ddpi : Screen::dpi();
    Screen::Set(surface_.pixelWidth, surface_.pixelHeight, dpi_);
    return true;
  }

  // The window's pixels may have changed size (or been replaced): the screen follows, and the
  // next picture is drawn whole. False when the window has no surface.
  bool UpdateSize() {
    SDL_GetWindowSize(window_, &surface_.windowWidth, &surface_.windowHeight);
    Rendering::UsePixels(nullptr, 0, 0, 0);  // (getting the surface again may free the old one)
    if (shared_) {
      // Pixels shared with the X server, as large as the window (X11 has no other pixel size).
      shared_ = x11_.Open(window_, surface_.windowWidth, surface_.windowHeight);
      if (shared_) {
        Rendering::UsePixels(x11_.pixels(), x11_.width(), x11_.height(), x11_.stride());
        surface_.pixelWidth = x11_.width();
        surface_.pixelHeight = x11_.height();
        Screen::Set(surface_.pixelWidth, surface_.pixelHeight, dpi_);
        return true;
      }
    }
    pixels_ = SDL_GetWindowSurface(window_);
    // The scene is drawn straight into the window's pixels when they are laid out as the
    // picture is (32-bit XRGB or ARGB, no lock needed): nothing to copy at all.
    if (pixels_ && !SDL_MUSTLOCK(pixels_) && pixels_->format->BytesPerPixel == 4 &&
        (pixels_->format->format == SDL_PIXELFORMAT_ARGB8888 || pixels_->format->format == SDL_PIXELFORMAT_RGB888))
      Rendering::UsePixels(static_cast<std::uint8_t*>(pixels_->pixels), pixels_->w, pixels_->h, pixels_->pitch);
    if (!pixels_) {
      Log::Warning(std::string("The window has no pixels: ") + SDL_GetError());
      surface_.pixelWidth = surface_.pixelHeight = 0;
    } else {
      surface_.pixelWidth = pixels_->w;
      surface_.pixelHeight = pixels_->h;
    }
    Screen::Set(surface_.pixelWidth, surface_.pixelHeight, dpi_);
    return pixels_ != nullptr;
  }

  // Notes the changed rectangles of the picture, copying them into the window's pixels unless
  // the picture was drawn there; Present sends them to the screen.
  void Upload(const Rendering::PixelBuffer& p, std::span<const PixelRect> changed) {
    if (shared_) {
      if (p.empty() || p.width != x11_.width() || p.height != x11_.height()) return;
      for (const PixelRect& r : changed) {
        const PixelRect c = r.Intersection({0, 0, p.width, p.height});
        if (c.empty()) continue;
        if (p.data != x11_.pixels())
          for (int y = c.y0; y < c.y1; ++y)
            std::memcpy(x11_.pixels() + static_cast<std::size_t>(y) * x11_.stride() + static_cast<std::size_t>(c.x0) * 4,
                        p.data + static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(c.x0) * 4,
                        static_cast<std::size_t>(c.width()) * 4);
        if (count_ < kMaxRects) rects_[count_] = SDL_Rect{c.x0, c.y0, c.width(), c.height()};
        ++count_;
      }
      return;
    }
    if (!pixels_ || p.empty() || p.width != pixels_->w || p.height != pixels_->h) return;
    auto* dst = static_cast<std::uint8_t*>(pixels_->pixels);
    const bool inPlace = p.data == dst && p.stride == pixels_->pitch;
    if (!inPlace && SDL_MUSTLOCK(pixels_) && SDL_LockSurface(pixels_) != 0) return;
    const int bpp = pixels_->format->BytesPerPixel;
    // The picture is opaque ARGB: a window of 32-bit XRGB or ARGB pixels takes its rows as they
    // are (the X byte is not looked at), which is a plain copy rather than a masked one.
    const bool sameLayout =
        pixels_->format->format == SDL_PIXELFORMAT_ARGB8888 || pixels_->format->format == SDL_PIXELFORMAT_RGB888;
    for (const PixelRect& r : changed) {
      const PixelRect c = r.Intersection({0, 0, p.width, p.height});
      if (c.empty()) continue;
      if (inPlace) {
        // Nothing to copy.
      } else if (sameLayout) {
        for (int y = c.y0; y < c.y1; ++y)
          std::memcpy(dst + static_cast<std::size_t>(y) * pixels_->pitch + static_cast<std::size_t>(c.x0) * 4,
                      p.data + static_cast<std::size_t>(y) * p.stride + static_cast<std::size_t>(c.x0) * 4,
                      static_cast<std::size_t>(c.width()) * 4);
      } else {
        SDL_ConvertPixels(c.width(), c.height(), SDL_PIXELFORMAT_ARGB8888,
                          p.data + static_cast<std::size_t>(c.y0) * p.stride + static_cast<std::size_t>(c.x0) * 4,
                          p.stride, pixels_->format->format,
                          dst + static_cast<std::size_t>(c.y0) * pixels_->pitch + static_cast<std::size_t>(c.x0) * bpp,
                          pixels_->pitch);
      }
      if (count_ < kMaxRects) rects_[count_] = SDL_Rect{c.x0, c.y0, c.width(), c.height()};
      ++count_;  // more than kMaxRects: the whole window is sent
    }
    if (!inPlace && SDL_MUSTLOCK(pixels_)) SDL_UnlockSurface(pixels_);
  }

  // Sends what Upload copied to the screen; nothing when nothing changed.
  void Present(const WindowOptions& o) {
    if (count_ > 0) {
      if (shared_) {
        const SDL_Rect all{0, 0, x11_.width(), x11_.height()};
        if (count_ <= kMaxRects)
          x11_.Send(rects_, count_);
        else
          x11_.Send(&all, 1);
      } else if (count_ <= kMaxRects) {
        SDL_UpdateWindowSurfaceRects(window_, rects_, count_);
      } else {
        SDL_UpdateWindowSurface(window_);
      }
      ++presented_;
      count_ = 0;
    }
    if (o.inspectFrame && shared_) {
      const int w = x11_.width(), h = x11_.height();
      x11_.WaitSent();
      readBack_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
      for (int y = 0; y < h; ++y)
        std::memcpy(&readBack_[static_cast<std::size_t>(y) * static_cast<std::size_t>(w)],
                    x11_.pixels() + static_cast<std::size_t>(y) * x11_.stride(), static_cast<std::size_t>(w) * 4);
      o.inspectFrame(readBack_.data(), w, h);
      return;
    }
    if (o.inspectFrame && pixels_) {
      const int w = pixels_->w, h = pixels_->h;
      readBack_.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
      if (SDL_MUSTLOCK(pixels_) && SDL_LockSurface(pixels_) != 0) return;
      SDL_ConvertPixels(w, h, pixels_->format->format, pixels_->pixels, pixels_->pitch, SDL_PIXELFORMAT_ARGB8888,
                        readBack_.data(), w * 4);
      if (SDL_MUSTLOCK(pixels_)) SDL_UnlockSurface(pixels_);
      o.inspectFrame(readBack_.data(), w, h);
    }
  }

  // The system lost what the window showed (uncovered, say): the same pixels again.
  void ShowAgain() {
    if (shared_) {
      const SDL_Rect all{0, 0, x11_.width(), x11_.height()};
      x11_.Send(&all, 1);
      ++presented_;
      return;
    }
    if (!pixels_) return;
    SDL_UpdateWindowSurface(window_);
    ++presented_;
  }

  // Before anything draws into the window's pixels: the server has read what was sent.
  void BeforeDrawing() {
    if (shared_) x11_.WaitSent();
  }

  // Draws and shows the picture now, outside a frame (resized while paused).
  void Redraw() {
    BeforeDrawing();
    const Rendering::PixelBuffer p = Rendering::RenderFrameToPixels();
    if (p.empty()) return;
    const PixelRect all{0, 0, p.width, p.height};
    Upload(p, std::span<const PixelRect>(&all, 1));
    Present({});
  }

  // The window was moved or resized: who remembers its place hears of it (not while it fills
  // the screen or is maximised: a later run opens as a window).
  void ReportPlace() {
    if (!placeChanged_ || (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)) != 0) return;
    WindowRect r;
    SDL_GetWindowPosition(window_, &r.x, &r.y);
    SDL_GetWindowSize(window_, &r.width, &r.height);
    placeChanged_(r);
  }
  Sdl::GamePads* pads() { return pads_.get(); }

  Uint32 id() const { return SDL_GetWindowID(window_); }
  bool fullscreen() const { return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
  bool SetFullscreen(bool on) {
    if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      Log::Warning(std::string("Cannot change to ") + (on ? "full screen" : "a window") + ": " + SDL_GetError());
      return false;
    }
    UpdateSize();
    return true;
  }
  void MinimumSize(int& w, int& h) const { SDL_GetWindowMinimumSize(window_, &w, &h); }
  const PointerSurface& surface() const { return surface_; }
  int refreshRate() const { return refreshRate_; }
  std::int64_t presented() const { return presented_; }

 private:
  static constexpr int kMaxRects = 64;
  SDL_Window* window_ = nullptr;
  SDL_Surface* pixels_ = nullptr;  // owned by the window
  SDL_Rect rects_[kMaxRects] = {};
  int count_ = 0;
  std::int64_t presented_ = 0;
  bool rumble_ = false;
  bool videoStarted_ = false;
  int refreshRate_ = kDefaultRefresh;
  float dpi_ = 160.0f;
  PointerSurface surface_;
  std::vector<std::uint32_t> readBack_;
  Sdl::X11Frame x11_;
  bool shared_ = !EnvSet("COGSONG_SDL_SURFACE");  // X11 shared pixels, while they can be had
  std::unique_ptr<Sdl::GamePads> pads_;
  std::function<void(const WindowRect&)> placeChanged_;
};

// The open window; the Window:: posting functions may be called from other threads (SDL's event
// queue is safe for that), so the pointer is atomic.
std::atomic<SdlWindow*> g_open{nullptr};

std::optional<WindowChange> ToWindowChange(Uint8 event) {
  switch (event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED: return WindowChange::FocusGained;
    case SDL_WINDOWEVENT_FOCUS_LOST: return WindowChange::FocusLost;
    case SDL_WINDOWEVENT_MINIMIZED: return WindowChange::Minimized;
    case SDL_WINDOWEVENT_RESTORED: return WindowChange::Restored;
    case SDL_WINDOWEVENT_HIDDEN: return WindowChange::Hidden;
    case SDL_WINDOWEVENT_SHOWN: return WindowChange::Shown;
    default: return std::nullopt;
  }
}

Uint8 FromWindowChange(WindowChange c) {
  switch (c) {
    case WindowChange::FocusGained: return SDL_WINDOWEVENT_FOCUS_GAINED;
    case WindowChange::FocusLost: return SDL_WINDOWEVENT_FOCUS_LOST;
    case WindowChange::Minimized: return SDL_WINDOWEVENT_MINIMIZED;
    case WindowChange::Restored: return SDL_WINDOWEVENT_RESTORED;
    case WindowChange::Hidden: return SDL_WINDOWEVENT_HIDDEN;
    case WindowChange::Shown: return SDL_WINDOWEVENT_SHOWN;
  }
  return SDL_WINDOWEVENT_NONE;
}

// SDL's pointer events as the touch service's; false for every other event.
bool ToPointerEvent(const SDL_Event& ev, PointerEvent& out) {
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      out.kind = ev.type == SDL_MOUSEBUTTONDOWN ? PointerKind::MouseDown : PointerKind::MouseUp;
      out.x = static_cast<float>(ev.button.x);
      out.y = static_cast<float>(ev.button.y);
      out.button = ev.button.button;
      out.emulated = ev.button.which == SDL_TOUCH_MOUSEID;
      return true;
    case SDL_MOUSEMOTION:
      out.kind = PointerKind::MouseMove;
      out.x = static_cast<float>(ev.motion.x);
      out.y = static_cast<float>(ev.motion.y);
      out.emulated = ev.motion.which == SDL_TOUCH_MOUSEID;
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION:
      out.kind = ev.type == SDL_FINGERDOWN ? PointerKind::TouchDown
                 : ev.type == SDL_FINGERUP ? PointerKind::TouchUp
                                           : PointerKind::TouchMove;
      out.x = ev.tfinger.x;
      out.y = ev.tfinger.y;
      out.touchDevice = ev.tfinger.touchId;
      out.touchFinger = ev.tfinger.fingerId;
      out.emulated = ev.tfinger.touchId == SDL_MOUSE_TOUCHID;
      return true;
    default:
      return false;
  }
}

// One event. `notify` false: the window is still opening; it may be hidden and shown again,
// which is no pause. The tracker follows silently.
void Handle(const SDL_Event& ev, SdlWindow& w, PauseTracker& pause, bool notify) {
  if (ev.type == SDL_QUIT) {
    Application::Quit();
    return;
  }
  if (ev.type == SDL_WINDOWEVENT) {
    switch (ev.window.event) {
      case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESIZED:
        w.UpdateSize();
        if (pause.paused()) w.Redraw();  // no frame will draw it
        w.ReportPlace();
        break;
      case SDL_WINDOWEVENT_MOVED: w.ReportPlace(); break;
      case SDL_WINDOWEVENT_EXPOSED: w.ShowAgain(); break;
      default:
        if (auto change = ToWindowChange(ev.window.event))
          if (auto notice = pause.Apply(*change); notice && notify) AppEvents::Pause(*notice);
        break;
    }
    return;
  }
  if (ev.type == SDL_KEYDOWN) {
    // Keys by SDL's own names (platform/input.h holds the same table).
    KeyEvent ke;
    ke.key = Keys::FromName(SDL_GetKeyName(ev.key.keysym.sym));
    ke.ctrl = (ev.key.keysym.mod & KMOD_CTRL) != 0;
    ke.shift = (ev.key.keysym.mod & KMOD_SHIFT) != 0;
    ke.alt = (ev.key.keysym.mod & KMOD_ALT) != 0;
    ke.repeat = ev.key.repeat != 0;
    if (ke.key != Key::Unknown) Keys::Post(ke);
    return;
  }
  if (ev.type == SDL_TEXTINPUT) {
    TextInput::Post(ev.text.text);
    return;
  }
  if (ev.type >= SDL_CONTROLLERAXISMOTION && ev.type <= SDL_CONTROLLERDEVICEREMAPPED) {
    if (Sdl::GamePads* pads = w.pads()) pads->Handle(ev);
    return;
  }
  PointerEvent pe;
  if (ToPointerEvent(ev, pe)) Touch::Feed(pe, w.surface());
}

void PumpEvents(SdlWindow& w, PauseTracker& pause, bool notify = true) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) Handle(ev, w, pause, notify);
  if (Sdl::GamePads* pads = w.pads()) pads->Tick(Clock::now());
}

bool Push(SDL_Event& ev) { return g_open && SDL_PushEvent(&ev) == 1; }

}  // namespace

std::int64_t RunWindowed(const WindowOptions& options) {
  SdlWindow window;
  if (!window.Open(options)) return -1;
  g_open = &window;
  struct Closing {
    bool drew = Frame::drawEnabled();
    void (*counters)(int) = std::signal(SIGUSR1, OnCountersSignal);
    ~Closing() {
      g_open = nullptr;
      Frame::drawEnabled(drew);
      std::signal(SIGUSR1, counters == SIG_ERR ? SIG_DFL : counters);
    }
  } closing;
  Frame::drawEnabled(true);  // a window always wants its picture
  // Each frame's changes go into the window's pixels in the draw phase; the presenter goes away
  // before the window does.
  Rendering::Install();
  Rendering::SetPresenter([&window](const Rendering::PixelBuffer& p, std::span<const PixelRect> changed) {
    window.Upload(p, changed);
  });
  Window::SetFullscreenControl({[&window] { return window.fullscreen(); }, [&window](bool on) { return window.SetFullscreen(on); }});
  Clipboard::SetBackend(Sdl::SystemClipboard());
  TextInput::SetControl(Sdl::SystemTextInput());
  struct Detach {
    ~Detach() {
      Rendering::SetPresenter({});
      Window::SetFullscreenControl({});
      Clipboard::SetBackend({});
      TextInput::SetControl({});
    }
  } detach;

  const std::int64_t drawnAtOpen = Rendering::drawnPictures();
  std::int64_t frames = 0;
  auto reportCounters = [&] {
    if (!g_countersAsked) return;
    g_countersAsked = 0;
    Log::Info("Window: " + std::to_string(frames) + " frames, " +
              std::to_string(Rendering::drawnPictures() - drawnAtOpen) + " drawn, " +
              std::to_string(window.presented()) + " presented");
  };

  PauseTracker pause;
  PumpEvents(window, pause, false);
  if (pause.paused()) AppEvents::Pause(true);  // it opened minimised or without focus
  Clock::time_point lastStart{};
  Clock::time_point deadline{};
  bool fresh = true;  // the next frame follows no frame (the first, or the first after a pause)
  while (options.maxFrames < 0 || frames < options.maxFrames) {
    PumpEvents(window, pause);
    reportCounters();
    if (Application::isQuitRequested()) break;
    if (pause.paused()) {
      // Paused (hidden, minimised or without focus): no frames and no drawing; the driver sleeps
      // in the event queue until the resume, a close or a quit signal.
      SDL_Event ev;
      if (SDL_WaitEventTimeout(&ev, kPausedWaitMs)) Handle(ev, window, pause, true);
      fresh = true;
      continue;
    }

    const int fps = Application::targetFrameRate();
    const double interval = fps > 0 ? 1.0 / fps : 1.0 / window.refreshRate();
    const Clock::time_point start = Clock::now();
    float dt = static_cast<float>(interval);
    // After a pause the game goes on where it stopped: the time spent paused is no step.
    if (!fresh) dt = std::clamp(std::chrono::duration<float>(start - lastStart).count(), 0.0f, kMaxStep);
    lastStart = start;

    window.BeforeDrawing();
    Frame::Run(dt);
    window.Present(options);
    ++frames;

    // Frames keep to a grid of deadlines at the target rate (or the display's refresh), and
    // start the grid again from now when they fall more than a frame behind.
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    deadline = fresh ? start + step : deadline + step;
    if (Clock::now() > deadline + step) deadline = Clock::now();
    fresh = false;
    std::this_thread::sleep_until(deadline);
  }
  // Where the window was left, before the quit handlers save it with the progress.
  window.ReportPlace();
  QuitSequence();
  return frames;
}

namespace Window {

bool isOpen() { return g_open != nullptr; }

std::vector<WindowRect> UsableDisplays() {
  std::vector<WindowRect> out;
  if (!StartVideo()) return out;
  const int n = SDL_GetNumVideoDisplays();
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) out.push_back({r.x, r.y, r.w, r.h});
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return out;
}

bool PressPad(PadButton button) {
  SdlWindow* open = g_open.load();
  Sdl::GamePads* pads = open ? open->pads() : nullptr;
  return pads && pads->PressVirtual(button);
}

bool MinimumSize(int& width, int& height) {
  SdlWindow* open = g_open.load();
  if (!open) return false;
  open->MinimumSize(width, height);
  return true;
}

bool PostKey(const KeyEvent& e) {
  SdlWindow* open = g_open.load();
  if (!open) return false;
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.windowID = open->id();
  ev.key.state = SDL_PRESSED;
  ev.key.repeat = e.repeat ? 1 : 0;
  const std::string name(Keys::Name(e.key));
  ev.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(ev.key.keysym.sym);
  ev.key.keysym.mod = static_cast<Uint16>((e.ctrl ? KMOD_LCTRL : 0) | (e.shift ? KMOD_LSHIFT : 0) | (e.alt ? KMOD_LALT : 0));
  return Push(ev);
}

bool PostPointer(const PointerEvent& e) {
  SdlWindow* open = g_open.load();
  if (!open) return false;
  SDL_Event ev{};
  switch (e.kind) {
    case PointerKind::MouseDown:
    case PointerKind::MouseUp:
      ev.type = e.kind == PointerKind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.windowID = open->id();
      ev.button.which = e.emulated ? SDL_TOUCH_MOUSEID : 0;
      ev.button.button = static_cast<Uint8>(e.button);
      ev.button.state = e.kind == PointerKind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
      ev.button.clicks = 1;
      ev.button.x = static_cast<Sint32>(e.x);
      ev.button.y = static_cast<Sint32>(e.y);
      break;
    case PointerKind::MouseMove:
      ev.type = SDL_MOUSEMOTION;
      ev.motion.windowID = open->id();
      ev.motion.which = e.emulated ? SDL_TOUCH_MOUSEID : 0;
      ev.motion.x = static_cast<Sint32>(e.x);
      ev.motion.y = static_cast<Sint32>(e.y);
      break;
    case PointerKind::TouchDown:
    case PointerKind::TouchUp:
    case PointerKind::TouchMove:
      ev.type = e.kind == PointerKind::TouchDown ? SDL_FINGERDOWN
                : e.kind == PointerKind::TouchUp ? SDL_FINGERUP
                                                 : SDL_FINGERMOTION;
      ev.tfinger.windowID = open->id();
      ev.tfinger.touchId = e.emulated ? SDL_MOUSE_TOUCHID : e.touchDevice;
      ev.tfinger.fingerId = e.touchFinger;
      ev.tfinger.x = e.x;
      ev.tfinger.y = e.y;
      ev.tfinger.pressure = 1.0f;
      break;
  }
  return Push(ev);
}

bool PostChange(WindowChange change) {
  SdlWindow* open = g_open.load();
  if (!open) return false;
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.windowID = open->id();
  ev.window.event = FromWindowChange(change);
  return Push(ev);
}

bool PostClose() {
  SdlWindow* open = g_open.load();
  if (!open) return false;
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.windowID = open->id();
  ev.window.event = SDL_WINDOWEVENT_CLOSE;
  return Push(ev);
}

}  // namespace Window

}  // namespace Engine
