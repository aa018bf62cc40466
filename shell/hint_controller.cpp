// SPDX-License-Identifier: MIT
#include "shell/hint_controller.h"

#include <algorithm>
#include <cmath>

#include "core/events/event_manager.h"
#include "platform/log.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/words.h"
#include "puzzle/game_controller.h"
#include "puzzle/game_settings.h"
#include "shell/game_manager.h"
#include "platform/shapes.h"
#include "shell/input_controller.h"
#include "shell/play_layout.h"
#include "shell/player_pref_parameter.h"
#include "shell/ui_main_manager.h"

using Korvane::Core::Runtime::EventManager::EventDelegate;
using Korvane::Core::Runtime::EventManager::EventManager;

namespace {
constexpr float kRadToDeg = 57.2957795f;
}

void HintController::OnEnable() {
  EventManager::Instance().AddListener(EventDelegate<BoardChangedEvent>(this, &HintController::OnBoardChanged));
}

void HintController::OnDisable() {
  EventManager::Instance().RemoveListener(EventDelegate<BoardChangedEvent>(this, &HintController::OnBoardChanged));
  Clear();
}

void HintController::OnBoardChanged(const BoardChangedEvent& e) {
  const bool wasFirst = free_ && shown_;
  Clear();
  // The first move after the first-time hint: it is done with.
  if (wasFirst && e.reason == BoardChangedEvent::Reason::Move) Engine::PlayerPrefs::SetInt(PlayerPrefParameter::FIRST_HINT_DONE, 1);
  if (e.reason != BoardChangedEvent::Reason::LevelStart) return;
  const GameManager* gm = GameManager::Instance();
  const GameController* gc = GameController::Instance();
  if (!gm || !gc || !gm->PlayerProfile() || gm->PlaysOutside() || gm->PlayerProfile()->GameLevel != 1 ||
      Engine::PlayerPrefs::GetInt(PlayerPrefParameter::FIRST_HINT_DONE, 0) == 1)
    return;
  free_ = true;
  // Level 1 is the easiest of boards: a short search finds its move, and a board that needs a
  // long one (a level of one's own played as level 1) gets no first-time hint.
  Rules::SolveOptions first = searchOptions;
  first.maxStates = std::min(first.maxStates, kFirstHintMaxStates);
  search_.Start(gc->CurrentBoard(), gm->GameConfig, first, !Engine::Application::isHeadless() || searchOnWorker);
}

void HintController::Clear() {
  search_.Cancel();
  shown_.reset();
  free_ = false;
  if (glow) glow->SetActive(false);
  if (arrow) arrow->SetActive(false);
  if (caption) caption->SetActive(false);
}

bool HintController::RequestHint() {
  GameController* gc = GameController::Instance();
  GameManager* gm = GameManager::Instance();
  const InputController* input = InputController::Instance();
  if (!gc || !gm || !gm->PlayerProfile() || gc->battleState != BattleState::WaitForInput || search_.Running()) return false;
  if (input && input->IsDragging()) return false;
  PlayerProfile& profile = *gm->PlayerProfile();
  if (profile.Gold() < PlayerProfile::kHintCost) {
    ShowMessage(MessageFor(Refusal::NotEnoughGold, profile.Gold()));
    return false;
  }
  Clear();
  // Off the frame in a window; headless runs (scripts, tests) search within the frame, so a
  // hint lands on the same frame on any machine.
  search_.Start(gc->CurrentBoard(), gm->GameConfig, searchOptions, !Engine::Application::isHeadless() || searchOnWorker);
  return true;
}

void HintController::Update() {
  if (std::optional<HintSearch::Outcome> r = search_.Take()) {
    GameController* gc = GameController::Instance();
    GameManager* gm = GameManager::Instance();
    // Only an answer about the board on screen counts (any change cancels the search).
    if (gc && gm && gm->PlayerProfile() && r->board == gc->CurrentBoard()) {
      switch (r->status) {
        case Rules::SolveStatus::Solved:
          if (r->next && (free_ || gm->PlayerProfile()->SpendGold(PlayerProfile::kHintCost))) Show(*r->next);
          break;
        case Rules::SolveStatus::Unsolvable:
          if (!free_) ShowMessage(MessageFor(Refusal::NoWayOut, 0));
          break;
        case Rules::SolveStatus::GaveUp:
          if (r->outOfMemory) Engine::Log::Warning("The hint's search ran out of memory and gave up");
          if (!free_) ShowMessage(MessageFor(Refusal::TooLarge, 0));
          break;
        case Rules::SolveStatus::Cancelled: break;
      }
    }
  }
  // A resized window lays the board out again, and another language words it again: the caption
  // follows.
  if (shown_ && free_ && caption &&
      (Engine::Screen::width() != captionScreen_.x || Engine::Screen::height() != captionScreen_.y || captionWords_ != Engine::Words::Version()))
    if (GameController* gc = GameController::Instance()) PlaceCaption(*gc);
  if (!shown_ || !glow) return;
  // The glow breathes, about once a second (steady with reduced motion). Its light changes in
  // steps of 1/30 s: every change repaints the glow and the whole piece over it, and a breath
  // this slow looks the same at 30 steps a second as at the display's rate.
  pulse_ += Engine::Time::deltaTime();
  const float t = std::floor(pulse_ * kGlowSteps) / kGlowSteps;
  const float a = GameSettings::ReducedMotion() ? 0.9f : 0.65f + 0.3f * std::sin(t * 6.2831853f * 0.9f);
  // (Read in place: a list of them made every frame would allocate in a drawn frame.)
  for (const auto& owned : glow->components()) {
    auto* r = dynamic_cast<Engine::Renderer*>(owned.get());
    if (!r) continue;
    Engine::ColorRGBA c = r->color();
    c.a = a;
    r->material()->color = c;
  }
}

