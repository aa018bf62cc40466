// SPDX-License-Identifier: MIT
#include "shell/editor_panel.h"

#include <algorithm>

#include "platform/camera.h"
#include "puzzle/game_controller.h"
#include "shell/level_editor.h"
#include "shell/play_layout.h"
#include "shell/ui_widgets.h"

namespace {

// Pressable when it can do something; its icon or label dims otherwise.
void Enable(Engine::GameObject* button, bool on) {
  // Update calls this every frame, so colours are written and Changed called only when the alpha
  // differs. The outline takes the same alpha but is not compared itself.
  if (!button) return;
  if (auto* b = button->GetComponent<Engine::Button>()) b->interactable = on;
  const float a = on ? 1.0f : 0.35f;
  for (const char* part : {"Icon", "Label"})
    if (Engine::Transform* t = button->transform()->Find(part)) {
      if (auto* img = t->gameObject()->GetComponent<Engine::UIImage>(); img && img->color.a != a) {
        img->color.a = a;
        img->outlineColor.a = a;
        img->Changed();
      }
      if (auto* txt = t->gameObject()->GetComponent<Engine::UIText>(); txt && txt->color.a != a) {
        txt->color.a = a;
        txt->Changed();
      }
    }
}

void SetText(Engine::UIText* t, const std::string& text) {
  if (t) t->text(text);
}

}  // namespace

// Only a lowercase ASCII first letter is raised: "erase" gives "paletteErase" and "Normal" gives
// "paletteNormal". An entry outside the palette gives plain "palette".
std::string EditorPanel::PaletteButtonName(int entry) {
  const auto& p = BoardEdit::Palette();
  if (entry < 0 || entry >= static_cast<int>(p.size())) return "palette";
  std::string name = p[static_cast<std::size_t>(entry)].name;
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return "palette" + name;
}

void EditorPanel::Arrange(bool wide, float boardLeft, float boardRight, float boardMiddle) {
  // Tools come first, then palette buttons. Missing ones stay as null so that an index here
  // matches the same index in narrow_, which the first call fills before it moves anything. Later
  // narrow layouts return to those places.
  std::vector<Engine::Transform*> parts;
  for (const auto& t : tools) parts.push_back(t.get());
  for (const auto& b : paletteButtons) parts.push_back(b ? b->transform() : nullptr);
  if (narrow_.empty())
    for (Engine::Transform* t : parts) narrow_.push_back(t ? t->localPosition() : Engine::Vec3{});
  if (Engine::Transform* bar = bottomBar.get()) {
    // The anchor is switched off on a wide screen so that it does not compete for the bar's
    // position. With the bar at its parent's origin, the places computed below are not shifted by
    // it.
    if (auto* anchor = bar->gameObject()->GetComponent<Engine::UIAnchor>(); anchor && anchor->enabled() != !wide) anchor->enabled(!wide);
    if (wide && bar->localPosition() != Engine::Vec3{}) bar->localPosition({0, 0, 0});
  }
  // Beside the board, past its size controls, level with its middle: the tools in a column on
  // the left, the palette in two on the right, a little larger there (the height has room).
  constexpr float kWideScale = 1.2f, kStep = 0.96f * kWideScale;
  const float left = boardLeft - LevelEditor::kSideRoom - 1.5f, right = boardRight + LevelEditor::kSideRoom + 0.55f;
  // Undo and redo share the top row, 0.9 apart, with Test and Copy code centred under them.
  const Engine::Vec3 toolsAt[] = {{left - 0.45f, boardMiddle + 1.0f, 0}, {left + 0.45f, boardMiddle + 1.0f, 0}, {left, boardMiddle, 0}, {left, boardMiddle - 1.0f, 0}};
  // Rounded up, so an odd last entry gets its own row. With 13 entries there are 7 rows, and the
  // top one lies 3 steps above the board's middle.
  const std::size_t rows = (paletteButtons.size() + 1) / 2;
  const float paletteTop = boardMiddle + kStep * static_cast<float>(rows - 1) / 2;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Engine::Transform* t = parts[i];
    if (!t) continue;
    const bool tool = i < tools.size();
    // For a tool this unsigned subtraction wraps around, but only the palette's branch below reads
    // it.
    const std::size_t e = i - tools.size();
    // Palette entries fill row by row: e = 3 goes to the second column of the second row. The min
    // keeps a tool index inside the four places of toolsAt.
    const Engine::Vec3 at = !wide ? narrow_[i]
                            : tool ? toolsAt[std::min<std::size_t>(i, 3)]
                                   : Engine::Vec3{right + 0.25f + kStep * static_cast<float>(e % 2), paletteTop - kStep * static_cast<float>(e / 2), 0};
    const Engine::Vec3 scale = wide && !tool ? Engine::Vec3{kWideScale, kWideScale, 1} : Engine::Vec3{1, 1, 1};
    if (t->localPosition() != at) t->localPosition(at);
    if (t->localScale() != scale) t->localScale(scale);
  }
}

