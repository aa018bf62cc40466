// The real-time frame driver on SDL: window, renderer, event pump, pacing and presentation.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/camera.h"
#include "platform/frame.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/sdl/controller_rumble.h"
#include "platform/window.h"

// The scene's picture comes from the render target.
#include "platform/rendering.h"

// SDL's video start-up opens a D-Bus connection whose buffers libdbus keeps until the process
// ends (SDL 2.26 cannot shut it down); LeakSanitizer would report them at every windowed exit.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

namespace Engine {

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kMaxStep = 0.1f;
constexpr int kDefaultRefresh = 60;

bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

Uint8 Channel(float c) { return static_cast<Uint8>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }

// Everything the open window owns; closing happens in the destructor, so an exception thrown by
// a frame still closes the window and leaves SDL as it found it.
class SdlWindow {
 public:
  ~SdlWindow() {
    if (rumble_) Sdl::UninstallControllerRumble();
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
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
    // The engine's own SIGINT/SIGTERM handlers ask for the quit; SDL must not replace them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (o.softwareRenderer) {
      SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
      SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    } else {
      SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
      SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
      return false;
    }
    videoStarted_ = true;
    // The vibrator's desktop stand-in: a connected game controller rumbles.
    Sdl::InstallControllerRumble();
    rumble_ = true;
    Uint32 flags = SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, std::max(1, o.width),
                               std::max(1, o.height), flags);
    if (!window_) {
      Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
      return false;
    }
    if (o.minWidth > 0 && o.minHeight > 0) SDL_SetWindowMinimumSize(window_, o.minWidth, o.minHeight);
    vsync_ = Application::targetFrameRate() <= 0;
    if (!o.softwareRenderer) {
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (vsync_ ? SDL_RENDERER_PRESENTVSYNC : 0));
      if (!renderer_) Log::Warning(std::string("No accelerated renderer (") + SDL_GetError() + "); drawing in software");
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
      return false;
    }
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    refreshRate_ = SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate
                                                                                         : kDefaultRefresh;
    float ddpi = 0;
    dpi_ = SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0 ? ddpi : Screen::dpi();
    UpdateSize();
    return true;
  }

  // The window's pixels may have changed size: the screen follows.
  void UpdateSize() {
    SDL_GetWindowSize(window_, &surface_.windowWidth, &surface_.windowHeight);
    if (SDL_GetRendererOutputSize(renderer_, &surface_.pixelWidth, &surface_.pixelHeight) != 0) {
      surface_.pixelWidth = surface_.windowWidth;
      surface_.pixelHeight = surface_.windowHeight;
    }
    Screen::Set(surface_.pixelWidth, surface_.pixelHeight, dpi_);
  }

  void SetVsync(bool on) {
    if (on == vsync_) return;
    vsync_ = on;
    SDL_RenderSetVSync(renderer_, on ? 1 : 0);
  }
  // Whether presenting waits for the display (the software renderer never does).
  bool presentWaits() const {
    SDL_RendererInfo info{};
    return vsync_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  }

  // The pixel-buffer path: a streaming texture the size of the picture, updated from it.
  void Upload(const std::uint8_t* data, int width, int height, int stride) {
    if (!data || width <= 0 || height <= 0) return;
    if (!texture_ || width != textureWidth_ || height != textureHeight_) {
      if (texture_) SDL_DestroyTexture(texture_);
      texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
      if (!texture_) {
        Log::Warning(std::string("Cannot show the picture: ") + SDL_GetError());
        textureWidth_ = textureHeight_ = 0;
        return;
      }
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
      textureWidth_ = width;
      textureHeight_ = height;
    }
    SDL_UpdateTexture(texture_, nullptr, data, stride);
    hasPicture_ = true;
  }

  // Shows the last picture uploaded, or, before there is one, the clear colour.
  void Present(const ColorRGBA& clear, const WindowOptions& o) {
    SDL_SetRenderDrawColor(renderer_, Channel(clear.r), Channel(clear.g), Channel(clear.b), 255);
    SDL_RenderClear(renderer_);
    if (hasPicture_ && texture_) SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    if (o.inspectFrame) {
      const int w = surface_.pixelWidth;
      const int h = surface_.pixelHeight;
      readBack_.assign(static_cast<std::size_t>(std::max(0, w)) * static_cast<std::size_t>(std::max(0, h)), 0);
      if (w > 0 && h > 0 &&
          SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, readBack_.data(), w * 4) == 0)
        o.inspectFrame(readBack_.data(), w, h);
    }
    SDL_RenderPresent(renderer_);
  }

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

 private:
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int textureWidth_ = 0;
  int textureHeight_ = 0;
  bool hasPicture_ = false;
  bool rumble_ = false;
  bool videoStarted_ = false;
  bool vsync_ = true;
  int refreshRate_ = kDefaultRefresh;
  float dpi_ = 160.0f;
  PointerSurface surface_;
  std::vector<std::uint32_t> readBack_;
};

SdlWindow* g_open = nullptr;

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

// `notify` false: the window is still opening; creating a renderer may hide and show it again,
// which is no pause. The tracker follows silently.
void PumpEvents(SdlWindow& w, PauseTracker& pause, bool notify = true) {
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    if (ev.type == SDL_QUIT) {
      Application::Quit();
      continue;
    }
    if (ev.type == SDL_WINDOWEVENT) {
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_CLOSE: Application::Quit(); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED: w.UpdateSize(); break;
        default:
          if (auto change = ToWindowChange(ev.window.event))
            if (auto notice = pause.Apply(*change); notice && notify) AppEvents::Pause(*notice);
          break;
      }
      continue;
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
      continue;
    }
    PointerEvent pe;
    if (ToPointerEvent(ev, pe)) Touch::Feed(pe, w.surface());
  }
}