void HintController::Show(const Rules::Move& move) {
  GameController* gc = GameController::Instance();
  if (!gc) return;
  shown_ = move;
  pulse_ = 0;
  const Engine::Vec3 from = gc->CellPosition(move.from.x, move.from.y);
  const Engine::Vec3 to = gc->CellPosition(move.to.x, move.to.y);
  if (glow) {
    glow->transform()->position(from);
    glow->SetActive(true);
  }
  if (arrow) {
    // The arrow starts at the piece's edge and ends at the tile's; it points along +y.
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    arrow->transform()->position(from);
    arrow->transform()->localEulerAngles({0, 0, std::atan2(dy, dx) * kRadToDeg - 90.0f});
    // The head's tip lands inside the target tile; the shaft runs from the piece's centre to it.
    Engine::Transform* shaft = arrow->transform()->Find("Shaft");
    const float head = std::max(0.3f, length - 0.45f);
    if (shaft) {
      shaft->localPosition({0, head / 2, 0});
      shaft->localScale({1, head, 1});
    }
    if (arrowHead) arrowHead->localPosition({0, head, 0});
    arrow->SetActive(true);
  }
  if (caption && free_) PlaceCaption(*gc);
}

HintController::Message HintController::MessageFor(Refusal why, int gold) {
  using Engine::Words::Fill;
  switch (why) {
    case Refusal::NotEnoughGold:
      return {Tr("Not enough gold"),
              {Fill(Tr("A hint costs {cost} gold; you have {gold}."),
                    {{"cost", std::to_string(PlayerProfile::kHintCost)}, {"gold", std::to_string(gold)}}),
               Fill(Tr("A new level won brings {gold} gold."),
                    {{"gold", std::to_string(PlayerProfile::kFirstWinGold)}}),
               Tr("Undo and Restart are always free.")},
              false};
    case Refusal::NoWayOut:
      return {Tr("No way out"),
              {Tr("This board can no longer be won:"), Tr("a piece is trapped on a Locked tile."), Tr("Undo or restart, for nothing.")},
              true};
    case Refusal::TooLarge: break;
  }
  return {Tr("No hint this time"), {Tr("This board is too large to search."), Tr("No gold was taken.")}, false};
}

void HintController::PlaceCaption(const GameController& gc) {
  auto* text = caption->GetComponent<Engine::TextRenderer>();
  if (!text) return;
  // Under the board, in the middle of the room between it and the level bar's tools, the size of
  // the screens' words (the board's world scale follows its size); without a layout, just under
  // the board.
  const Engine::Vec3 low = gc.CellPosition(0, gc.gridSize().y - 1);
  const Engine::Vec3 right = gc.CellPosition(gc.gridSize().x - 1, 0);
  const float midX = (low.x + right.x) / 2;
  const float boardBottom = low.y - 0.5f * gc.cellSize.y;
  const std::vector<PlayLayout*> layouts = Engine::FindObjectsOfType<PlayLayout>();
  const float roomTop = boardBottom - 0.15f * gc.cellSize.y;  // below the board's margin
  float ui = 1, roomBottom = roomTop - 1.0f, width = 5.0f;
  if (!layouts.empty()) {
    const PlayLayoutResult& r = layouts[0]->last();
    ui = r.uiUnit;
    roomBottom = r.playArea.y + 0.15f * ui;
    width = r.playArea.width - 0.6f * ui;
  }
  // Two lines of the caption's size at most; less room sets it smaller.
  const float room = std::clamp(roomTop - roomBottom, 0.5f * kCaptionHeight * ui, 2.6f * kCaptionHeight * ui);
  text->text = Tr(kFirstHintText);
  captionWords_ = Engine::Words::Version();
  text->height = kCaptionHeight * ui;
  text->frame.size = {width, room};
  text->Changed();
  caption->transform()->position({midX, roomTop - room / 2, low.z});
  caption->SetActive(true);
  captionScreen_ = {Engine::Screen::width(), Engine::Screen::height()};
}

void HintController::ShowMessage(const Message& m) {
  if (UIMainManager* ui = UIMainManager::Instance())
    if (MessagePanel* panel = ui->messagePanel.get()) panel->ShowMessage(m.title, m.lines, m.offerWayOut);
}
