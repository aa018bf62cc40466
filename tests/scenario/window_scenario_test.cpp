// SPDX-License-Identifier: MIT
// The real game in a real window (under the display there is, or a virtual one; some tests start
// a screen of their own, of the size they are about): the first window fits the screen and the
// next run opens where the last one was left; the window wears the desktop's class and the
// game's icon; the close button and Ctrl+Q end the game at once with the progress saved (the
// time is printed, not held to a bound); a game pad, through SDL's game controller API and its
// virtual joystick, plays the game.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>

#include "run_game.h"

using nlohmann::json;
using Scenario::ReadFile;
using Scenario::RunOptions;
using Scenario::StartGame;
using Scenario::TempDir;
using Scenario::WaitGame;
using Scenario::WriteFile;

namespace {

using Clock = std::chrono::steady_clock;

// A screen of its own: an Xvfb server of the size a test is about, gone with the object.
class PrivateScreen {
 public:
  PrivateScreen(int width, int height) {
    for (int n = 90; n < 110 && pid_ < 0; ++n) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
      struct stat st {};
      if (::stat(socket.c_str(), &st) == 0) continue;  // in use
      const pid_t pid = ::fork();
      if (pid == 0) {
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        std::freopen("/dev/null", "w", stderr);
        ::execlp("Xvfb", "Xvfb", (":" + std::to_string(n)).c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr);
        std::_Exit(127);
      }
      for (int i = 0; i < 100 && ::stat(socket.c_str(), &st) != 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (::stat(socket.c_str(), &st) != 0) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        continue;
      }
      pid_ = pid;
      display_ = ":" + std::to_string(n);
    }
  }
  ~PrivateScreen() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return pid_ > 0; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

struct Place {
  int x = 0, y = 0, width = 0, height = 0;
};

// The X side of the game's window.
class XView {
 public:
  explicit XView(const std::string& display) : dpy_(XOpenDisplay(display.empty() ? nullptr : display.c_str())) {}
  ~XView() {
    if (dpy_) XCloseDisplay(dpy_);
  }
  bool ok() const { return dpy_ != nullptr; }

  // The window of process `pid` (its _NET_WM_PID), waited for up to `seconds`.
  Window Find(pid_t pid, double seconds = 60) {
    const Atom pidAtom = XInternAtom(dpy_, "_NET_WM_PID", False);
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      if (Window w = Search(DefaultRootWindow(dpy_), pidAtom, pid)) {
        // Mapped and drawn into: the game is running.
        XWindowAttributes a;
        if (XGetWindowAttributes(dpy_, w, &a) && a.map_state == IsViewable) return w;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
  }

  Place PlaceOf(Window w) {
    XWindowAttributes a;
    XGetWindowAttributes(dpy_, w, &a);
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(dpy_, w, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child);
    return {x, y, a.width, a.height};
  }
  Place Screen() {
    return {0, 0, DisplayWidth(dpy_, DefaultScreen(dpy_)), DisplayHeight(dpy_, DefaultScreen(dpy_))};
  }
  std::string ClassOf(Window w) {
    XClassHint hint{};
    if (!XGetClassHint(dpy_, w, &hint)) return {};
    std::string c = hint.res_class ? hint.res_class : "";
    if (hint.res_name) XFree(hint.res_name);
    if (hint.res_class) XFree(hint.res_class);
    return c;
  }
  // The icon's side in pixels (_NET_WM_ICON: width, height, then the pixels), 0 for none.
  int IconSide(Window w) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(dpy_, "_NET_WM_ICON", False);
    if (XGetWindowProperty(dpy_, w, icon, 0, 1 << 20, False, XA_CARDINAL, &type, &format, &count, &after, &data) != Success || !data)
      return 0;
    const auto* v = reinterpret_cast<unsigned long*>(data);
    const int side = count >= 2 && v[0] == v[1] && count >= 2 + v[0] * v[1] ? static_cast<int>(v[0]) : 0;
    XFree(data);
    return side;
  }
  void MoveResize(Window w, const Place& p) {
    XMoveResizeWindow(dpy_, w, p.x, p.y, static_cast<unsigned>(p.width), static_cast<unsigned>(p.height));
    XSync(dpy_, False);
  }
  // What the window manager sends when the close button is clicked.
  void Close(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy_, "WM_DELETE_WINDOW", False));
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy_, w, False, NoEventMask, &ev);
    XSync(dpy_, False);
  }

 private:
  Window Search(Window w, Atom pidAtom, pid_t pid) {
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(dpy_, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success && data) {
      const bool mine = count == 1 && static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data)) == pid;
      XFree(data);
      if (mine) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(dpy_, w, &root, &parent, &children, &n)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = Search(children[i], pidAtom, pid);
    if (children) XFree(children);
    return found;
  }
  Display* dpy_;
};

const char* DisplayName() {
  const char* d = std::getenv("DISPLAY");
  return d ? d : "";
}

RunOptions On(const std::string& display) {
  RunOptions o;
  o.env = {{"DISPLAY", display}};
  o.timeoutSeconds = 120;
  return o;
}

