// SPDX-License-Identifier: MIT
// Hints: the next move of a shortest solution from the board as it stands, for gold.
//
// A request (the hint button, H) starts the solver off the frame (HintSearch: a worker thread on
// a copy of the board, a bound on the boards it looks at) and returns at once; the frame checks
// for its answer without waiting (a headless run searches within the frame instead, so that
// scripts are played the same on every machine). Then:
//   - a move: the hint's gold is taken and the move shows, the piece glowing (pulsing) and an
//     arrow from it to its tile, until the board changes;
//   - the board cannot be won any more (a piece trapped on a Locked tile): the message panel says
//     so and offers Undo and Restart, for nothing;
//   - the search gave up at its bound: the message panel says so, for nothing.
// With too little gold nothing is searched: the message panel says what a hint costs and how to
// earn gold (undo and restart stay free). Any change of the board (a move, undo, redo, restart,
// another level) cancels a search and takes the hint away.
//
// The first time level 1 is played, its hint shows by itself and for nothing, with a caption
// under the board ("Drag the gear onto the empty tile"), until the first move; the store then
// keeps "first_hint" = 1.
#pragma once
#include <cstdint>
#include "platform/words.h"
#include <optional>
#include <string>
#include <vector>

#include "core/singleton/singleton.h"
#include "platform/scene.h"
#include "puzzle/hint_search.h"
#include "puzzle/puzzle_services.h"

class GameController;

class HintController : public Korvane::Core::Runtime::Singleton::Singleton<HintController> {
  ENGINE_COMPONENT(HintController)
 public:
  HintController() = default;
  // A copy searches nothing and shows nothing of its own yet.
  HintController(const HintController& o) : Singleton(o), glow(o.glow), arrow(o.arrow), arrowHead(o.arrowHead), caption(o.caption) {}

  // The glow put under the piece and the arrow (its shaft scaled to the distance, its head at
  // the tile), made by the scene builder; hidden while no hint shows.
  Engine::Ref<Engine::GameObject> glow;
  Engine::Ref<Engine::GameObject> arrow;
  Engine::Ref<Engine::Transform> arrowHead;
  // The first-time caption, a text in the world under the board: as large as the screens' own
  // words, wrapped to the play area's width, fitted to the room below the board.
  Engine::Ref<Engine::GameObject> caption;
  // The first-time hint's search looks at no more boards than this.
  static constexpr std::size_t kFirstHintMaxStates = 20000;
  static constexpr float kGlowSteps = 30.0f;  // changes of the glow's light per second
  static constexpr const char* kFirstHintText = TrNoop("Drag the gear onto the empty tile");

  // What the message panel says when no hint is shown: too little gold (with the gold the
  // player has), a board that can no longer be won, a search that gave up.
  enum class Refusal : std::uint8_t { NotEnoughGold, NoWayOut, TooLarge };
  struct Message {
    std::string title;
    std::vector<std::string> lines;
    bool offerWayOut = false;  // Undo and Restart on the panel
  };
  static Message MessageFor(Refusal why, int gold);

  // Starts a search (false when none can start: no board, the level is over, a gear is held, a
  // search runs already, too little gold: then the message shows).
  bool RequestHint();
  bool Searching() const { return search_.Running(); }
  // The move on screen, if any, and whether it is the first-time hint (free, with its caption).
  const std::optional<Rules::Move>& Shown() const { return shown_; }
  bool ShowsFirstHint() const { return shown_ && free_; }
  // Takes the hint away and abandons a search.
  void Clear();

  void Init() override {}
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  void RemapRefs(const Engine::CloneContext& ctx) override {
    ctx.Remap(glow);
    ctx.Remap(arrow);
    ctx.Remap(arrowHead);
    ctx.Remap(caption);
  }

  // Tests: the search's options (its bounds, a progress call that holds the worker), and a
  // worker thread even in a headless run.
  Rules::SolveOptions searchOptions;
  bool searchOnWorker = false;

 private:
  void OnBoardChanged(const BoardChangedEvent&);
  void Show(const Rules::Move& move);
  static void ShowMessage(const Message& m);
  void PlaceCaption(const GameController& gc);
  static constexpr float kCaptionHeight = 0.34f;  // UI units

  HintSearch search_;
  std::optional<Rules::Move> shown_;
  // The search (and the hint shown) is the first-time one: for nothing.
  bool free_ = false;
  float pulse_ = 0;
  Engine::Vec2i captionScreen_{-1, -1};  // the screen the caption was placed for
  unsigned captionWords_ = 0;            // and the language it was worded in (Words::Version)
};
