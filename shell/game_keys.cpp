// SPDX-License-Identifier: MIT
#include "shell/game_keys.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/events/event_manager.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/window.h"
#include "puzzle/game_controller.h"
#include "puzzle/rules/board.h"
#include "puzzle/tile.h"
#include "shell/game_commands.h"
#include "shell/input_controller.h"
#include "shell/level_editor.h"
#include "platform/text_input.h"
#include "shell/ui_main_manager.h"

using Engine::Key;
using Engine::KeyEvent;
using Korvane::Core::Runtime::EventManager::EventDelegate;
using Korvane::Core::Runtime::EventManager::EventManager;

namespace {

// Turns keys and pad buttons into commands, with a cursor on the board and a focus ring on panel
// buttons. Pad events become key events where they can and join the same path: OnKey takes the
// global keys, then offers the rest to the open panel, the editor or the board, in that order. The
// handlers only change cell_, cursorShown_ and focused_; Update draws both rings from them and
// drops them once the pointer moves. Key and pad subscriptions last from Start to OnDestroy, while
// the board listener follows enabling and disabling.
bool IsPress(const KeyEvent& e) { return e.key == Key::Space || e.key == Key::Return || e.key == Key::KeypadEnter; }

// A direction of the arrows (y up, as the UI and the world are); (0, 0) for other keys.
Engine::Vec2 Arrow(const KeyEvent& e) {
  switch (e.key) {
    case Key::Left: return {-1, 0};
    case Key::Right: return {1, 0};
    case Key::Up: return {0, 1};
    case Key::Down: return {0, -1};
    default: return {0, 0};
  }
}

// Walks up the parents. The root counts as below itself, which is how PanelButtons finds a panel's
// own button.
bool Below(const Engine::Transform* t, const Engine::Transform* root) {
  for (; t; t = t->parent())
    if (t == root) return true;
  return false;
}

// The buttons of a panel a key can press: pressable, bound to something, in reading order. A
// panel's own tap (its backdrop) counts only when it has no other button (the result panel).
std::vector<Engine::Button*> PanelButtons(Engine::GameObject* panel) {
  std::vector<Engine::Button*> inside, own;
  for (Engine::Button* b : Engine::FindObjectsOfType<Engine::Button>()) {
    if (!b->Pressable() || !b->onClick || !Below(b->transform(), panel->transform())) continue;
    (b->gameObject() == panel ? own : inside).push_back(b);
  }
  std::vector<Engine::Button*>& out = inside.empty() ? own : inside;
  std::stable_sort(out.begin(), out.end(), [](const Engine::Button* a, const Engine::Button* b) {
    const Engine::Vec3 pa = a->transform()->position(), pb = b->transform()->position();
    if (std::fabs(pa.y - pb.y) > 0.2f) return pa.y > pb.y;
    return pa.x < pb.x;
  });
  return out;
}

}  // namespace

void GameKeys::Start() {
  subscription_ = Engine::Keys::Subscribe([this](const KeyEvent& e) { OnKey(e); });
  padSubscription_ = Engine::Pads::Subscribe([this](const Engine::PadEvent& e) { OnPad(e); });
  // Taken as the starting count, so that pointer events from before this moment do not look new to
  // Update.
  pointerEvents_ = Engine::Touch::PointerEvents();
  // Placed here as well, so that the cursor does not depend on a LevelStart event arriving after
  // this.
  PlaceCursor();
}

// The subscribed handlers capture this, so they must end with the object. Zeroed ids make a second
// call do nothing.
void GameKeys::OnDestroy() {
  if (subscription_) Engine::Keys::Unsubscribe(subscription_);
  if (padSubscription_) Engine::Pads::Unsubscribe(padSubscription_);
  subscription_ = padSubscription_ = 0;
}

// Translates a pad button into the key with the same meaning and sets no modifier, so X acts as a
// bare U (undo) and Y as a bare H (hint). B and Start go straight to their commands and ignore
// repeats, since a held button would otherwise keep closing or reopening things.
void GameKeys::OnPad(const Engine::PadEvent& e) {
  using Engine::PadButton;
  KeyEvent k;
  k.repeat = e.repeat;
  switch (e.button) {
    case PadButton::DpadUp: k.key = Key::Up; break;
    case PadButton::DpadDown: k.key = Key::Down; break;
    case PadButton::DpadLeft: k.key = Key::Left; break;
    case PadButton::DpadRight: k.key = Key::Right; break;
    case PadButton::A: k.key = Key::Space; break;
    case PadButton::X: k.key = Key::U; break;
    case PadButton::Y: k.key = Key::H; break;
    case PadButton::LeftShoulder: k.key = Key::PageUp; break;
    case PadButton::RightShoulder: k.key = Key::PageDown; break;
    case PadButton::B:
      if (!e.repeat) GameCommands::BackOut(false);
      return;
    case PadButton::Start:
      if (!e.repeat) GameCommands::ToggleSettings();
      return;
    case PadButton::Back: return;
  }
  OnKey(k);
}

