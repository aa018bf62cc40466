// SPDX-License-Identifier: MIT
#include "platform/output_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

int FileOps::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileOps::Read(int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); }
ssize_t FileOps::Write(int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); }
int FileOps::Fsync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }

FileOps& RealFileOps() {
  static FileOps real;
  return real;
}

namespace {
std::string Errno() { return std::strerror(errno); }

std::string DirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Why a file of this type is no place to write to; empty for a regular file.
std::string NotAFile(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  return "it is not a regular file";
}

// Renames without ever replacing an existing file. A file system without RENAME_NOREPLACE gets
// a hard link, which refuses an existing name too.
int RenameNoReplace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from, to) != 0) return -1;
  ::unlink(from);
  return 0;
}
}  // namespace

std::string FollowLinks(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    path = target[0] == '/' ? target : DirOf(path) + "/" + target;
  }
  return path;
}

OutputFile::OutputFile(const OutputOptions& options) : options_(options), ops_(options.ops ? options.ops : &RealFileOps()) {}

OutputFile::~OutputFile() { Discard(); }

void OutputFile::Discard() {
  if (fd_ >= 0) ops_->Close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool OutputFile::Fail(const std::string& what) {
  error_ = what;
  Discard();
  return false;
}

bool OutputFile::Open(const std::string& path) {
  Discard();
  error_.clear();
  // The system would read the name only up to the NUL, and write another file.
  if (path.find('\0') != std::string::npos) return Fail("the name holds a NUL character");
  target_ = FollowLinks(path);
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0) {
    if (std::string why = NotAFile(st.st_mode); !why.empty()) return Fail(why);
    if (!options_.replace) return Fail("exists already");
  }
  const std::string tmp = target_ + ".tmp." + std::to_string(::getpid());
  // The name is this process's own: a file left there by an earlier process of the same number
  // is replaced, a link there is not followed, and a FIFO there does not make the open wait.
  fd_ = ops_->Open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
  if (fd_ < 0) return Fail("cannot create " + tmp + ": " + Errno());
  temporary_ = tmp;
  if (::fstat(fd_, &st) != 0) return Fail("cannot create " + tmp + ": " + Errno());
  if (!S_ISREG(st.st_mode)) {
    // Not ours to remove: whatever stands there stays.
    temporary_.clear();
    return Fail("cannot create " + tmp + ": " + NotAFile(st.st_mode));
  }
  return true;
}

bool OutputFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0) return false;
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ops_->Write(fd_, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("write failed: " + Errno());
    }
    if (n == 0) {
      errno = EIO;
      return Fail("write failed: " + Errno());
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool OutputFile::Commit() {
  if (fd_ < 0) return false;
  if (options_.sync && ops_->Fsync(fd_) != 0) return Fail("sync failed: " + Errno());
  const int rc = ops_->Close(fd_);
  fd_ = -1;
  if (rc != 0) return Fail("close failed: " + Errno());
  if (options_.replace) {
    if (ops_->Rename(temporary_.c_str(), target_.c_str()) != 0) return Fail("rename failed: " + Errno());
  } else if (RenameNoReplace(temporary_.c_str(), target_.c_str()) != 0) {
    return Fail(errno == EEXIST ? std::string("exists already") : "rename failed: " + Errno());
  }
  temporary_.clear();
  if (options_.sync) {
    const int dfd = ::open(DirOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
  }
  return true;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string& why, const OutputOptions& options) {
  OutputFile f(options);
  if (!f.Open(path) || !f.Write(bytes.data(), bytes.size()) || !f.Commit()) {
    why = f.error();
    return false;
  }
  return true;
}

}  // namespace Engine
