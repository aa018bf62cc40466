// SPDX-License-Identifier: MIT
#include "shell/ui_main_manager.h"

#include <algorithm>

#include "core/events/event_manager.h"
#include "platform/prefs.h"
#include "shell/game_manager.h"
#include "shell/player_pref_parameter.h"

namespace {
using Korvane::Core::Runtime::EventManager::EventDelegate;
using Korvane::Core::Runtime::EventManager::EventManager;
}  // namespace

// Connects game events to the panels: a won level leads to the result panel, a level's start to
// its chapter's card, and the pop-ups are searched and closed from the top down through TopDown.
// The event listeners live from OnEnable to OnDisable, and both handlers act on the registered
// instance alone. Most pop-up panels may be unset, and are then passed over. The copy constructor
// is spelled out because a unique_ptr cannot be copied: a clone gets its own queue with the same
// entries, or none.
UIMainManager::UIMainManager(const UIMainManager& o)
    : Singleton(o),
      mainUIPanel(o.mainUIPanel),
      gameoverPanel(o.gameoverPanel),
      coinBarPanelGo(o.coinBarPanelGo),
      settingsPanel(o.settingsPanel),
      howToPlayPanel(o.howToPlayPanel),
      levelSelectPanel(o.levelSelectPanel),
      messagePanel(o.messagePanel),
      endingPanel(o.endingPanel),
      chapterCardPanel(o.chapterCardPanel),
      editorPanel(o.editorPanel),
      renamePanel(o.renamePanel),
      levelCardPanel(o.levelCardPanel),
      background(o.background),
      showGameOver(o.showGameOver),
      showInGameUI(o.showInGameUI),
      queuePopup_(o.queuePopup_ ? std::make_unique<PopupQueue>(*o.queuePopup_) : nullptr) {}

// Starts an empty queue; the entries of an earlier one are dropped.
void UIMainManager::MakeQueue() { queuePopup_ = std::make_unique<PopupQueue>(); }

void UIMainManager::Start() {
  MakeQueue();
  Engine::UI::SetupBackground(background ? background->gameObject() : nullptr, transform());
  OnShowInGaemUIChanged();
}

void UIMainManager::OnEnable() {
  EventManager::Instance().AddListener(EventDelegate<LevelWonEvent>(this, &UIMainManager::OnLevelWon));
  EventManager::Instance().AddListener(EventDelegate<BoardChangedEvent>(this, &UIMainManager::OnBoardChanged));
}

// Mirrors OnEnable pair for pair: an event added there needs its removal here, with the same
// object and method, or a disabled manager stays subscribed.
void UIMainManager::OnDisable() {
  EventManager::Instance().RemoveListener(EventDelegate<LevelWonEvent>(this, &UIMainManager::OnLevelWon));
  EventManager::Instance().RemoveListener(EventDelegate<BoardChangedEvent>(this, &UIMainManager::OnBoardChanged));
}

void UIMainManager::OnBoardChanged(const BoardChangedEvent& e) {
  // Other reasons for a board change are ignored. The instance check keeps a surplus copy from
  // opening the card as well.
  if (e.reason == BoardChangedEvent::Reason::LevelStart && Instance() == this) CheckShowChapterCard();
}

void UIMainManager::OnLevelWon(const LevelWonEvent&) {
  // Only the registered root shows the panel (a surplus copy waits for its removal).
  if (Instance() == this) CheckShowGameOver(true);
}

// Both references must be set before Start gets here; they are not tested for being empty as the
// pop-up panels are.
void UIMainManager::OnShowInGaemUIChanged() {
  mainUIPanel->ShowUI(showInGameUI);
  coinBarPanelGo->SetActive(showInGameUI);
}

void UIMainManager::CheckShowGameOver(bool isWin) {
  if (showGameOver) gameoverPanel->WaitToShow(isWin);
}

void UIMainManager::AddQueuePopup(Engine::UIPanel* _uiElement) {
  // A pop-up may be queued before Start has made the queue.
  if (!queuePopup_) MakeQueue();
  const Engine::Ref<Engine::UIPanel> e(_uiElement);
  if (std::find(queuePopup_->begin(), queuePopup_->end(), e) == queuePopup_->end()) queuePopup_->push_back(e);
}

void UIMainManager::OpenSettings() {
  if (SettingsPanel* s = settingsPanel.get()) s->Open();
}

namespace {
// The pop-ups from the top down: a later one lies over the ones before it.
template <class F>
bool TopDown(const UIMainManager& m, F fn) {
  // The order must match how the panels are layered, and a new pop-up has to be entered here or
  // the three functions below miss it. The result panel and the editor panel are not listed.
  BaseUI* panels[] = {m.endingPanel.get(),   m.chapterCardPanel.get(), m.messagePanel.get(),    m.renamePanel.get(),
                      m.howToPlayPanel.get(), m.settingsPanel.get(),    m.levelCardPanel.get(), m.levelSelectPanel.get()};
  // Stops at the first visible panel for which fn returns true; a false would pass the search on
  // to the next one down.
  for (BaseUI* p : panels)
    if (p && p->IsVisible() && fn(*p)) return true;
  return false;
}
}  // namespace

void UIMainManager::OpenLevelSelect() {
  if (LevelSelectPanel* l = levelSelectPanel.get()) l->Open();
}

bool UIMainManager::AnyPopupOpen() const {
  return TopDown(*this, [](BaseUI&) { return true; });
}

BaseUI* UIMainManager::TopPopup() const {
  BaseUI* top = nullptr;
  TopDown(*this, [&top](BaseUI& p) {
    top = &p;
    return true;
  });
  return top;
}

bool UIMainManager::CloseTopPopup() {
  // One pop-up a call: with a message over the settings, the message is hidden and the settings
  // stay.
  return TopDown(*this, [](BaseUI& p) {
    p.Hide();
    return true;
  });
}

bool UIMainManager::CheckShowEnding(int wonLevelInDatabase) {
  GameManager* gm = GameManager::Instance();
  EndingPanel* card = endingPanel.get();
  if (!gm || !card || !gm->levelDatabase) return false;
  // wonLevelInDatabase counts from 1, so the last level's number equals the size: of 40 levels, 40
  // matches.
  const int last = static_cast<int>(gm->levelDatabase->levels.size());
  if (wonLevelInDatabase != last || Engine::PlayerPrefs::GetInt(PlayerPrefParameter::ALL_LEVELS_DONE, 0) == 1) return false;
  // Stored before the card opens, so a later win of the last level finds the flag and returns
  // false.
  Engine::PlayerPrefs::SetInt(PlayerPrefParameter::ALL_LEVELS_DONE, 1);
  card->Open();
  return true;
}

bool UIMainManager::CheckShowChapterCard() {
  const GameManager* gm = GameManager::Instance();
  ChapterCardPanel* card = chapterCardPanel.get();
  if (!gm || !card || !gm->levelDatabase || !gm->CurrentLevel) return false;
  const LevelData& level = *gm->CurrentLevel;
  // The endless test comes first, so OpenOnce is not called for a level whose endless is not 0.
  return level.endless == 0 && card->OpenOnce(*gm->levelDatabase, level.chapter);
}