void GameKeys::OnEnable() {
  EventManager::Instance().AddListener(EventDelegate<BoardChangedEvent>(this, &GameKeys::OnBoardChanged));
}

void GameKeys::OnDisable() {
  // Built from the same object and method as in OnEnable, as that pair is what identifies the
  // listener to remove.
  EventManager::Instance().RemoveListener(EventDelegate<BoardChangedEvent>(this, &GameKeys::OnBoardChanged));
}

void GameKeys::OnBoardChanged(const BoardChangedEvent& e) {
  // Other changes, such as a drop or an undo, leave the cursor where the player put it.
  if (e.reason == BoardChangedEvent::Reason::LevelStart) PlaceCursor();
}

// A new board: the cursor starts on its first piece that can be lifted (column by column).
void GameKeys::PlaceCursor() {
  // The corner is the fallback when there is no board or nothing on it can be lifted.
  cell_ = {0, 0};
  const GameController* gc = GameController::Instance();
  if (!gc) return;
  const Rules::Board& b = gc->CurrentBoard();
  for (std::size_t i = 0; i < b.CellCount(); ++i)
    if (Rules::CanLift(b, b.CellAt(i))) {
      const Rules::Cell c = b.CellAt(i);
      cell_ = {c.x, c.y};
      return;
    }
}

// Answers where the keys go: the top pop-up first, then a visible result panel. Null means the
// board or the editor has them. Update asks the same question to decide which ring may show.
Engine::GameObject* GameKeys::OpenPanel() const {
  UIMainManager* ui = UIMainManager::Instance();
  if (!ui) return nullptr;
  if (BaseUI* top = ui->TopPopup()) return top->gameObject();
  if (GameOverPanel* over = ui->gameoverPanel.get(); over && over->IsVisible()) return over->gameObject();
  return nullptr;
}

void GameKeys::OnKey(const KeyEvent& e) {
  // A key (or a pad) takes over from the pointer: the rings may show again.
  pointerEvents_ = Engine::Touch::PointerEvents();
  // Quit, full screen and Escape are tested before the text field and the panels, so they work
  // while a name is being typed or a card is open.
  if (e.ctrl && e.key == Key::Q) {
    Engine::Application::Quit();
    return;
  }
  if (e.key == Key::F11) {
    // A held key would otherwise flip the window back and forth.
    if (!e.repeat) Engine::Window::ToggleFullscreen();
    return;
  }
  if (e.key == Key::Escape) {
    if (!e.repeat) GameCommands::BackOut();
    return;
  }
  // A field that takes typed text keeps the keys that type (a space is a letter there).
  if (Engine::TextInput::Active() && e.key != Key::Return && e.key != Key::KeypadEnter && e.key != Key::Tab) return;
  // An open panel swallows the key even when PanelKey has no use for it, so nothing changes on the
  // board behind it.
  if (Engine::GameObject* panel = OpenPanel()) {
    PanelKey(e, panel);
    return;
  }
  // No panel is open, so a focus left from the last one is dropped and the next panel starts
  // without any.
  focused_ = nullptr;
  // When EditorKey returns false the key goes on to BoardKey, which is how the play keys work
  // during a test.
  if (LevelEditor* editor = LevelEditor::Instance(); editor && editor->IsOpen() && EditorKey(e)) return;
  BoardKey(e);
}

