// SPDX-License-Identifier: MIT
#include "shell/message_panel.h"

#include "shell/game_commands.h"

// Writes a message into the panel's labels and buttons, then shows it. No copy of the message is
// kept: the readers further down ask the widgets themselves. A widget that isn't set is skipped,
// so the rest still works.
void MessagePanel::ShowMessage(const std::string& title, const std::vector<std::string>& lines, bool offerWayOut) {
  if (titleTxt) titleTxt->text(title);
  Engine::UIText* texts[kLines] = {messageTxt1.get(), messageTxt2.get(), messageTxt3.get()};
  // Slots past the given lines are blanked, or an earlier message would show through; a fourth
  // line is dropped.
  for (std::size_t i = 0; i < kLines; ++i)
    if (texts[i]) texts[i]->text(i < lines.size() ? lines[i] : std::string());
  if (messageUndoButton) messageUndoButton->SetActive(offerWayOut);
  if (messageRestartButton) messageRestartButton->SetActive(offerWayOut);
  if (messageOkButton) messageOkButton->SetActive(!offerWayOut);
  Show();
}

void MessagePanel::UndoAndClose() {
  GameCommands::Undo();
  Close();
}

void MessagePanel::RestartAndClose() {
  GameCommands::Restart();
  Close();
}

std::string MessagePanel::Title() const { return titleTxt ? titleTxt->text() : std::string(); }

std::string MessagePanel::Line(int i) const {
  // 0 or 4 finds no label and reads as empty.
  const Engine::UIText* t = i == 1 ? messageTxt1.get() : i == 2 ? messageTxt2.get() : i == 3 ? messageTxt3.get() : nullptr;
  return t ? t->text() : std::string();
}

bool MessagePanel::OffersWayOut() const { return messageUndoButton && messageUndoButton->activeSelf(); }
