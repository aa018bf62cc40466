// SPDX-License-Identifier: MIT
// The keyboard on the real level controller, touch input and screens: the board's keys, the
// cursor that lifts and drops, and the ring over a panel's buttons.
#include <gtest/gtest.h>

#include "board_rig.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/time.h"
#include "shell/board_marks_scene.h"
#include "shell/game_keys.h"
#include "shell/input_controller.h"
#include "shell/screens_scene.h"

using namespace Engine;

namespace {

// One step of game time, a sixtieth of a second, so frame counts below turn into time: 60 frames
// are one second.
constexpr float kDt = 1.0f / 60;

// The fixture plays on one rig at a time. Start builds the levels and a scene with camera,
// screens, input controller and keys; Press and Run then drive it frame by frame, and the tests
// read the outcome from the rig, the profile and the panels.
class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  // Scene, clock, touches, keys, preferences and the quit request are global, so they are cleared
  // both before and after a test. Otherwise the saved level or the ctrl+q of one test would show
  // up in the next.
  static void Reset() {
    Scene::Clear();
    Time::Reset();
    Touch::Reset();
    Keys::Reset();
    PlayerPrefs::Reset();
    Application::ClearQuitRequest();
  }

  // Level k: row 0 S . . E, row 1 . F L F with a Locked tile at (2, 1), k - 1 empty columns more
  // on the right (so the width tells the level).
  void Start(int levels = 3, int saved = 0) {
    // With saved at 0 the preference stays unset, and the game picks its own first level.
    if (saved > 0) PlayerPrefs::SetInt("game_lvl", saved);
    rig = BoardRig();
    auto db = std::make_shared<LevelDatabase>();
    for (int k = 1; k <= levels; ++k) {
      auto l = BoardRig::Level(3 + k, 2,
                               {{0, 0, GearType::Start}, {3, 0, GearType::End}, {1, 1, GearType::FourDir}, {3, 1, GearType::FourDir}});
      l->Tiles(2, 1) = TileType::Locked;
      db->levels.push_back(l);
    }
    // The order matters: BuildKeys hangs its objects under the parent of the screens, so
    // BuildScreens has to come first.
    rig.BuildScene(db, [&] {
      GameObject* cam = GameObject::Create("Main Camera");
      cam->transform()->position({0, 0, -10});
      auto* c = cam->AddComponent<Camera>();
      c->isMain = true;
      c->orthographicSize = 6.5f;
      ui = BuildScreens();
      GameObject::Create("InputController")->AddComponent<InputController>();
      keys = BuildKeys(ui->transform()->parent());
    });
  }
  static void Press(const std::string& combo, int frames = 1) {
    // A failed ASSERT here leaves only Press, not the calling test, which goes on and fails at its
    // own checks.
    const std::optional<KeyEvent> k = Keys::ParseCombo(combo);
    ASSERT_TRUE(k) << combo;
    Keys::Post(*k);
    for (int i = 0; i < frames; ++i) Frame::Run(kDt);
  }
  static void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame::Run(kDt);
  }
  InputController* input() const { return InputController::Instance(); }
  int level() const { return rig.gm->PlayerProfile()->GameLevel; }

  BoardRig rig;
  // Both pointers are set by Start and refer to objects of the scene, so after a Reset they are
  // stale until the next Start.
  UIMainManager* ui = nullptr;
  GameKeys* keys = nullptr;
};

TEST_F(KeyboardTest, TheBoardsKeysRunTheirCommands) {
  struct Case {
    const char* combo;
    int moves;    // moves made before the key (each on the history)
    int undos;    // undos made before the key
    int level;    // the level it starts on
    int wantMoves, wantHistory, wantLevel;
  };
  // Restart goes on the history as a step of its own: after two moves, "r" brings the moves to 0
  // and the history to 3. The last two rows hold combinations bound to nothing here, so a modifier
  // must not be ignored: shift+r leaves both counts at 2.
  const Case cases[] = {
      {"ctrl+z", 2, 0, 1, 1, 1, 1},   {"u", 2, 0, 1, 1, 1, 1},        {"ctrl+y", 2, 1, 1, 2, 2, 1},
      {"shift+u", 2, 1, 1, 2, 2, 1},  {"r", 2, 0, 1, 0, 3, 1},        {"]", 0, 0, 1, 0, 0, 2},
      {"PageDown", 0, 0, 2, 0, 0, 3}, {"[", 0, 0, 2, 0, 0, 1},        {"PageUp", 0, 0, 3, 0, 0, 2},
      {"shift+r", 2, 0, 1, 2, 2, 1},  {"ctrl+u", 2, 0, 1, 2, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.combo);
    // SetUp runs once for the whole table, so each row clears the state itself before it builds
    // its level.
    Reset();
    Start(3, c.level);
    if (c.moves > 0) {
      ASSERT_TRUE(rig.gc->ApplyMove({{1, 1}, {1, 0}}));
    }
    if (c.moves > 1) {
      ASSERT_TRUE(rig.gc->ApplyMove({{3, 1}, {2, 1}}));
    }
    for (int u = 0; u < c.undos; ++u) ASSERT_TRUE(rig.gc->Undo());
    Press(c.combo);
    EXPECT_EQ(rig.gc->Moves(), c.wantMoves);
    EXPECT_EQ(rig.gc->HistoryDepth(), c.wantHistory);
    EXPECT_EQ(level(), c.wantLevel);
    // The width proves that the board itself was swapped, not just the number in the profile:
    // level 2 is 5 columns wide.
    EXPECT_EQ(rig.gc->gridSize().x, 3 + c.wantLevel);
  }
}

