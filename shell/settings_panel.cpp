// SPDX-License-Identifier: MIT
#include "shell/settings_panel.h"

#include "shell/ui_main_manager.h"

// Shows and hides the settings panel and reaches the how-to-play panel through UIMainManager,
// doing without it when there is none.
void SettingsPanel::Open() { Show(); }

void SettingsPanel::Close() {
  if (UIMainManager* ui = UIMainManager::Instance())
    if (HowToPlayPanel* h = ui->howToPlayPanel.get(); h && h->IsVisible()) h->Close();
  Hide();
}

void SettingsPanel::OpenHowToPlay() {
  if (UIMainManager* ui = UIMainManager::Instance())
    if (HowToPlayPanel* h = ui->howToPlayPanel.get()) h->Open();
}

// Matches on the object's name, which MakeSwitch takes from the row's field.
SettingSwitch* SettingsPanel::Switch(const std::string& field) const {
  for (const auto& s : switches)
    if (SettingSwitch* sw = s.get(); sw && sw->gameObject()->name() == field) return sw;
  return nullptr;
}
