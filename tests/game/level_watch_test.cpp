// SPDX-License-Identifier: MIT
// The editor's verdict off the frame: each board's verdict, the latest board's verdict only
// (a new board cancels the last one's judging), the same board judged once.
#include "puzzle/level_watch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "rules/draw_board.h"

namespace {

using DrawBoard::Draw;

// Frames until the worker has answered (a few seconds at most on a loaded machine).
void Settle(LevelWatch& w) {
  for (int i = 0; i < 20000 && w.Judging(); ++i) {
    w.Poll();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

TEST(LevelWatchTest, EachBoardGetsItsVerdict) {
  struct Case {
    std::vector<std::string> rows;
    Rules::Verdict verdict;
    int par;
  };
  const Case cases[] = {
      {{"S.E", ".F."}, Rules::Verdict::Solved, 1},
      {{"SFE"}, Rules::Verdict::WonAtStart, -1},
      {{"F.E"}, Rules::Verdict::NoStart, -1},
      {{"S.E", ".V."}, Rules::Verdict::Unsolvable, -1},
  };
  for (const Case& c : cases) {
    LevelWatch w;
    const Rules::Board b = Draw(c.rows);
    w.Watch(b, false);
    const Rules::LevelVerdict* v = w.VerdictOf(b);
    ASSERT_NE(v, nullptr) << DrawBoard::Text(b) << ": judged here and now";
    EXPECT_EQ(v->verdict, c.verdict) << DrawBoard::Text(b);
    if (c.par >= 0) {
      EXPECT_EQ(v->par, c.par);
    }
    EXPECT_EQ(w.VerdictOf(Draw({"S"})), nullptr) << "a verdict is of its own board";
  }
}

TEST(LevelWatchTest, ANewBoardCancelsTheLastOnesJudgingAndTheSameBoardIsJudgedOnce) {
  // Many FourDirs and a far End behind a wall of fixed Blocks: a search that goes on for long.
  std::vector<std::string> rows(12, std::string(12, 'F'));
  rows[0][0] = 'S';
  rows[11] = std::string(11, 'B') + "E";
  std::vector<std::string> locked(12, std::string(12, '.'));
  locked[11] = std::string(12, 'x');
  const Rules::Board slow = Draw(rows, locked);
  const Rules::Board quick = Draw({"S.E", ".F."});
  LevelWatch w;
  w.Watch(slow);
  EXPECT_TRUE(w.Judging());
  w.Watch(quick);
  Settle(w);
  ASSERT_NE(w.VerdictOf(quick), nullptr);
  EXPECT_EQ(w.VerdictOf(quick)->verdict, Rules::Verdict::Solved);
  EXPECT_EQ(w.VerdictOf(slow), nullptr) << "the cancelled board's verdict is never shown";
  // Asked again about the board it has judged: nothing to do.
  w.Watch(quick);
  EXPECT_FALSE(w.Judging());
  EXPECT_NE(w.VerdictOf(quick), nullptr);
  w.Reset();
  EXPECT_EQ(w.VerdictOf(quick), nullptr);
}

}  // namespace
