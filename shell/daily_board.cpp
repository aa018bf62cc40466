// SPDX-License-Identifier: MIT
#include "shell/daily_board.h"

#include "platform/clock.h"
#include "platform/words.h"
#include "puzzle/level_data.h"
#include "puzzle/rules/game_configuration.h"
#include "puzzle/rules/generator.h"

namespace DailyBoard {

Rules::CalendarDate Today() {
  const Engine::DateTime now = Engine::Clock::LocalNow();
  return {now.Year(), now.Month(), now.Day()};
}

std::shared_ptr<LevelData> Level(const Rules::CalendarDate& date) {
  static std::shared_ptr<LevelData> last;
  static Rules::CalendarDate lastDate;
  if (last && lastDate == date) return last;
  // The generator asks the check for outcomes only: no offset table is read.
  static const GameConfiguration kNoTables;
  const Rules::GeneratedLevel g = Rules::DailyLevel(date, kNoTables);
  last = std::make_shared<LevelData>(LevelData::FromBoard(g.board));
  last->par = g.solution.par;
  lastDate = date;
  return last;
}

// TRANSLATORS: the daily board's name on the level bar: "Daily 2027-01-01".
std::string Title(const Rules::CalendarDate& date) { return Engine::Words::Fill(Tr("Daily {date}"), {{"date", Rules::ToString(date)}}); }

}  // namespace DailyBoard
