// SPDX-License-Identifier: MIT
// Shared by the fuzz harnesses: a scratch folder per process, files written into it, and the
// check that stops a run at the first broken promise (libFuzzer keeps the input as a crash).
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/log.h"

namespace FuzzSupport {

// Every harness checks its promises with this; a broken one aborts with its text.
inline void Expect(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
  }
}

// /dev/shm when there is one (the inputs go through real files, as the game reads them).
inline const std::filesystem::path& ScratchDir() {
  static const std::filesystem::path dir = [] {
    std::error_code ec;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto d = base / ("cogsong_fuzz_" + std::to_string(::getpid()));
    std::filesystem::remove_all(d, ec);
    std::filesystem::create_directories(d);
    std::atexit([] {
      std::error_code e;
      std::filesystem::remove_all(ScratchDir(), e);
    });
    return d;
  }();
  return dir;
}

inline std::string Write(const std::string& name, const std::uint8_t* data, std::size_t size) {
  const auto p = ScratchDir() / name;
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  return p.string();
}

inline std::string Write(const std::string& name, const std::string& text) {
  return Write(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

inline std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The log stays quiet: error lines are expected by the thousand.
inline void QuietLog() {
  static const bool once = (Engine::Log::SetEcho(false), true);
  (void)once;
}

}  // namespace FuzzSupport
