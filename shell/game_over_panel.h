// SPDX-License-Identifier: MIT
// The result panel: shown five seconds after a level ends, says how it ended, and on a tap goes
// on to the next level after a win, to the same level again otherwise.
//
// A panel belongs to the level it was asked for: a level start (another level, or the same one
// built again) cancels one still waiting and hides one showing, so it never shows over the new
// board. A tap on the board while it waits shows it at once (ShowNow).
#pragma once
#include "platform/routine.h"
#include "puzzle/puzzle_services.h"
#include "shell/base_ui.h"
#include "shell/game_manager.h"

struct ScreensAccess;

class GameOverPanel : public BaseUI {
  ENGINE_COMPONENT(GameOverPanel)
 public:
  GameOverPanel() = default;
  // A copy waits for nothing.
  GameOverPanel(const GameOverPanel& o)
      : BaseUI(o),
        titleTxt1(o.titleTxt1),
        titleTxt2(o.titleTxt2),
        continueTxt(o.continueTxt),
        titleBgEff(o.titleBgEff),
        rewardTxt(o.rewardTxt),
        isWin(o.isWin) {}

  // Starts the 5-second wait, owned by the panel.
  void WaitToShow(bool isWin);
  // Fills the texts and the title background's effect for the outcome, then shows the panel.
  void SetInfo(bool _isWin);
  // The panel's tap: hides it, advances the level after a win, rebuilds the board.
  void NextLevel();

  // Whether the 5-second wait runs.
  bool IsWaiting() const { return static_cast<bool>(waiting_); }
  // Ends the wait and shows the panel now; false when nothing waits.
  bool ShowNow();
  // Ends the wait, and hides the panel when it shows.
  void Cancel();
  // The line under the title after a win: "3 moves (par 3) · +15 gold", or the best when the
  // win brought nothing ("5 moves · best 3").
  static std::string RewardText(const GameManager::LastWin& w);

  // While enabled, a level start cancels the panel.
  void OnEnable() override;
  void OnDisable() override;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    BaseUI::RemapRefs(ctx);
    ctx.Remap(titleTxt1);
    ctx.Remap(titleTxt2);
    ctx.Remap(continueTxt);
    ctx.Remap(titleBgEff);
    ctx.Remap(rewardTxt);
  }

 private:
  friend struct ScreensAccess;
  Engine::Routine CoWaitToShow(bool isWin);
  void OnBoardChanged(const BoardChangedEvent& e);

  Engine::Ref<Engine::UIText> titleTxt1;
  Engine::Ref<Engine::UIText> titleTxt2;
  Engine::Ref<Engine::UIText> continueTxt;
  Engine::Ref<Engine::UIEffect> titleBgEff;
  Engine::Ref<Engine::UIText> rewardTxt;
  bool isWin = false;
  Engine::Coroutine waiting_;
  bool waitingWin_ = false;
  // The level of the database the panel shows the end of (0: none of them).
  int shownLevel_ = 0;
};
