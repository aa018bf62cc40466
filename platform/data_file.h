// SPDX-License-Identifier: MIT
// Reading the designers' data files and other inputs the game is handed: one bounded read and
// one JSON parse, each failure turned into one DataError whose message names the file (and,
// for JSON, what went wrong), so that every reader reports the same way.
//
// A data file must be a regular file (not a folder, a FIFO, a device such as /dev/zero) of at
// most kMaxDataFileBytes. It is opened without blocking and read once.
#pragma once
#include <cstddef>
#include <string>

#include "platform/data_error.h"
#include "platform/json.h"

namespace Engine {

// The largest data file the game reads: 1 MiB, far above any shipped file (the largest is a
// few kilobytes) and above the largest board a level file can describe (a few tens of kB). It
// also bounds what parsing can cost: a file of this size parses into a few tens of MB at most.
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{1} << 20;

// Opens a file for reading without blocking (a FIFO does not wait for a writer); -1 with `why`
// set when it cannot be opened or is not a regular file. The caller closes the descriptor.
int OpenRegularFile(const std::string& path, std::string& why);

// Why a file could not be read, or empty when it was read whole into `out`.
std::string TryReadDataFile(const std::string& path, std::size_t maxBytes, std::string& out);

// The whole file; throws DataError "KIND PATH: cannot be read (...)" or "...: is not a regular
// file" or "...: is larger than N bytes".
std::string ReadDataFile(const std::string& path, const std::string& kind, std::size_t maxBytes = kMaxDataFileBytes);

// Parses text as JSON; throws DataError "KIND PATH: not valid JSON (...)". A number too large
// for a double (1e400) is refused here too.
Json ParseJsonText(const std::string& text, const std::string& path, const std::string& kind);

// ReadDataFile + ParseJsonText.
Json ReadJsonFile(const std::string& path, const std::string& kind, std::size_t maxBytes = kMaxDataFileBytes);

// Cuts a text for an error line: at most maxChars characters shown, with "..." when cut, every
// control character (NUL included) shown as '?' and every byte that is not UTF-8 as "\xNN"
// (Text::Printable, four characters of the cut), so that one line stays one short line.
std::string Excerpt(const std::string& text, std::size_t maxChars = 80);

}  // namespace Engine

namespace Engine {

// Checked conversions of JSON numbers, for readers that give a range: false when `v` is not a
// number, not finite, outside the range of a float, or (for whole numbers) not a whole number
// between lo and hi. Unsigned JSON numbers above the largest long long count as out of range,
// never as negative numbers.
bool JsonToFloat(const Json& v, float& out);
bool JsonToWhole(const Json& v, long long lo, long long hi, long long& out);
// A JSON value as the file wrote it, cut for an error line ("found 18446744073709551615").
std::string JsonText(const Json& v);

}  // namespace Engine

namespace Engine::DataLimits {
// The ranges of the designers' fields, shared by every reader (README, "Limits"). A value
// outside its range is refused at load with the one error line naming file and field.
inline constexpr int kMaxLayer = 31;               // layer: 0 to 31
inline constexpr int kMaxSortingOrder = 32767;     // sortingOrder: -32768 to 32767
inline constexpr int kMinTeeth = 3;                // a wheel's teeth: 3 to 120
inline constexpr int kMaxTeeth = 120;
inline constexpr int kMaxSpokes = 24;              // spokes: 0 to 24
inline constexpr int kMaxParticles = 10000;        // maxParticles: 1 to 10000
inline constexpr int kMaxSubEmitterCount = 1000;   // subEmitterCount: 0 to 1000
inline constexpr int kMaxBurstCount = 10000;       // a burst's count: 0 to 10000
inline constexpr float kMaxMagnitude = 1.0e6f;     // every other number: -1e6 to 1e6
inline constexpr int kMaxNesting = 32;             // children inside children: 32 deep
}  // namespace Engine::DataLimits
