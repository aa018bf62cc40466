#include "shell/ui_main_manager.h"

#include <algorithm>

#include "core/events/event_manager.h"

namespace {
using Korvane::Core::Runtime::EventManager::EventDelegate;
using Korvane::Core::Runtime::EventManager::EventManager;
}  // namespace

UIMainManager::UIMainManager(const UIMainManager& o)
    : Singleton(o),
      mainUIPanel(o.mainUIPanel),
      gameoverPanel(o.gameoverPanel),
      coinBarPanelGo(o.coinBarPanelGo),
      settingsPanel(o.settingsPanel),
      howToPlayPanel(o.howToPlayPanel),
      background(o.background),
      showGameOver(o.showGameOver),
      showInGameUI(o.showInGameUI),
      queuePopup_(o.queuePopup_ ? std::make_unique<PopupQueue>(*o.queuePopup_) : nullptr) {}

void UIMainManager::MakeQueue() { queuePopup_ = std::make_unique<PopupQueue>(); }

void UIMainManager::Start() {
  MakeQueue();
  Engine::UI::SetupBackground(background ? background->gameObject() : nullptr, transform());
  OnShowInGaemUIChanged();
}

void UIMainManager::OnEnable() { EventManager::Instance().AddListener(EventDelegate<LevelWonEvent>(this, &UIMainManager::OnLevelWon)); }

void UIMainManager::OnDisable() {
  EventManager::Instance().RemoveListener(EventDelegate<LevelWonEvent>(this, &UIMainManager::OnLevelWon));
}

void UIMainManager::OnLevelWon(const LevelWonEvent&) {
  // Only the registered root shows the panel (a surplus copy waits for its removal).
  if (Instance() == this) CheckShowGameOver(true);
}

void UIMainManager::OnShowInGaemUIChanged() {
  mainUIPanel->ShowUI(showInGameUI);
  coinBarPanelGo->SetActive(showInGameUI);
}

void UIMainManager::CheckShowGameOver(bool isWin) {
  if (showGameOver) gameoverPanel->WaitToShow(isWin);
}

void UIMainManager::AddQueuePopup(Engine::UIPanel* _uiElement) {
  if (!queuePopup_) MakeQueue();
  const Engine::Ref<Engine::UIPanel> e(_uiElement);
  if (std::find(queuePopup_->begin(), queuePopup_->end(), e) == queuePopup_->end()) queuePopup_->push_back(e);
}

void UIMainManager::OpenSettings() {
  if (SettingsPanel* s = settingsPanel.get()) s->Open();
}

bool UIMainManager::AnyPopupOpen() const {
  const SettingsPanel* s = settingsPanel.get();
  const HowToPlayPanel* h = howToPlayPanel.get();
  return (s && s->IsVisible()) || (h && h->IsVisible());
}
