// SPDX-License-Identifier: MIT
/* Loaded into the real game with LD_PRELOAD by the scenario tests: makes one file operation of
 * the preference store's save fail, so that a full disk, a failing sync or close, a failed
 * rename or a read-only data folder can be played through the program itself.
 *
 * COGSONG_FAIL_IO=OP:ERRNO, OP one of open, write, fsync, close, rename; ERRNO a number. Only
 * the save's temporary file (a name containing "prefs.json.tmp.") is touched: every other file
 * the game opens, reads or writes behaves as usual. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

enum { kNone, kOpen, kWrite, kFsync, kClose, kRename };

static int g_op = -1;
static int g_errno;
static int g_fds[64];
static int g_fdCount;

static void Configure(void) {
  if (g_op >= 0) return;
  g_op = kNone;
  const char* setting = getenv("COGSONG_FAIL_IO");
  if (!setting) return;
  static const char* const names[] = {"", "open", "write", "fsync", "close", "rename"};
  const char* colon = strchr(setting, ':');
  if (!colon) return;
  for (int i = kOpen; i <= kRename; ++i)
    if ((size_t)(colon - setting) == strlen(names[i]) && strncmp(setting, names[i], strlen(names[i])) == 0) g_op = i;
  g_errno = atoi(colon + 1);
}

static int IsSaveTemporary(const char* path) { return path && strstr(path, "prefs.json.tmp.") != NULL; }

static int Tracked(int fd) {
  for (int i = 0; i < g_fdCount; ++i)
    if (g_fds[i] == fd) return i;
  return -1;
}

static int Fail(void) {
  errno = g_errno;
  return -1;
}

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

static int OpenCommon(const char* name, const char* path, int flags, mode_t mode) {
  Configure();
  if (g_op == kOpen && IsSaveTemporary(path)) return Fail();
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))Next(name);
  const int fd = real(path, flags, mode);
  if (fd >= 0 && IsSaveTemporary(path) && g_fdCount < (int)(sizeof g_fds / sizeof g_fds[0])) g_fds[g_fdCount++] = fd;
  return fd;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  return OpenCommon("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (flags & (O_CREAT | O_TMPFILE)) {
    va_list ap;
    va_start(ap, flags);
    mode = (mode_t)va_arg(ap, int);
    va_end(ap);
  }
  return OpenCommon("open64", path, flags, mode);
}

ssize_t write(int fd, const void* buf, size_t n) {
  Configure();
  if (g_op == kWrite && Tracked(fd) >= 0) return Fail();
  ssize_t (*real)(int, const void*, size_t) = (ssize_t (*)(int, const void*, size_t))Next("write");
  return real(fd, buf, n);
}

int fsync(int fd) {
  Configure();
  if (g_op == kFsync && Tracked(fd) >= 0) return Fail();
  int (*real)(int) = (int (*)(int))Next("fsync");
  return real(fd);
}

int close(int fd) {
  Configure();
  const int at = Tracked(fd);
  if (at >= 0) g_fds[at] = g_fds[--g_fdCount];
  int (*real)(int) = (int (*)(int))Next("close");
  const int rc = real(fd);
  if (g_op == kClose && at >= 0) return Fail();
  return rc;
}

int rename(const char* from, const char* to) {
  Configure();
  if (g_op == kRename && IsSaveTemporary(from)) return Fail();
  int (*real)(const char*, const char*) = (int (*)(const char*, const char*))Next("rename");
  return real(from, to);
}
