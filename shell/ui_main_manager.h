// SPDX-License-Identifier: MIT
// The root of the user interface: holds both panels, decides whether the in-game interface and
// the result panel are shown at all, and sets up the UI package's shared background.
#pragma once
#include <deque>
#include <memory>

#include "core/singleton/singleton.h"
#include "platform/ui.h"
#include "puzzle/puzzle_services.h"
#include "shell/chapter_card_panel.h"
#include "shell/editor_panel.h"
#include "shell/ending_panel.h"
#include "shell/game_over_panel.h"
#include "shell/how_to_play_panel.h"
#include "shell/level_card_panel.h"
#include "shell/level_select_panel.h"
#include "shell/message_panel.h"
#include "shell/rename_panel.h"
#include "shell/main_panel_ui.h"
#include "shell/settings_panel.h"

struct ScreensAccess;

class UIMainManager : public Korvane::Core::Runtime::Singleton::Singleton<UIMainManager> {
  ENGINE_COMPONENT(UIMainManager)
 public:
  using PopupQueue = std::deque<Engine::Ref<Engine::UIPanel>>;

  UIMainManager() = default;
  UIMainManager(const UIMainManager& o);

  Engine::Ref<MainPanelUI> mainUIPanel;
  Engine::Ref<GameOverPanel> gameoverPanel;
  Engine::Ref<Engine::GameObject> coinBarPanelGo;
  Engine::Ref<SettingsPanel> settingsPanel;
  Engine::Ref<HowToPlayPanel> howToPlayPanel;
  Engine::Ref<LevelSelectPanel> levelSelectPanel;
  Engine::Ref<MessagePanel> messagePanel;
  Engine::Ref<EndingPanel> endingPanel;
  Engine::Ref<ChapterCardPanel> chapterCardPanel;
  Engine::Ref<EditorPanel> editorPanel;
  Engine::Ref<RenamePanel> renamePanel;
  Engine::Ref<LevelCardPanel> levelCardPanel;

  // Pop-ups waiting to be shown, first in first out; null until the set-up (or the first
  // AddQueuePopup) makes it. Nothing takes elements out.
  const PopupQueue* QueuePopup() const { return queuePopup_.get(); }

  void Init() override {}
  // Before the first frame: the queue, the shared background, the in-game interface.
  void Start() override;
  // While enabled, a won level (LevelWonEvent from the level controller) asks for the result
  // panel: CheckShowGameOver(true); a level's start (BoardChangedEvent) for its chapter's card:
  // CheckShowChapterCard().
  void OnEnable() override;
  void OnDisable() override;

  // Asks for the result panel when the manager shows it at all.
  void CheckShowGameOver(bool isWin);
  // Queues a pop-up unless it is already queued.
  void AddQueuePopup(Engine::UIPanel* _uiElement);

  // The settings button: opens the settings panel.
  void OpenSettings();
  // The level list button.
  void OpenLevelSelect();
  // Whether a pop-up panel (settings, how to play, the level list, a message, a chapter's card,
  // the ending card) is open; the result panel is not one.
  bool AnyPopupOpen() const;
  // The pop-up on top of those open, or nullptr.
  BaseUI* TopPopup() const;
  // Closes the pop-up on top; false when none is open.
  bool CloseTopPopup();
  // After the result panel's tap: the ending card, when the level it showed won (n-th of the
  // database) was the database's last and the card was never shown. Returns whether it opened.
  bool CheckShowEnding(int wonLevelInDatabase);
  // The level on the board belongs to a chapter of the database whose card was never shown: the
  // card opens. Returns whether it opened.
  bool CheckShowChapterCard();

  void CheckShowSummonSpecial() {}
  void SetDefaultBgChangeScene() {}
  void SetHomeUI() {}

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(mainUIPanel);
    ctx.Remap(gameoverPanel);
    ctx.Remap(coinBarPanelGo);
    ctx.Remap(settingsPanel);
    ctx.Remap(howToPlayPanel);
    ctx.Remap(levelSelectPanel);
    ctx.Remap(messagePanel);
    ctx.Remap(endingPanel);
    ctx.Remap(chapterCardPanel);
    ctx.Remap(editorPanel);
    ctx.Remap(renamePanel);
    ctx.Remap(levelCardPanel);
  }

 private:
  friend struct ScreensAccess;
  void OnShowInGaemUIChanged();
  void OnLevelWon(const LevelWonEvent&);
  void OnBoardChanged(const BoardChangedEvent&);
  void GetReference() {}
  void MakeQueue();

  // The template of the shared background.
  Engine::Ref<Engine::UIPanel> background;
  bool showGameOver = true;
  bool showInGameUI = true;
  // std::deque has no reserve: the initial capacity of 3 is the deque's first block.
  std::unique_ptr<PopupQueue> queuePopup_;
};
