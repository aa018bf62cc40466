// SPDX-License-Identifier: MIT
#include "shell/rename_panel.h"
#include "platform/words.h"

#include "platform/input.h"
#include "platform/text.h"
#include "platform/text_input.h"
#include "shell/my_levels.h"

// Runs one name dialog at a time: Ask fills the field and starts text input, the subscriptions
// from Start feed Type and Backspace, and Confirm hands the accepted text to the callback. asking_
// is true while text input is held, so a second Ask on an open panel swaps title, text and
// callback without starting input again, and whichever way out comes first stops it once.
void RenamePanel::Ask(const std::string& title, const std::string& text, std::function<void(const std::string&)> done) {
  if (titleTxt) titleTxt->text(title);
  typed_ = text;
  done_ = std::move(done);
  if (faultTxt) faultTxt->text("");
  if (!asking_) Engine::TextInput::Start();
  asking_ = true;
  ShowField();
  Show();
}

void RenamePanel::Start() {
  textSub_ = Engine::TextInput::Subscribe([this](const std::string& t) {
    if (asking_) Type(t);
  });
  keySub_ = Engine::Keys::Subscribe([this](const Engine::KeyEvent& e) {
    if (asking_ && e.key == Engine::Key::Backspace) Backspace();
  });
}

void RenamePanel::OnDestroy() {
  if (textSub_) Engine::TextInput::Unsubscribe(textSub_);
  if (keySub_) Engine::Keys::Unsubscribe(keySub_);
  textSub_ = keySub_ = 0;
  if (asking_) Engine::TextInput::Stop();
  asking_ = false;
}

void RenamePanel::OnOutAnimationStart() {
  if (asking_) Engine::TextInput::Stop();
  asking_ = false;
}

void RenamePanel::Update() {
  // Closed some other way (Escape, a tap beside the card): the field lets the text input go.
  if (asking_ && !IsVisible()) {
    Engine::TextInput::Stop();
    asking_ = false;
  }
}

void RenamePanel::Type(const std::string& text) {
  // Whole characters only, no control characters, up to the bound of a name.
  std::size_t chars = 0;
  // Counts the bytes that are not UTF-8 continuations (10xxxxxx), so "é", bytes C3 A9, adds one
  // and the limit is in characters, not bytes.
  for (const char c : typed_) chars += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  std::size_t at = 0;
  while (at < text.size() && chars < MyLevels::kMaxName) {
    char32_t c = 0;
    std::size_t len = 1;
    if (Engine::Text::DecodeUtf8(text, at, c, len) && !Engine::Text::IsControl(c)) {
      typed_ += text.substr(at, len);
      ++chars;
    }
    at += len;
  }
  if (faultTxt) faultTxt->text("");
  ShowField();
}

void RenamePanel::Backspace() {
  if (typed_.empty()) return;
  // The last character, all its bytes.
  std::size_t cut = typed_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(typed_[cut]) & 0xC0u) == 0x80u) --cut;
  // With "aé", bytes 61 C3 A9, cut steps from 2 back to 1 and "a" is left.
  typed_.erase(cut);
  ShowField();
}

void RenamePanel::ShowField() {
  // The caret after the words.
  if (fieldTxt) fieldTxt->text(typed_ + "|");
}

std::string RenamePanel::Fault() const { return MyLevels::NameFault(typed_); }

void RenamePanel::Confirm() {
  if (const std::string fault = Fault(); !fault.empty()) {
    if (faultTxt) faultTxt->text(Engine::Words::Fill(Tr("Not a name: {why}"), {{"why", fault}}));
    return;
  }
  // Taken out before Hide and the call, so a callback that calls Ask again keeps the new done_ it
  // sets.
  auto done = std::move(done_);
  done_ = nullptr;
  Hide();
  if (done) done(typed_);
}
