// SPDX-License-Identifier: MIT
// Game pads through SDL's game controller API, driven by SDL's virtual joystick: a pad plugged in
// and out is counted, each button becomes its press, the left stick leans into d-pad presses
// (with some give before it lets go), and a held direction repeats as a held key does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <vector>

#include "platform/frame.h"
#include "platform/pads.h"
#include "platform/sdl/game_pads.h"

using namespace Engine;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

class GamePadsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pads::Reset();
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!pads_.Start()) GTEST_SKIP() << "SDL has no game controllers here";
    sub_ = Pads::Subscribe([this](const PadEvent& e) { seen_.push_back(e); });
  }
  void TearDown() override {
    if (joystick_) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    Pads::Reset();
    Frame::ClearHooks();
  }

  // Plugs in a virtual pad with every button and axis of a game controller.
  void PlugIn() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.name = "test pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(index_, 0) << SDL_GetError();
    joystick_ = SDL_JoystickOpen(index_);
    ASSERT_NE(joystick_, nullptr);
    Frame(now_);
  }

  // One frame: SDL's events to the pads, their tick, then the Input phase delivers the presses.
  void Frame(Clock::time_point now) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) pads_.Handle(ev);
    pads_.Tick(now);
    Engine::Frame::Run(1.0f / 60);
  }
  void Button(SDL_GameControllerButton b, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    Frame(now_);
  }
  void Axis(SDL_GameControllerAxis a, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, a, static_cast<Sint16>(value));
    Frame(now_);
  }

  Sdl::GamePads pads_;
  int sub_ = 0;
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
  std::vector<PadEvent> seen_;
  Clock::time_point now_ = Clock::now();
};

}  // namespace

TEST_F(GamePadsTest, APadPluggedInAndOutIsCountedAndEachButtonIsItsPress) {
  EXPECT_EQ(Pads::Connected(), 0);
  PlugIn();
  EXPECT_EQ(Pads::Connected(), 1);
  const struct {
    SDL_GameControllerButton sdl;
    PadButton pad;
  } buttons[] = {
      {SDL_CONTROLLER_BUTTON_A, PadButton::A},
      {SDL_CONTROLLER_BUTTON_B, PadButton::B},
      {SDL_CONTROLLER_BUTTON_X, PadButton::X},
      {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
      {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
      {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::LeftShoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::RightShoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
  };
  for (const auto& b : buttons) {
    SCOPED_TRACE(Pads::Name(b.pad));
    seen_.clear();
    Button(b.sdl, true);
    Button(b.sdl, false);
    EXPECT_EQ(seen_, (std::vector<PadEvent>{{b.pad, false}})) << "one press, nothing on the release";
  }
  // A button the game has no use for says nothing.
  seen_.clear();
  Button(SDL_CONTROLLER_BUTTON_LEFTSTICK, true);
  Button(SDL_CONTROLLER_BUTTON_LEFTSTICK, false);
  EXPECT_TRUE(seen_.empty());

  SDL_JoystickClose(joystick_);
  joystick_ = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(index_), 0);
  index_ = -1;
  Frame(now_);
  EXPECT_EQ(Pads::Connected(), 0);
}

TEST_F(GamePadsTest, TheLeftStickLeansIntoDirectionsAndLetsGoWithSomeGive) {
  PlugIn();
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 9000);
  EXPECT_TRUE(seen_.empty()) << "a slight lean is no press";
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 20000);
  EXPECT_EQ(seen_, (std::vector<PadEvent>{{PadButton::DpadRight, false}}));
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 12000);
  EXPECT_EQ(seen_.size(), 1u) << "easing off a little still holds it";
  Axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  Axis(SDL_CONTROLLER_AXIS_LEFTY, -25000);
  Axis(SDL_CONTROLLER_AXIS_LEFTX, -30000);  // now it leans left more than up
  EXPECT_EQ(seen_, (std::vector<PadEvent>{{PadButton::DpadRight, false}, {PadButton::DpadUp, false}, {PadButton::DpadLeft, false}}));
}

TEST_F(GamePadsTest, AHeldDirectionRepeatsAsAHeldKeyDoesAndStopsWhenLetGo) {
  PlugIn();
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, true);
  ASSERT_EQ(seen_.size(), 1u);
  Frame(now_ + milliseconds(340));
  EXPECT_EQ(seen_.size(), 1u) << "not yet";
  Frame(now_ + milliseconds(360));
  Frame(now_ + milliseconds(490));
  EXPECT_EQ(seen_, (std::vector<PadEvent>{{PadButton::DpadDown, false}, {PadButton::DpadDown, true}, {PadButton::DpadDown, true}}));
  now_ += milliseconds(490);
  Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN, false);
  Frame(now_ + milliseconds(2000));
  EXPECT_EQ(seen_.size(), 3u);
  // A button that is no direction does not repeat.
  seen_.clear();
  Button(SDL_CONTROLLER_BUTTON_A, true);
  Frame(now_ + milliseconds(1000));
  EXPECT_EQ(seen_, (std::vector<PadEvent>{{PadButton::A, false}}));
}
