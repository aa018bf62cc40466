// SPDX-License-Identifier: MIT
// One process at a time on a folder: an advisory lock (flock) on FOLDER/cogsong.lock, held
// while the process runs. The kernel releases it when the process ends, however it ends, so a
// crash or a kill never leaves the folder locked and there is nothing stale to clean up. The
// file holds the holder's process id, for the message of a process that finds it held.
#pragma once
#include <string>

namespace Engine {

class FolderLock {
 public:
  static constexpr const char* kFileName = "cogsong.lock";

  enum class Result {
    Held,         // this process holds the folder now
    Busy,         // another process holds it (holder() names it when it could be read)
    Unavailable,  // no lock could be taken here at all (why(), error()): a folder that cannot be
                  // written, a file system without locks
  };

  FolderLock() = default;
  ~FolderLock() { Release(); }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // Takes the lock without waiting. The folder must exist; the lock file is made when missing
  // (it is never removed: a removed file could be locked twice). Taking it again while held
  // changes nothing.
  Result Acquire(const std::string& folder);
  void Release();
  bool held() const { return fd_ >= 0; }

  // After Busy: the holder's process id, 0 when the file did not say.
  long holder() const { return holder_; }
  // After Unavailable: what failed, and its errno.
  const std::string& why() const { return why_; }
  int error() const { return error_; }

 private:
  int fd_ = -1;
  long holder_ = 0;
  std::string why_;
  int error_ = 0;
};

}  // namespace Engine
