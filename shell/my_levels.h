// SPDX-License-Identifier: MIT
// The player's own levels: one level file each in `levels/` of the data folder, beside
// prefs.json, named NNNN.json in the order they were made. A file is a level file as the game
// and the level tool read it (size, Tiles, Gears, and "par" once the solver found the level
// solvable and not won at its start) with the player's name for it:
//
//   { "name": "Two drives", "size": {"x": 4, "y": 3}, "Tiles": [...], "Gears": [...], "par": 3 }
//
// A level with a par is listed to play and can be shared; one without is a draft, opened in the
// editor only. Every write goes through a temporary file renamed over the target, so a full disk
// or a crash leaves the old file or none; a file of the folder that does not load (or is not
// the game's) is left as it is and skipped with one warning; nothing is ever written over a
// file the game did not read.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "puzzle/rules/board.h"

struct MyLevel {
  std::string file;  // its name in the folder ("0003.json"); empty before it was first saved
  std::string name;
  Rules::Board board;
  std::optional<int> par;
  bool Playable() const { return par.has_value(); }
};

class MyLevels {
 public:
  // At most this many are listed (and kept: a save past them is refused); the folder is read
  // whenever the list is shown.
  static constexpr std::size_t kMaxLevels = 500;
  // A name of 1 to this many characters, without control characters.
  static constexpr std::size_t kMaxName = 40;

  // `folder`: the levels folder (Folder() for the game's).
  explicit MyLevels(std::string folder) : folder_(std::move(folder)) {}
  // DATA/levels beside the store's prefs.json; empty when the store has no file.
  static std::string Folder();
  const std::string& folder() const { return folder_; }

  // Every level of the folder that loads, by file name; the others once each with a warning.
  std::vector<MyLevel> List() const;
  std::optional<MyLevel> Load(const std::string& file) const;

  // Writes the level: over its file, or as a new file (the next free number) when it has none,
  // which `level.file` then names. False with `why` set; nothing was changed then.
  bool Save(MyLevel& level, std::string& why) const;
  bool Remove(const std::string& file, std::string& why) const;
  // A copy as a new file, named "NAME (copy)" (cut to kMaxName); the copy, or nothing with `why`.
  std::optional<MyLevel> Duplicate(const MyLevel& level, std::string& why) const;

  // The name a new level gets: "My level N", N one more than the folder's highest file number.
  std::string NextName() const;
  // Why a name cannot be one (empty, too long, control characters), or empty when it can.
  static std::string NameFault(const std::string& name);

  // The file's text: the name, the board, the par when it has one.
  static std::string FileText(const MyLevel& level);

 private:
  int HighestNumber() const;
  std::string folder_;
};