ColorRGBA ClearColor() {
  if (Camera* cam = Camera::main()) return cam->backgroundColor;
  return Camera{}.backgroundColor;
}

bool Push(SDL_Event& ev) { return g_open && SDL_PushEvent(&ev) == 1; }

}  // namespace

std::int64_t RunWindowed(const WindowOptions& options) {
  SdlWindow window;
  if (!window.Open(options)) return -1;
  g_open = &window;
  struct Closing {
    bool drew = Frame::drawEnabled();
    ~Closing() {
      g_open = nullptr;
      Frame::drawEnabled(drew);
    }
  } closing;
  Frame::drawEnabled(true);  // a window always wants its picture
  // Each frame's picture goes into the window's texture in the draw phase; the presenter goes
  // away before the window does.
  Rendering::Install();
  Rendering::SetPresenter([&window](const Rendering::PixelBuffer& p) { window.Upload(p.data, p.width, p.height, p.stride); });
  Window::SetFullscreenControl({[&window] { return window.fullscreen(); }, [&window](bool on) { return window.SetFullscreen(on); }});
  struct Detach {
    ~Detach() {
      Rendering::SetPresenter({});
      Window::SetFullscreenControl({});
    }
  } detach;

  PauseTracker pause;
  PumpEvents(window, pause, false);
  if (pause.paused()) AppEvents::Pause(true);  // it opened minimised or without focus
  std::int64_t frames = 0;
  Clock::time_point lastStart{};
  Clock::time_point deadline{};
  while (options.maxFrames < 0 || frames < options.maxFrames) {
    PumpEvents(window, pause);
    if (Application::isQuitRequested()) break;

    const int fps = Application::targetFrameRate();
    window.SetVsync(fps <= 0);
    const double interval = fps > 0 ? 1.0 / fps : 1.0 / window.refreshRate();

    const Clock::time_point start = Clock::now();
    float dt = static_cast<float>(interval);
    if (frames > 0) dt = std::clamp(std::chrono::duration<float>(start - lastStart).count(), 0.0f, kMaxStep);
    lastStart = start;

    Frame::Run(dt);
    window.Present(ClearColor(), options);
    ++frames;

    // Without a waiting present (a target rate, or vsync that the renderer does not do) frames
    // keep to a grid of deadlines, and start the grid again from now when they fall more than a
    // frame behind. With vsync the present waits for the display; a cap just under the refresh
    // rate still holds where it returns early.
    const auto step = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
    if (!window.presentWaits()) {
      deadline = frames == 1 ? start + step : deadline + step;
      if (Clock::now() > deadline + step) deadline = Clock::now();
    } else {
      deadline = start + step * 9 / 10;
    }
    std::this_thread::sleep_until(deadline);
  }
  QuitSequence();
  return frames;
}

namespace Window {

bool isOpen() { return g_open != nullptr; }

bool MinimumSize(int& width, int& height) {
  if (!g_open) return false;
  g_open->MinimumSize(width, height);
  return true;
}

bool PostKey(const KeyEvent& e) {
  if (!g_open) return false;
  SDL_Event ev{};
  ev.type = SDL_KEYDOWN;
  ev.key.windowID = g_open->id();
  ev.key.state = SDL_PRESSED;
  ev.key.repeat = e.repeat ? 1 : 0;
  const std::string name(Keys::Name(e.key));
  ev.key.keysym.sym = SDL_GetKeyFromName(name.c_str());
  ev.key.keysym.scancode = SDL_GetScancodeFromKey(ev.key.keysym.sym);
  ev.key.keysym.mod = static_cast<Uint16>((e.ctrl ? KMOD_LCTRL : 0) | (e.shift ? KMOD_LSHIFT : 0) | (e.alt ? KMOD_LALT : 0));
  return Push(ev);
}

bool PostPointer(const PointerEvent& e) {
  if (!g_open) return false;
  SDL_Event ev{};
  switch (e.kind) {
    case PointerKind::MouseDown:
    case PointerKind::MouseUp:
      ev.type = e.kind == PointerKind::MouseDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      ev.button.windowID = g_open->id();
      ev.button.which = e.emulated ? SDL_TOUCH_MOUSEID : 0;
      ev.button.button = static_cast<Uint8>(e.button);
      ev.button.state = e.kind == PointerKind::MouseDown ? SDL_PRESSED : SDL_RELEASED;
      ev.button.clicks = 1;
      ev.button.x = static_cast<Sint32>(e.x);
      ev.button.y = static_cast<Sint32>(e.y);
      break;
    case PointerKind::MouseMove:
      ev.type = SDL_MOUSEMOTION;
      ev.motion.windowID = g_open->id();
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
      ev.tfinger.windowID = g_open->id();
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
  if (!g_open) return false;
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.windowID = g_open->id();
  ev.window.event = FromWindowChange(change);
  return Push(ev);
}

bool PostClose() {
  if (!g_open) return false;
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.windowID = g_open->id();
  ev.window.event = SDL_WINDOWEVENT_CLOSE;
  return Push(ev);
}

}  // namespace Window

}  // namespace Engine
