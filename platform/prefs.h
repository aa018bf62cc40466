// SPDX-License-Identifier: MIT
// The key-value preference store: one flat JSON object of integers, `prefs.json` in the data
// directory. Values live in memory; Save() writes them so that a crash or a full disk at any
// moment leaves either the old file or the new one whole.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "platform/output_file.h"

namespace Engine::PlayerPrefs {

// The largest prefs.json the store reads, and writes: a larger file is corrupt (kept aside, see
// Open), and a save that would be larger fails (see Save), so that the store never writes a file
// it would not read back. A database of 10,000 won levels makes about 200 KB of keys.
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;
// How many corrupt files are kept aside: prefs.json.bad, prefs.json.bad.2 ... .bad.10.
inline constexpr int kMaxKeptCorruptFiles = 10;

// The file operations of the store (platform/output_file.h), replaceable in tests so that any
// of them can fail the way a full disk or a broken device fails.
using FileOps = Engine::FileOps;
// nullptr puts the real operations back.
void SetFileOps(FileOps* ops);

// Default data directory: $XDG_DATA_HOME/cogsong (an absolute one), else
// ~/.local/share/cogsong; empty when neither is known (no HOME: never a folder relative to the
// current directory).
std::string DefaultDataDir();
// Points the store at dir/prefs.json and loads it (a symbolic link is followed: the store reads
// and writes the link's target). Temporary files of saves that were killed are removed.
//  - no file: an empty store (a new player); true.
//  - a file that is not a flat JSON object of 32-bit integers, or larger than kMaxFileBytes:
//    it is moved aside whole to the first free name of prefs.json.bad, prefs.json.bad.2, ...
//    (never over an earlier one), with one warning; the defaults apply; true.
//  - a file that cannot be read (no permission, not a regular file, a read error), or a
//    corrupt file that cannot be moved aside (kMaxKeptCorruptFiles kept already, or a rename
//    error): one error line, the file stays as it is, and false. The store then refuses to
//    save (Save() returns false) until it is opened again, so nothing is written over it.
bool Open(const std::string& dataDir);
// Forgets every value and the file (tests).
void Reset();

int GetInt(std::string_view key, int defaultValue = 0);
void SetInt(std::string_view key, int value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
const std::map<std::string, int, std::less<>>& All();

// Writes the store to disk now. On failure the old file stays byte for byte, the values stay
// in memory, one error line names the path and the reason, and the result is false. Values
// that would make a file larger than kMaxFileBytes are such a failure: nothing is written.
bool Save();
// Saves that failed since the last Open (the run reports them in its exit status).
int failedSaves();
std::string path();

// The file's text for a set of values (sorted by key): {"Gold": 0, "game_lvl": 1}.
std::string Serialize(const std::map<std::string, int, std::less<>>& values);

}  // namespace Engine::PlayerPrefs
