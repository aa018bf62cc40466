// The key-value preference store: one flat JSON object of integers, `prefs.json` in the data
// directory. Values live in memory; Save() writes them so that a crash or a full disk at any
// moment leaves either the old file or the new one whole.
#pragma once
#include <map>
#include <string>
#include <string_view>

namespace Engine::PlayerPrefs {

// Default data directory: $XDG_DATA_HOME/cogsong, else ~/.local/share/cogsong.
std::string DefaultDataDir();
// Points the store at dir/prefs.json and loads it. A missing file is an empty store. A file
// that cannot be read is moved aside to prefs.json.bad with one warning; defaults then apply.
void Open(const std::string& dataDir);
// Forgets every value and the file (tests).
void Reset();

int GetInt(std::string_view key, int defaultValue = 0);
void SetInt(std::string_view key, int value);
bool HasKey(std::string_view key);
void DeleteKey(std::string_view key);
void DeleteAll();
const std::map<std::string, int, std::less<>>& All();

// Writes the store to disk now. On failure the old file stays byte for byte, the values stay
// in memory, one error line names the path and the reason, and the result is false.
bool Save();
std::string path();

// The file's text for a set of values (sorted by key): {"Gold": 0, "game_lvl": 1}.
std::string Serialize(const std::map<std::string, int, std::less<>>& values);

}  // namespace Engine::PlayerPrefs
