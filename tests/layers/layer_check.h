// SPDX-License-Identifier: MIT
// Reads the layer table of HACKING.md and checks the includes of source files against it.
//
// A row of the table names one or more folders (`puzzle/`) and the folders they may include;
// "everything" allows all. A file belongs to the longest folder of the table its path starts
// with, and so does a quoted include's path; a folder always includes itself, and a quoted
// include without a folder (next to the file) stays in the file's folder. Two rules of the
// table are about libraries rather than folders: only platform/sdl/ includes SDL, Cairo or Pango, and
// puzzle/rules/ includes no library but the standard one and nlohmann-json.
#pragma once
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace Layers {

struct Table {
  // Folder -> the folders it may include; an entry "*" allows everything.
  std::map<std::string, std::set<std::string>> allowed;
};

struct Violation {
  std::string file;
  int line = 0;
  std::string include;
  std::string why;
};

inline std::vector<std::string> Backticked(const std::string& text) {
  std::vector<std::string> out;
  for (std::size_t a = text.find('`'); a != std::string::npos; a = text.find('`', a + 1)) {
    const std::size_t b = text.find('`', a + 1);
    if (b == std::string::npos) break;
    out.push_back(text.substr(a + 1, b - a - 1));
    a = b;
  }
  return out;
}

// The table that follows the header row "| layer | may include |" in a Markdown text.
inline Table ParseTable(const std::string& markdown) {
  Table t;
  std::istringstream in(markdown);
  std::string line;
  bool inTable = false;
  while (std::getline(in, line)) {
    if (!inTable) {
      inTable = line.rfind("| layer | may include |", 0) == 0;
      continue;
    }
    if (line.rfind("|", 0) != 0) break;
    if (line.rfind("|---", 0) == 0) continue;
    const std::size_t mid = line.find('|', 1);
    if (mid == std::string::npos) continue;
    const std::string left = line.substr(1, mid - 1), right = line.substr(mid + 1);
    std::set<std::string> may;
    for (const std::string& f : Backticked(right))
      if (!f.empty() && f.back() == '/') may.insert(f);
    if (right.find("everything") != std::string::npos) may.insert("*");
    for (const std::string& folder : Backticked(left)) t.allowed[folder] = may;
  }
  return t;
}

// The folder of the table a path belongs to: the longest one it starts with ("" for none).
inline std::string LayerOf(const Table& t, const std::string& path) {
  std::string best;
  for (const auto& [folder, may] : t.allowed)
    if (path.rfind(folder, 0) == 0 && folder.size() > best.size()) best = folder;
  return best;
}

inline bool IsSdlCairoOrPango(const std::string& header) {
  return header.rfind("SDL", 0) == 0 || header.rfind("cairo", 0) == 0 || header.rfind("pango", 0) == 0;
}

// A header of the standard library (<vector>, <cstdint>, ...): a name without a folder or a
// file extension.
inline bool IsStandardHeader(const std::string& header) { return header.find('/') == std::string::npos && header.find('.') == std::string::npos; }

// The violations of one file; `path` is relative to the source root (platform/scene.cpp).
inline std::vector<Violation> CheckFile(const Table& t, const std::string& path, const std::string& text) {
  std::vector<Violation> out;
  const std::string layer = LayerOf(t, path);
  if (layer.empty()) return out;
  const std::set<std::string>& may = t.allowed.at(layer);
  const bool everything = may.count("*") > 0;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    std::size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line.compare(p, 8, "#include") != 0) continue;
    p = line.find_first_of("\"<", p + 8);
    if (p == std::string::npos) continue;
    const char close = line[p] == '"' ? '"' : '>';
    const std::size_t end = line.find(close, p + 1);
    if (end == std::string::npos) continue;
    const std::string header = line.substr(p + 1, end - p - 1);
    auto report = [&](const std::string& why) { out.push_back({path, number, header, why}); };
    if (close == '>') {
      if (IsSdlCairoOrPango(header) && layer != "platform/sdl/") report("only platform/sdl/ includes SDL, Cairo or Pango");
      if (layer == "puzzle/rules/" && !IsStandardHeader(header) && header.rfind("nlohmann/", 0) != 0)
        report("puzzle/rules/ includes only the standard library and nlohmann-json");
      continue;
    }
    const std::string target = header.find('/') == std::string::npos ? layer : LayerOf(t, header);
    if (target.empty() || target == layer || everything || may.count(target)) continue;
    report(layer + " may not include " + target);
  }
  return out;
}

inline std::string Describe(const Violation& v) {
  return v.file + ":" + std::to_string(v.line) + ": #include " + v.include + " (" + v.why + ")";
}

}  // namespace Layers
