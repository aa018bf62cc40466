// SPDX-License-Identifier: MIT
// The writers of every output file (platform/output_file.h) on any target and any failure: the
// first bytes choose what stands at the target (nothing, an old file, a FIFO, a folder, a link to
// a file, a link to nowhere, a link to a FIFO), whether a file may be replaced, and which file
// operation fails with which errno; the rest is the content. Whatever happens: a write that
// reports success left exactly the content in the target (a link followed, and kept); one that
// failed left the target as it was; and no temporary file is ever left behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "platform/output_file.h"

using FuzzSupport::Expect;
namespace fs = std::filesystem;

namespace {
// Fails the n-th file operation (0: none) with the given errno (a write after doing half of it,
// unless it was interrupted).
struct FailingOps : Engine::FileOps {
  int failAt = 0;
  int err = EIO;
  int calls = 0;
  bool injected = false;
  bool Fails() {
    const bool now = ++calls == failAt;
    injected = injected || now;
    return now;
  }
  int Open(const char* p, int f, mode_t m) override { return Fails() ? (errno = err, -1) : FileOps::Open(p, f, m); }
  ssize_t Write(int fd, const void* b, std::size_t n) override {
    if (!Fails()) return FileOps::Write(fd, b, n);
    // A disk that fills takes part of the bytes first; an interrupted write took none (else it
    // would have returned their count).
    if (n > 1 && err != EINTR) (void)FileOps::Write(fd, b, n / 2);
    errno = err;
    return -1;
  }
  int Fsync(int fd) override { return Fails() ? (errno = err, -1) : FileOps::Fsync(fd); }
  int Close(int fd) override {
    const int rc = FileOps::Close(fd);
    return Fails() ? (errno = err, -1) : rc;
  }
  int Rename(const char* a, const char* b) override { return Fails() ? (errno = err, -1) : FileOps::Rename(a, b); }
};

std::string Slurp(const fs::path& p) { return FuzzSupport::Read(p.string()); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzSupport::QuietLog();
  if (size < 3) return 0;
  static const fs::path dir = [] {
    const fs::path d = FuzzSupport::ScratchDir() / "out";
    fs::create_directories(d);
    return d;
  }();
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) fs::remove_all(e.path(), ec);
  const int stands = data[0] % 7;
  const bool replace = data[1] & 1, sync = data[1] & 2;
  FailingOps ops;
  ops.failAt = data[2] % 8;  // 0: nothing fails; open, write... in the order they come
  static const int kErrors[] = {EIO, ENOSPC, EROFS, EACCES, EINTR, EDQUOT, EFBIG};
  ops.err = kErrors[(data[2] >> 3) % 7];
  const std::string content(reinterpret_cast<const char*>(data + 3), size - 3);
  const fs::path target = dir / "target", real = dir / "real";
  switch (stands) {
    case 1: FuzzSupport::Write("out/target", "old"); break;
    case 2: ::mkfifo(target.c_str(), 0644); break;
    case 3: fs::create_directories(target / "inside"); break;
    case 4:
      FuzzSupport::Write("out/real", "old");
      fs::create_symlink(real, target);
      break;
    case 5: fs::create_symlink(real, target); break;
    case 6:
      ::mkfifo(real.c_str(), 0644);
      fs::create_symlink(real, target);
      break;
    default: break;
  }
  // What the write ends up in (a link's target), and what stood there.
  const fs::path written = stands >= 4 ? real : target;
  const auto typeBefore = fs::symlink_status(written).type();
  const std::string before = fs::is_regular_file(written) ? Slurp(written) : std::string();

  Engine::OutputOptions options;
  options.replace = replace;
  options.sync = sync;
  options.ops = &ops;
  std::string why;
  const bool ok = Engine::WriteWholeFile(target.string(), content, why, options);
  if (ok) {
    Expect(fs::is_regular_file(written) && Slurp(written) == content, "a write that succeeded left the content whole");
    Expect(typeBefore == fs::file_type::not_found || (typeBefore == fs::file_type::regular && replace), "only a file that may be replaced is");
  } else {
    Expect(!why.empty(), "a failed write says why");
    Expect(fs::symlink_status(written).type() == typeBefore, "a failed write leaves the target as it was");
    if (typeBefore == fs::file_type::regular) Expect(Slurp(written) == before, "a failed write leaves the old bytes");
    Expect(ops.injected || !(typeBefore == fs::file_type::not_found || (typeBefore == fs::file_type::regular && replace)),
           "nothing fails without a cause");
  }
  if (stands >= 4) Expect(fs::is_symlink(target), "a link stays a link");
  for (const auto& e : fs::directory_iterator(dir))
    Expect(e.path().filename().string().find(".tmp.") == std::string::npos, "no temporary file is left behind");
  return 0;
}
