// SPDX-License-Identifier: MIT
// The screens' scene objects: the UI root over the camera, the UI root manager, the main panel
// (level label between the previous and next arrows, settings button, coin bar) and the result
// panel (a card with the title texts over a dimmed backdrop that takes the tap).
//
// Buttons are named after the fields (or the panel) they belong to; the script's `tap NAME`
// presses them by that name:
//   previousLevelButton  MainPanelUI::PreviousLevel
//   nextLevelButton      MainPanelUI::NextLevel
//   settingButGo         opens the settings panel
//   gameoverPanel        GameOverPanel::NextLevel (the result panel's tap to continue)
//   settingsPanel        a tap beside the settings card: closes it (so does closeSettingsButton)
//   soundSwitch, musicSwitch, vibrationSwitch, reducedMotionSwitch   the settings' switches
//                        (one per row of SettingsPanel::Rows())
//   howToPlayButton      opens the how-to-play panel over the settings
//   howToPlayPanel, closeHowToPlayButton   close it
//   chapterCardPanel, playCardButton        close a chapter's card
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "shell/ui_main_manager.h"

class ObjectPooler;
namespace Engine {
class Transform;
}

// The screens' layout in UI units: the top bar (coin bar, level list and settings buttons)
// reaches this far down from the top edge of the screen, the level bar with the tools above it
// this far up from the bottom edge, and both fit in this half width (a narrower screen shrinks
// the UI until they do).
inline constexpr float kTopBarReach = 1.0f;
inline constexpr float kLevelBarReach = 2.45f;
inline constexpr float kScreensHalfWidth = 3.6f;

struct ScreensOptions {
  // Half the screen height in UI units: the camera's orthographicSize the layout is made for.
  float referenceHalfHeight = 6.5f;
  float referenceHalfWidth = kScreensHalfWidth;
  bool showGameOver = true;
  bool showInGameUI = true;
  // The board's tile and gear templates, for the pictures of the how-to-play panel (none: the
  // panel shows its texts only).
  const ObjectPooler* pieces = nullptr;
  // The board's background, behind those pictures.
  Engine::ColorRGBA boardColor{0.16f, 0.13f, 0.2f, 1};
};

// Creates the screens' objects (call it inside a scene build); returns the UI root manager.
UIMainManager* BuildScreens(const ScreensOptions& options = {});

// Presses the button named `name` (see above) when it is pressable; false when the screens
// have no button of that name. A button that exists but cannot be pressed now (its panel is
// hidden, or it is deactivated) is left alone, and the result is still true.
bool TapScreen(const std::string& name);

// Read and set-up access to the panels' private fields, for the scene builder, the state dump
// and tests.
struct ScreensAccess {
  static Engine::UIText* levelTxt(const MainPanelUI& p) { return p.levelTxt.get(); }
  static Engine::GameObject* settingButGo(const MainPanelUI& p) { return p.settingButGo.get(); }
  static Engine::UIText* titleTxt1(const GameOverPanel& p) { return p.titleTxt1.get(); }
  static Engine::UIText* titleTxt2(const GameOverPanel& p) { return p.titleTxt2.get(); }
  static Engine::UIText* continueTxt(const GameOverPanel& p) { return p.continueTxt.get(); }
  static Engine::UIEffect* titleBgEff(const GameOverPanel& p) { return p.titleBgEff.get(); }
  static bool isWin(const GameOverPanel& p) { return p.isWin; }
  static Engine::UIText* rewardTxt(const GameOverPanel& p) { return p.rewardTxt.get(); }
  static void SetReward(GameOverPanel& p, Engine::UIText* reward) { p.rewardTxt = reward; }
  static bool showGameOver(const UIMainManager& m) { return m.showGameOver; }
  static bool showInGameUI(const UIMainManager& m) { return m.showInGameUI; }