json Prefs(const TempDir& d) { return json::parse(ReadFile(d.path() / "data/prefs.json")); }

}  // namespace

TEST(WindowScenario, TheFirstWindowFitsTheScreenWearsTheDesktopsClassAndIconAndReopensWhereItWasLeft) {
  PrivateScreen screen(1366, 768);
  if (!screen.ok()) GTEST_SKIP() << "no Xvfb to start a screen of 1366 x 768";
  XView x(screen.display());
  ASSERT_TRUE(x.ok());
  TempDir d("window_place");
  const std::vector<std::string> args = {"--data-dir", d / "data"};

  // A first run: the portrait window made smaller to fit the 768 pixels, all of it on screen.
  auto game = StartGame(args, On(screen.display()));
  Window w = x.Find(game.pid);
  ASSERT_NE(w, 0u);
  const Place first = x.PlaceOf(w);
  EXPECT_GE(first.y, 0);
  EXPECT_LE(first.y + first.height, 768);
  EXPECT_GE(first.x, 0);
  EXPECT_LE(first.x + first.width, 1366);
  EXPECT_GE(first.height, 600) << "it uses the height it has";
  EXPECT_NEAR(static_cast<double>(first.width) / first.height, 540.0 / 960.0, 0.01) << "in its own shape";
  EXPECT_EQ(x.ClassOf(w), "io.github.cogsong.Cogsong") << "the desktop file's id, as StartupWMClass says";
  EXPECT_EQ(x.IconSide(w), 64) << "the game's icon on the window";
  // Moved and resized by the player, then closed.
  const Place moved{200, 60, 420, 700};
  x.MoveResize(w, moved);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  x.Close(w);
  auto r = WaitGame(game);
  ASSERT_EQ(r.status, 0) << r.err;
  const json prefs = Prefs(d);
  EXPECT_EQ(prefs.value("window_w", 0), moved.width);
  EXPECT_EQ(prefs.value("window_h", 0), moved.height);

  // The next run opens where it was left.
  game = StartGame(args, On(screen.display()));
  w = x.Find(game.pid);
  ASSERT_NE(w, 0u);
  const Place again = x.PlaceOf(w);
  EXPECT_EQ(again.width, moved.width);
  EXPECT_EQ(again.height, moved.height);
  EXPECT_NEAR(again.x, moved.x, 2);
  EXPECT_NEAR(again.y, moved.y, 2);
  x.Close(w);
  r = WaitGame(game);
  ASSERT_EQ(r.status, 0) << r.err;

  // A place that lies on no display any more (a screen taken away) is not used.
  WriteFile(d.path() / "data/prefs.json", R"({"window_x": 3000, "window_y": 2000, "window_w": 420, "window_h": 700})");
  game = StartGame(args, On(screen.display()));
  w = x.Find(game.pid);
  ASSERT_NE(w, 0u);
  const Place fitted = x.PlaceOf(w);
  EXPECT_EQ(fitted.width, first.width);
  EXPECT_EQ(fitted.height, first.height);
  EXPECT_LE(fitted.x + fitted.width, 1366);
  x.Close(w);
  EXPECT_EQ(WaitGame(game).status, 0);
}

// The close button and Ctrl+Q, after the progress changed (the next level), and the close button
// while a new player's first-time hint is still searching a large board on its worker (the
// quit must not wait for the search).
TEST(WindowScenario, TheCloseButtonAndCtrlQEndTheGameAtOnceWithTheProgressSaved) {
  XView x(DisplayName());
  if (!x.ok()) GTEST_SKIP() << "no display";
  struct Case {
    const char* name;
    bool ctrlQ;
    // A fresh profile on this board as level 1: its first-time hint searches as the quit comes.
    const char* firstHintBoard;
  };
  for (const Case& c : {Case{"the close button", false, nullptr}, Case{"Ctrl+Q", true, nullptr},
                        Case{"the close button during the first hint's search of an 8 x 8 board", false, "turning_8x8"},
                        Case{"Ctrl+Q during the first hint's search of a 64 x 64 board", true, "turning_64x64"}}) {
    SCOPED_TRACE(c.name);
    TempDir d("window_quit");
    std::vector<std::string> args = {"--data-dir", d / "data", "--script", d / "s.txt"};
    if (c.firstHintBoard) {
      args.insert(args.end(), {"--level-file", std::string(COGSONG_SOURCE_DIR) + "/bench/data/" + c.firstHintBoard + ".json"});
      WriteFile(d.path() / "s.txt", "wait 1000000\n");
    } else {
      WriteFile(d.path() / "data/prefs.json", R"({"game_lvl": 3, "first_hint": 1})");
      // The progress changes (the next level) before the quit.
      WriteFile(d.path() / "s.txt", "wait 10\ntap nextLevelButton\nwait 1000000\n");
    }
    auto game = StartGame(args, On(DisplayName()));
    const Window w = x.Find(game.pid);
    ASSERT_NE(w, 0u);
    // The next level reached; or soon after the window shows, while the hint searches.
    std::this_thread::sleep_for(std::chrono::milliseconds(c.firstHintBoard ? 300 : 1500));
    const Clock::time_point asked = Clock::now();
    if (c.ctrlQ) {
      const std::string cmd = "DISPLAY='" + std::string(DisplayName()) + "' xdotool key --window " + std::to_string(w) + " ctrl+q";
      ASSERT_EQ(std::system(cmd.c_str()), 0);
    } else {
      x.Close(w);
    }
    const auto r = WaitGame(game);
    const double seconds = std::chrono::duration<double>(Clock::now() - asked).count();
    std::printf("[ quit      ] %s: the process ended %.3f s after it was asked\n", c.name, seconds);
    ASSERT_EQ(r.status, 0) << r.err;
    if (c.firstHintBoard)
      EXPECT_EQ(Prefs(d).value("game_lvl", 0), 1) << "the progress saved on the way out";
    else
      EXPECT_EQ(Prefs(d).value("game_lvl", 0), 4) << "the progress saved on the way out";
  }
}

