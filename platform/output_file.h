// SPDX-License-Identifier: MIT
// The files the program writes (the progress, a state dump, a screenshot, a level the level
// tool makes) are written whole or not at all: the bytes go to a temporary file beside the
// target, TARGET.tmp.PID, which is renamed over the target once every byte is in it (and, when
// asked, synced to disk). A full disk, a failed write or a crash leaves the old file, or no
// file, never half of one or an empty one.
//
// Only a regular file is ever written: a target that is a FIFO (writing to one without a reader
// would wait forever), a device, a socket or a folder is refused before anything is created. A
// symbolic link is followed: its target is written and the link stays.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace Engine {

// The file operations of a write, replaceable in tests so that any of them can fail the way a
// full disk or a broken device fails (return -1 with errno set).
class FileOps {
 public:
  virtual ~FileOps() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Read(int fd, void* buf, std::size_t n);
  virtual ssize_t Write(int fd, const void* buf, std::size_t n);
  virtual int Fsync(int fd);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
};
FileOps& RealFileOps();

// Follows symbolic links from `path` to the file they name (which may not exist yet). Gives up
// after 40 links, like the system, and returns the path reached.
std::string FollowLinks(std::string path);

struct OutputOptions {
  // The file is synced to disk before the rename, and its folder after it.
  bool sync = false;
  // False: a target that exists is never replaced (the rename itself refuses it, so two writers
  // cannot both think they made the file): "exists already".
  bool replace = true;
  FileOps* ops = nullptr;  // nullptr: the real operations
};

class OutputFile {
 public:
  explicit OutputFile(const OutputOptions& options = {});
  // A temporary file that was not committed is removed.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Checks the target and creates the temporary file. False, with error() saying why ("it is
  // a FIFO", "cannot create T: No such file or directory", ...), when nothing can be written.
  bool Open(const std::string& path);
  // False with error() set ("write failed: No space left on device").
  bool Write(const void* data, std::size_t size);
  // Syncs (when asked), closes and renames the temporary file over the target. False with
  // error() set ("sync failed: ...", "close failed: ...", "rename failed: ...", "exists
  // already"); the temporary file is gone either way.
  bool Commit();

  const std::string& error() const { return error_; }
  // The file written (links followed), once Open was called.
  const std::string& target() const { return target_; }

 private:
  bool Fail(const std::string& what);
  void Discard();

  OutputOptions options_;
  FileOps* ops_;
  std::string target_;
  std::string temporary_;
  std::string error_;
  int fd_ = -1;
};

// Open, Write and Commit in one call; false with `why` set.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& why, const OutputOptions& options = {});

}  // namespace Engine
