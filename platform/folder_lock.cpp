// SPDX-License-Identifier: MIT
#include "platform/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Engine {

FolderLock::Result FolderLock::Acquire(const std::string& folder) {
  if (fd_ >= 0) return Result::Held;
  holder_ = 0;
  why_.clear();
  error_ = 0;
  const std::string path = folder + "/" + kFileName;
  auto unavailable = [&](int fd, int err, const std::string& what) {
    if (fd >= 0) ::close(fd);
    error_ = err;
    why_ = what;
    return Result::Unavailable;
  };
  // Read and write: the holder writes its number; a folder the process may only read still
  // gets a lock through a read-only descriptor (flock needs no write access).
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  const bool writable = fd >= 0;
  if (fd < 0 && (errno == EACCES || errno == EROFS)) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return unavailable(-1, errno, "cannot open " + path + ": " + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) return unavailable(fd, errno, "cannot read " + path + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return unavailable(fd, EINVAL, path + " is not a regular file");
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return unavailable(fd, errno, "cannot lock " + path + ": " + std::strerror(errno));
    char buf[32] = {};
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    if (n > 0) holder_ = std::strtol(buf, nullptr, 10);
    ::close(fd);
    return Result::Busy;
  }
  // The number is only for the message of a second process: the lock holds without it.
  if (writable && ::ftruncate(fd, 0) == 0) {
    const std::string pid = std::to_string(::getpid()) + "\n";
    const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    (void)written;
  }
  fd_ = fd;
  return Result::Held;
}

void FolderLock::Release() {
  if (fd_ < 0) return;
  // Closing the only descriptor releases the lock; the file stays for the next holder.
  ::close(fd_);
  fd_ = -1;
}

}  // namespace Engine