TEST(WindowScenario, AGamePadPlaysTheGameThroughSdlsGameControllers) {
  if (!XView(DisplayName()).ok()) GTEST_SKIP() << "no display";
  TempDir d("window_pad");
  WriteFile(d.path() / "data/prefs.json", R"({"first_hint": 1, "Gold": 50})");
  // Level 2 is won by a move: the FourDir at (1, 1) up between the Start and the End.
  WriteFile(d.path() / "levels.json", R"({"levels": ["level.json", "two.json"]})");
  WriteFile(d.path() / "two.json", R"({"size": {"x": 3, "y": 2}, "Tiles": [[0, 0], [0, 0], [0, 0]], "Gears": [[1, 0], [0, 3], [2, 0]]})");
  const std::string dir = d.path().string() + "/";
  // Start, FourDir, a gap, End: the FourDir carried into the gap links the End but no more the
  // Start. The first press of a direction shows the cursor (on the FourDir); then A lifts, the
  // d-pad carries, A drops.
  WriteFile(d.path() / "level.json", R"({"size": {"x": 4, "y": 1}, "Tiles": [[0], [0], [0], [0]], "Gears": [[1], [3], [0], [2]]})");
  WriteFile(d.path() / "s.txt",
            "wait 5\npad dpdown\nwait 3\npad a\nwait 3\ndump " + dir + "lifted.json\npad dpright\nwait 3\npad a\nwait 3\ndump " + dir +
                "dropped.json\npad x\nwait 3\ndump " + dir + "undone.json\npad rightshoulder\nwait 5\ndump " + dir + "next.json\npad y\nwait 60\ndump " + dir +
                "hinted.json\npad leftshoulder\nwait 5\npad start\nwait 30\ndump " + dir +
                "settings.json\ntap howToPlayButton\nwait 30\ndump " + dir + "how.json\npad b\nwait 30\npad start\nwait 30\ndump " + dir +
                "closed.json\nquit\n");
  const auto r = Scenario::RunGame({"--data-dir", d / "data", "--script", d / "s.txt", "--levels", d / "levels.json"}, On(DisplayName()));
  ASSERT_EQ(r.status, 0) << r.err;
  const json lifted = json::parse(ReadFile(dir + "lifted.json"));
  EXPECT_EQ(lifted["keyboard"]["padsConnected"], 1) << "the virtual pad, plugged in through SDL";
  EXPECT_TRUE(lifted.contains("preview")) << "A lifted the gear under the cursor";
  const json dropped = json::parse(ReadFile(dir + "dropped.json"));
  EXPECT_EQ(dropped["moves"], 1) << "the d-pad carried it one tile right, A dropped it";
  EXPECT_EQ(json::parse(ReadFile(dir + "undone.json"))["moves"], 0) << "X undoes";
  EXPECT_EQ(json::parse(ReadFile(dir + "next.json"))["GameLevel"], 2) << "the right shoulder: the next level";
  const json hinted = json::parse(ReadFile(dir + "hinted.json"));
  EXPECT_EQ(hinted["hint"]["shown"], json::parse(R"({"from": [1, 1], "to": [1, 0]})")) << "Y asks for a hint: " << hinted["hint"].dump();
  EXPECT_EQ(hinted["Gold"], 5) << "and pays for it";
  const json settings = json::parse(ReadFile(dir + "settings.json"));
  EXPECT_EQ(settings["GameLevel"], 1) << "the left shoulder: back";
  EXPECT_EQ(settings["screens"]["settingsPanel"]["visible"], true) << "Start opens the settings";
  const json how = json::parse(ReadFile(dir + "how.json"));
  EXPECT_EQ(how["screens"]["howToPlayPanel"]["visible"], true);
  EXPECT_EQ(how["screens"]["howToPlayPanel"]["padButtonsShown"], true) << "How to play names the pad's buttons";
  const json closed = json::parse(ReadFile(dir + "closed.json"));
  EXPECT_EQ(closed["screens"]["howToPlayPanel"]["visible"], false) << "B backs out";
  EXPECT_EQ(closed["screens"]["settingsPanel"]["visible"], false) << "Start closes the panel on top";
}