bool GameKeys::PanelKey(const KeyEvent& e, Engine::GameObject* panel) {
  const std::vector<Engine::Button*> buttons = PanelButtons(panel);
  if (buttons.empty()) return false;
  Engine::Button* current = focused_.get();
  // The focus may point at a button of another panel or one that can no longer be pressed, so it
  // counts only when it is in the fresh list.
  const bool inPanel = std::find(buttons.begin(), buttons.end(), current) != buttons.end();
  if (IsPress(e)) {
    // Holding Return must not go on to press a button of whatever panel the first press opened.
    if (e.repeat) return false;
    // Without a focus yet, Return presses the first button (the result panel's tap).
    Engine::Button* b = inPanel ? current : buttons.front();
    // Cleared before the press, because the press may close this panel or open another; b keeps
    // the button for the call.
    focused_ = nullptr;
    return b->Press();
  }
  if (e.key == Key::Tab) {
    std::size_t i = 0;
    if (inPanel) {
      const auto at = static_cast<std::size_t>(std::find(buttons.begin(), buttons.end(), current) - buttons.begin());
      // Adding the size before subtracting keeps the unsigned index from wrapping below zero: with
      // three buttons, Shift+Tab on the first gives (0 + 3 - 1) % 3 = 2, the last. Without a
      // focus, Tab in either direction takes the first.
      i = e.shift ? (at + buttons.size() - 1) % buttons.size() : (at + 1) % buttons.size();
    }
    focused_ = buttons[i];
    return true;
  }
  const Engine::Vec2 d = Arrow(e);
  if (d.x == 0 && d.y == 0) return false;
  if (!inPanel) {
    focused_ = buttons.front();
    return true;
  }
  // The nearest button that way, a sideways offset counting double.
  const Engine::Vec3 from = current->transform()->position();
  Engine::Button* best = nullptr;
  float bestScore = std::numeric_limits<float>::max();
  for (Engine::Button* b : buttons) {
    if (b == current) continue;
    const Engine::Vec3 p = b->transform()->position();
    // Splits the offset into distance along the arrow and distance to the side of it. For Right, a
    // button at (1, 0.5) from the current one scores 1 + 2 * 0.5 = 2 and loses to one straight
    // ahead at (1.8, 0), which scores 1.8.
    const float along = (p.x - from.x) * d.x + (p.y - from.y) * d.y;
    const float aside = std::fabs((p.x - from.x) * d.y - (p.y - from.y) * d.x);
    // Leaves out buttons behind or level with the current one, so Up does not jump sideways within
    // a row.
    if (along <= 0.05f) continue;
    const float score = along + 2.0f * aside;
    if (score < bestScore) {
      bestScore = score;
      best = b;
    }
  }
  // With nothing that way the focus stays put, and the key still counts as used.
  if (best) focused_ = best;
  return true;
}

void GameKeys::BoardKey(const KeyEvent& e) {
  InputController* input = InputController::Instance();
  GameController* gc = GameController::Instance();
  // Here plain still allows Shift, while bare allows no modifier at all; Shift+U for redo needs
  // the first, the single letters need the second.
  const bool plain = !e.ctrl && !e.alt;
  const bool bare = plain && !e.shift;
  if ((e.ctrl && e.key == Key::Z) || (bare && e.key == Key::U)) {
    // Undo and redo accept repeats, so holding the key steps on through the history; the commands
    // below act once per press.
    GameCommands::Undo();
  } else if ((e.ctrl && e.key == Key::Y) || (plain && e.shift && e.key == Key::U)) {
    GameCommands::Redo();
  } else if (bare && e.key == Key::R) {
    if (!e.repeat) GameCommands::Restart();
  } else if (bare && e.key == Key::H) {
    if (!e.repeat) GameCommands::Hint();
  } else if (bare && (e.key == Key::PageDown || e.key == Key::RightBracket)) {
    if (!e.repeat) GameCommands::NextLevel();
  } else if (bare && (e.key == Key::PageUp || e.key == Key::LeftBracket)) {
    if (!e.repeat) GameCommands::PreviousLevel();
  } else if (const Engine::Vec2 d = Arrow(e); d.x != 0 || d.y != 0) {
    // The first arrow only shows where the cursor is.
    if (cursorShown_) MoveCursor(static_cast<int>(d.x), -static_cast<int>(d.y));
    cursorShown_ = true;
  } else if (IsPress(e) && !e.repeat && gc && input) {
    cursorShown_ = true;
    // A width of zero means there is no grid yet, and no cell to look up.
    if (gc->gridSize().x == 0) return;
    Tile* tile = gc->Grid(cell_.x, cell_.y).get();
    if (input->IsDragging()) {
      // Only a gear lifted by the keyboard is dropped by it; one held by the pointer is left
      // alone.
      if (input->Holder() == InputController::kKeyboard) input->Drop(tile);
    } else {
      input->Lift(tile, InputController::kKeyboard);
    }
  }
}

