#include "shell/message_panel.h"

#include "shell/game_commands.h"

void MessagePanel::ShowMessage(const std::string& title, const std::string& line1, const std::string& line2, bool offerWayOut) {
  if (titleTxt) titleTxt->text(title);
  if (messageTxt1) messageTxt1->text(line1);
  if (messageTxt2) messageTxt2->text(line2);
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
  const Engine::UIText* t = i == 1 ? messageTxt1.get() : messageTxt2.get();
  return t ? t->text() : std::string();
}

bool MessagePanel::OffersWayOut() const { return messageUndoButton && messageUndoButton->activeSelf(); }