TEST_F(KeyboardTest, TheCursorLiftsCarriesAndDropsAPieceAndEscapePutsItBack) {
  Start();
  EXPECT_FALSE(keys->CursorShown());
  EXPECT_EQ(keys->CursorCell(), (Vec2i{1, 1})) << "on the first piece that lifts";
  Press("Left");
  EXPECT_TRUE(keys->CursorShown());
  EXPECT_EQ(keys->CursorCell(), (Vec2i{1, 1})) << "the first arrow only shows it";
  EXPECT_TRUE(keys->cursor->activeSelf());
  EXPECT_EQ(keys->cursor->transform()->position(), rig.gc->CellPosition(1, 1));

  Press("space");
  ASSERT_TRUE(input()->IsDragging());
  EXPECT_EQ(input()->Holder(), InputController::kKeyboard);
  // Taken while the drag lasts, to follow the same piece through the next key.
  Gear* held = input()->SelectedGear();
  Press("Up");
  EXPECT_EQ(keys->CursorCell(), (Vec2i{1, 0}));
  const Vec3 over = held->transform()->position();
  EXPECT_NEAR(over.x, rig.gc->CellPosition(1, 0).x, 0.05f) << "the held piece follows the cursor";
  EXPECT_NEAR(over.y, rig.gc->CellPosition(1, 0).y, 0.05f);
  Press("Up");
  EXPECT_EQ(keys->CursorCell(), (Vec2i{1, 0})) << "the cursor stays on the board";
  Press("Return");
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(rig.gc->CurrentBoard().Piece({1, 0}), GearType::FourDir);
  EXPECT_EQ(rig.gc->Moves(), 1);

  // Lifted again and carried off, Escape sends it home.
  Press("space");
  ASSERT_TRUE(input()->IsDragging());
  // The piece goes from (1, 0) over (2, 0), so Escape has a distance to undo. Home is the cell of
  // this lift, not (1, 1) where the level began, and a cancelled lift adds no move.
  Press("Right");
  Press("Escape");
  EXPECT_FALSE(input()->IsDragging());
  EXPECT_EQ(rig.gc->CurrentBoard().Piece({1, 0}), GearType::FourDir);
  EXPECT_EQ(rig.gc->Moves(), 1);
  EXPECT_FALSE(ui->AnyPopupOpen()) << "that Escape put the piece back, no more";

  // On a piece that cannot be lifted, the press lifts nothing.
  Press("Left");
  // Two steps lead from (2, 0), where the piece was carried, to the Start piece at (0, 0).
  Press("Left");
  ASSERT_EQ(keys->CursorCell(), (Vec2i{0, 0}));
  Press("space");
  EXPECT_FALSE(input()->IsDragging());
}

TEST_F(KeyboardTest, WithAPanelOpenTheKeysMoveARingOverItsButtonsAndPressThem) {
  Start();
  Press("Escape");
  SettingsPanel& settings = *ui->settingsPanel.get();
  ASSERT_TRUE(settings.IsVisible()) << "Escape with nothing open opens the settings";
  // A third of a second passes before the first arrow key.
  Run(20);
  Press("Down");
  ASSERT_NE(keys->FocusedButton(), nullptr);
  EXPECT_EQ(keys->FocusedButton()->gameObject()->name(), "closeSettingsButton") << "the first in reading order";
  Press("Down");
  EXPECT_EQ(keys->FocusedButton()->gameObject()->name(), "soundSwitch");
  EXPECT_TRUE(keys->buttonFocus->activeSelf());
  Press("Down");
  EXPECT_EQ(keys->FocusedButton()->gameObject()->name(), "musicSwitch");
  Press("Tab");
  EXPECT_EQ(keys->FocusedButton()->gameObject()->name(), "vibrationSwitch");
  Press("Tab");
  EXPECT_EQ(keys->FocusedButton()->gameObject()->name(), "reducedMotionSwitch");
  Press("shift+Tab");
  EXPECT_EQ(keys->FocusedButton()->gameObject()->name(), "vibrationSwitch");
  Press("Down");
  EXPECT_EQ(keys->FocusedButton()->gameObject()->name(), "reducedMotionSwitch");
  // The board's keys wait while the panel is open.
  Press("]");
  EXPECT_EQ(level(), 1);
  // The ring still stands on the reduced motion switch, since "]" did not move it. The default of
  // -1 in the check tells a switch never written from one written as 0.
  Press("Return");
  EXPECT_EQ(PlayerPrefs::GetInt("reduced_motion", -1), 1);
  Press("Escape");
  EXPECT_FALSE(settings.IsVisible());
  EXPECT_FALSE(keys->buttonFocus->activeSelf());
}

TEST_F(KeyboardTest, ReturnContinuesFromTheResultPanelAndCtrlQQuits) {
  Start();
  ASSERT_TRUE(rig.gc->ApplyMove({{1, 1}, {1, 0}}));
  // This fills the last gap of row 0, which now reads S F F E and joins Start to End.
  ASSERT_TRUE(rig.gc->ApplyMove({{3, 1}, {2, 0}}));
  rig.gc->DoCheckRotateGear();
  ASSERT_EQ(rig.gc->battleState, BattleState::GameOver);
  // Just over five seconds, by which time the result panel has to be up.
  Run(301);
  ASSERT_TRUE(ui->gameoverPanel->IsVisible());
  Press("Return");
  EXPECT_EQ(level(), 2);
  EXPECT_FALSE(ui->gameoverPanel->IsVisible());
  // Checked before ctrl+q, so that the request seen afterwards can come from that key alone.
  EXPECT_FALSE(Application::isQuitRequested());
  Press("ctrl+q");
  EXPECT_TRUE(Application::isQuitRequested());
}

}  // namespace