// Returns whether the key was used. The caller has already made sure that the editor exists and is
// open, so the pointer is not tested here.
bool GameKeys::EditorKey(const KeyEvent& e) {
  LevelEditor* editor = LevelEditor::Instance();
  const bool plain = !e.ctrl && !e.alt;
  const bool bare = plain && !e.shift;
  // During a test only E belongs to the editor.
  if (editor->Testing()) {
    if (bare && e.key == Key::E && !e.repeat) {
      editor->BackFromTest();
      return true;
    }
    return false;
  }
  const Engine::Vec2 d = Arrow(e);
  const bool arrow = d.x != 0 || d.y != 0;
  // Meaningful only when arrow is true; without an arrow the chain ends at Down.
  const Direction side = d.x > 0 ? Direction::Right : d.x < 0 ? Direction::Left : d.y > 0 ? Direction::Up : Direction::Down;
  if (arrow && (e.shift || e.ctrl) && !e.alt) {
    // Shift alone grows the board and Ctrl shrinks it, also when both are held: Shift+Right adds a
    // column at the right and Ctrl+Right takes it away.
    editor->Resize(side, e.shift && !e.ctrl ? 1 : -1);
    return true;
  }
  if ((e.ctrl && e.key == Key::Z) || (bare && e.key == Key::U)) {
    editor->Undo();
  } else if ((e.ctrl && e.key == Key::Y) || (plain && e.shift && e.key == Key::U)) {
    editor->Redo();
  } else if (e.ctrl && !e.alt && e.key == Key::S) {
    if (!e.repeat) editor->Save();
  } else if (e.ctrl && !e.alt && e.key == Key::C) {
    if (!e.repeat) editor->CopyCode();
  } else if (bare && e.key == Key::T) {
    if (!e.repeat) editor->Test();
  } else if (const int entry = bare ? BoardEdit::EntryOfKey(e.key) : -1; entry >= 0) {
    cursorShown_ = true;
    // The key picks the entry and puts it down at once, so Select has to come before Paint.
    editor->Select(entry);
    editor->Paint({cell_.x, cell_.y});
  } else if (IsPress(e) && bare) {
    cursorShown_ = true;
    editor->Paint({cell_.x, cell_.y});
  } else if (arrow && bare) {
    if (cursorShown_) MoveCursor(static_cast<int>(d.x), -static_cast<int>(d.y));
    cursorShown_ = true;
  } else {
    // The play keys (restart, hint, the level buttons) do nothing to a board being made.
    return bare && e.key != Key::F11;
  }
  return true;
}

// Steps are in cells. Callers negate the arrow's y, so Up arrives as dy = -1, a smaller row index.
void GameKeys::MoveCursor(int dx, int dy) {
  const GameController* gc = GameController::Instance();
  if (!gc) return;
  const Engine::Vec2i size = gc->gridSize();
  if (size.x == 0) return;
  // The cursor stops at the border and does not wrap: on a board 5 wide, a step right from x = 4
  // stays at 4.
  cell_.x = std::clamp(cell_.x + dx, 0, size.x - 1);
  cell_.y = std::clamp(cell_.y + dy, 0, size.y - 1);
  InputController* input = InputController::Instance();
  // A gear lifted by the keyboard travels with the cursor; a drag by the pointer is not disturbed.
  if (input && input->IsDragging() && input->Holder() == InputController::kKeyboard) input->Carry(gc->CellPosition(cell_.x, cell_.y));
}

// Redraws both rings from the current state on each call, so the key handlers need not touch the
// ring objects.
void GameKeys::Update() {
  // The mouse or a finger moved since the last key: the rings give way to the pointer.
  if (Engine::Touch::PointerEvents() != pointerEvents_) {
    pointerEvents_ = Engine::Touch::PointerEvents();
    cursorShown_ = false;
    focused_ = nullptr;
  }
  const GameController* gc = GameController::Instance();
  if (Engine::GameObject* ring = cursor.get()) {
    // An open panel hides the ring but leaves cursorShown_ set, so the cursor returns when the
    // panel closes.
    const bool show = cursorShown_ && gc && gc->gridSize().x > 0 && !OpenPanel();
    ring->SetActive(show);
    if (show) {
      // The board may have shrunk since the last move, for instance by a resize in the editor: x =
      // 6 on a board now 5 wide is pulled back to 4.
      cell_.x = std::min(cell_.x, gc->gridSize().x - 1);
      cell_.y = std::min(cell_.y, gc->gridSize().y - 1);
      ring->transform()->position(gc->CellPosition(cell_.x, cell_.y));
    }
  }
  if (Engine::GameObject* ring = buttonFocus.get()) {
    Engine::Button* b = focused_.get();
    // The focused button can vanish or become unpressable while its panel is open, so this is
    // tested anew each time.
    const bool show = b && b->Pressable() && OpenPanel();
    ring->SetActive(show);
    if (show) {
      // Around the button, at its size on screen.
      Engine::Transform* parent = ring->transform()->parent();
      // Divides the button's scale by that of the ring's parent, because the ring inherits the
      // parent's: a button at 1.5 under a parent scale of 0.5 gives s = 3. A parent scale of zero
      // is replaced by 1 to avoid dividing by it.
      const float parentScale = parent ? parent->lossyScale().x : 1.0f;
      const float s = b->transform()->lossyScale().x / (parentScale > 0 ? parentScale : 1.0f);
      ring->transform()->position(b->transform()->position());
      if (auto* img = ring->GetComponent<Engine::UIImage>()) {
        // A button 2 wide at s = 1 gets a ring 2 * 0.86 + 0.12 = 1.84 wide.
        img->size = {b->size.x * s * 0.86f + 0.12f, b->size.y * s * 0.86f + 0.12f};
        img->cornerRadius = std::min(img->size.x, img->size.y) * 0.3f;
        img->Changed();
      }
    }
  }
}