  static void Set(MainPanelUI& p, Engine::GameObject* settingButGo, Engine::UIText* levelTxt) {
    p.settingButGo = settingButGo;
    p.levelTxt = levelTxt;
  }
  static void SetTools(MainPanelUI& p, Engine::UIText* moves, Engine::GameObject* undo, Engine::GameObject* redo,
                       Engine::GameObject* restart, Engine::GameObject* hint, Engine::GameObject* levelSelect) {
    p.movesTxt = moves;
    p.undoButton = undo;
    p.redoButton = redo;
    p.restartButton = restart;
    p.hintButton = hint;
    p.levelSelectButton = levelSelect;
  }
  static Engine::UIText* movesTxt(const MainPanelUI& p) { return p.movesTxt.get(); }
  static void SetLevelButtons(MainPanelUI& p, Engine::GameObject* previous, Engine::GameObject* next, Engine::GameObject* backToEditor) {
    p.previousLevelButton = previous;
    p.nextLevelButton = next;
    p.backToEditorButton = backToEditor;
  }
  static void Set(LevelSelectPanel& p, Engine::UIText* title, Engine::UIText* info, Engine::GameObject* prev, Engine::GameObject* next,
                  Engine::GameObject* close, std::vector<Engine::Ref<Engine::GameObject>> buttons) {
    p.pageTitleTxt = title;
    p.pageInfoTxt = info;
    p.previousPageButton = prev;
    p.nextPageButton = next;
    p.closeLevelSelectButton = close;
    p.levelButtons = std::move(buttons);
  }
  static Engine::UIText* pageTitleTxt(const LevelSelectPanel& p) { return p.pageTitleTxt.get(); }
  static void SetCodeLine(LevelSelectPanel& p, Engine::UIText* code, Engine::UIText* myLevelsLabel) {
    p.codeTxt = code;
    p.myLevelsLabel = myLevelsLabel;
  }
  static void Set(LevelCardPanel& p, Engine::UIText* title, Engine::UIText* line1, Engine::UIText* line2,
                  std::vector<Engine::Ref<Engine::GameObject>> buttons) {
    p.titleTxt = title;
    p.line1Txt = line1;
    p.line2Txt = line2;
    p.buttons = std::move(buttons);
  }
  static void Set(MessagePanel& p, Engine::UIText* title, Engine::UIText* line1, Engine::UIText* line2, Engine::GameObject* undo,
                  Engine::GameObject* restart, Engine::GameObject* close) {
    p.titleTxt = title;
    p.messageTxt1 = line1;
    p.messageTxt2 = line2;
    p.messageUndoButton = undo;
    p.messageRestartButton = restart;
    p.closeMessageButton = close;
  }
  static void SetOk(MessagePanel& p, Engine::GameObject* ok, Engine::UIText* line3) {
    p.messageOkButton = ok;
    p.messageTxt3 = line3;
  }
  static void Set(EndingPanel& p, Engine::UIText* summary, Engine::UIText* next, Engine::GameObject* playOn) {
    p.summaryTxt = summary;
    p.nextTxt = next;
    p.playOnButton = playOn;
  }
  static Engine::UIText* summaryTxt(const EndingPanel& p) { return p.summaryTxt.get(); }
  static Engine::UIText* headTxt(const EndingPanel& p) { return p.headTxt.get(); }
  static void SetHead(EndingPanel& p, Engine::UIText* head) { p.headTxt = head; }
  static Engine::UIText* nextTxt(const EndingPanel& p) { return p.nextTxt.get(); }
  static void Set(GameOverPanel& p, Engine::UIText* t1, Engine::UIText* t2, Engine::UIText* cont, Engine::UIEffect* eff) {
    p.titleTxt1 = t1;
    p.titleTxt2 = t2;
    p.continueTxt = cont;
    p.titleBgEff = eff;
  }
  static Engine::GameObject* closeSettingsButton(const SettingsPanel& p) { return p.closeSettingsButton.get(); }
  static Engine::GameObject* howToPlayButton(const SettingsPanel& p) { return p.howToPlayButton.get(); }
  static Engine::GameObject* closeHowToPlayButton(const HowToPlayPanel& p) { return p.closeHowToPlayButton.get(); }

  static void Set(SettingsPanel& p, std::vector<Engine::Ref<SettingSwitch>> switches, std::vector<Engine::Ref<SettingChoice>> choices,
                  Engine::GameObject* close, Engine::GameObject* how) {
    p.switches = std::move(switches);
    p.choices = std::move(choices);
    p.closeSettingsButton = close;
    p.howToPlayButton = how;
  }
  static void Set(HowToPlayPanel& p, Engine::GameObject* close, Engine::GameObject* padNote) {
    p.closeHowToPlayButton = close;
    p.padNote = padNote;
  }
  static void Set(ChapterCardPanel& p, Engine::UIText* title, Engine::UIText* name, Engine::UIText* card, Engine::GameObject* play,
                  std::vector<Engine::Ref<Engine::GameObject>> art) {
    p.titleTxt = title;
    p.nameTxt = name;
    p.cardTxt = card;
    p.playButton = play;
    p.art = std::move(art);
  }
  static Engine::UIText* titleTxt(const ChapterCardPanel& p) { return p.titleTxt.get(); }
  static Engine::UIText* nameTxt(const ChapterCardPanel& p) { return p.nameTxt.get(); }
  static Engine::UIText* cardTxt(const ChapterCardPanel& p) { return p.cardTxt.get(); }
  static void Set(EditorPanel& p, Engine::UIText* name, Engine::UIText* verdict, Engine::UIText* message, Engine::UIImage* mark,
                  Engine::GameObject* undo, Engine::GameObject* redo, Engine::GameObject* copy, std::vector<Engine::Ref<Engine::GameObject>> palette,
                  std::vector<Engine::Ref<Engine::Transform>> sides) {
    p.nameTxt = name;
    p.verdictTxt = verdict;
    p.messageTxt = message;
    p.verdictMark = mark;
    p.undoEditButton = undo;
    p.redoEditButton = redo;
    p.copyCodeButton = copy;
    p.paletteButtons = std::move(palette);
    p.sides = std::move(sides);
  }
  static void SetBottom(EditorPanel& p, Engine::Transform* bottomBar, std::vector<Engine::Ref<Engine::Transform>> tools) {
    p.bottomBar = bottomBar;
    p.tools = std::move(tools);
  }
  static Engine::UIText* nameTxt(const EditorPanel& p) { return p.nameTxt.get(); }
  static Engine::UIText* verdictTxt(const EditorPanel& p) { return p.verdictTxt.get(); }
  static Engine::UIText* messageTxt(const EditorPanel& p) { return p.messageTxt.get(); }
  static void Set(RenamePanel& p, Engine::UIText* title, Engine::UIText* field, Engine::UIText* fault) {
    p.titleTxt = title;
    p.fieldTxt = field;
    p.faultTxt = fault;
  }
  static Engine::UIText* titleTxt(const RenamePanel& p) { return p.titleTxt.get(); }
  static Engine::UIText* faultTxt(const RenamePanel& p) { return p.faultTxt.get(); }
  static void Set(UIMainManager& m, Engine::UIPanel* background, bool showGameOver, bool showInGameUI) {
    m.background = background;
    m.showGameOver = showGameOver;
    m.showInGameUI = showInGameUI;
  }
};