void EditorPanel::Update() {
  // Runs only while a level is being edited. The labels and plates are refreshed on change,
  // whereas the tools' state and all positions are checked every frame, so they follow the board
  // and the screen's shape.
  const LevelEditor* editor = LevelEditor::Instance();
  if (!editor || !editor->Editing()) return;

  // The words, once per change of the editor (a new string every frame would allocate).
  if (editor->Revision() != shownRevision_) {
    shownRevision_ = editor->Revision();
    SetText(nameTxt.get(), editor->Level().name);
    SetText(verdictTxt.get(), editor->VerdictText());
    SetText(messageTxt.get(), editor->Message());
    // The word's plate only while there is one.
    if (Engine::UIText* m = messageTxt.get()) m->transform()->parent()->gameObject()->SetActive(!editor->Message().empty());
  }
  if (Engine::UIImage* mark = verdictMark.get()) {
    // Brass means there is no verdict yet, green a solved board, red any other verdict. Only red
    // and green are compared below, so the three colours must differ in one of those channels.
    const Rules::LevelVerdict* v = editor->Verdict();
    const Engine::ColorRGBA c = !v ? Widgets::kBrass : v->verdict == Rules::Verdict::Solved ? Widgets::kGreen : Engine::ColorRGBA{0.78f, 0.3f, 0.25f, 1};
    if (mark->color.r != c.r || mark->color.g != c.g) {
      mark->color = c;
      mark->Changed();
    }
  }
  Enable(undoEditButton.get(), editor->CanUndo());
  Enable(redoEditButton.get(), editor->CanRedo());
  // The null check comes first because there may be no verdict. Copying needs a solved board.
  Enable(copyCodeButton.get(), editor->Verdict() && editor->Verdict()->verdict == Rules::Verdict::Solved);
  // shownSelected_ starts at -1, so the first selected entry paints every plate. After that, a
  // change repaints them all, which also clears the old ring.
  if (editor->Selected() != shownSelected_) {
    shownSelected_ = editor->Selected();
    for (std::size_t i = 0; i < paletteButtons.size(); ++i)
      if (Engine::GameObject* b = paletteButtons[i].get())
        if (auto* plate = b->GetComponent<Engine::UIImage>()) {
          const bool on = static_cast<int>(i) == shownSelected_;
          plate->color = on ? Widgets::kCream : Widgets::kPlate;
          plate->outlineColor = on ? Widgets::kBrass : Widgets::kBrassDark;
          plate->outlineWidth = on ? 0.09f : 0.04f;
          plate->Changed();
        }
  }
  // The size controls beside the board's sides, in the UI's units (the canvas stands at the
  // camera's centre, a UI unit uiUnit world units wide).
  if (!layout || sides.size() != 4) return;
  const PlayLayoutResult& l = layout->last();
  // The unit is a divisor below. Without a positive one the controls, the tools and the palette
  // all stay where they are.
  if (l.uiUnit <= 0) return;
  // World to UI units, measured from the camera's centre: a board from -2.5 to 2.5 with the camera
  // at 0 and a unit of 0.5 gives left -5 and right 5.
  const float left = (l.board.x - l.cameraCenter.x) / l.uiUnit, right = (l.board.x + l.board.width - l.cameraCenter.x) / l.uiUnit;
  const float bottom = (l.board.y - l.cameraCenter.y) / l.uiUnit, top = (l.board.y + l.board.height - l.cameraCenter.y) / l.uiUnit;
  const float cx = (left + right) / 2, cy = (bottom + top) / 2;
  // The tools and the palette under the board, or beside it on a wide screen.
  const float aspect = Engine::Screen::height() > 0 ? static_cast<float>(Engine::Screen::width()) / static_cast<float>(Engine::Screen::height()) : 1;
  Arrange(LevelEditor::Wide(aspect), left, right, cy);
  // Half the side room puts the controls between the board and the tools, which Arrange places
  // beyond the full kSideRoom.
  const float gap = LevelEditor::kSideRoom * 0.5f;
  // Top, right, bottom, left: the order must match that of sides.
  const Engine::Vec3 at[4] = {{cx, top + gap, 0}, {right + gap, cy, 0}, {cx, bottom - gap, 0}, {left - gap, cy, 0}};
  for (std::size_t i = 0; i < 4; ++i)
    if (Engine::Transform* t = sides[i].get(); t && t->localPosition() != at[i]) t->localPosition(at[i]);
}
