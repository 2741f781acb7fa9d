// NoLinkShim.c: preloaded into a save, it makes the file system look like
// many network and user-space ones: no hard links (EPERM), no nameless
// files (EOPNOTSUPP), no rename flags (EINVAL), and, as a network file
// system's, no exclusive lock of a folder (EBADF: it is not open for
// writing). With VELMORA_SHIM_NO_LOCKS set it takes no lock at all, as one
// whose lock service is down (ENOLCK).
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Defines C library file calls under their own names, so that in a process that preloads it these
// run first and either fail with a chosen errno or hand the call on. The open family meets in
// openat and openat64, which look up the next definition with dlsym, as do the fcntl pair and
// flock. Hard links fail without reaching the system, and a rename without flags goes on through
// renameat. The only state is a cached pointer in each forwarding function, filled on its first
// forwarded call; the environment is asked again whenever a lock is requested.
#define REFUSE_TMPFILE(flags)                                                                                          \
  do {                                                                                                                 \
    if (((flags) & O_TMPFILE) == O_TMPFILE) {                                                                          \
      errno = EOPNOTSUPP;                                                                                              \
      return -1;                                                                                                       \
    }                                                                                                                  \
  } while (0)

// Reads the optional mode only where the flags say the caller passed one, since reading an absent
// variadic argument is undefined; otherwise the mode is 0.
static mode_t ModeOf(int flags, va_list ap)
{
  // O_TMPFILE contains the O_DIRECTORY bit, so the whole mask is compared: a plain nonzero test
  // would take an ordinary open of a folder for a nameless file.
  return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, mode_t) : 0;
}

// The argument list is closed before REFUSE_TMPFILE, which may return from the function. RTLD_NEXT
// finds the definition after this library's; calling the name directly would recurse. #name gives
// each expansion its own symbol to look up.
#define OPENAT_LIKE(name)                                                                                              \
  int name(int dir, const char* path, int flags, ...)                                                                  \
  {                                                                                                                    \
    va_list ap;                                                                                                        \
    va_start(ap, flags);                                                                                               \
    const mode_t mode = ModeOf(flags, ap);                                                                             \
    va_end(ap);                                                                                                        \
    REFUSE_TMPFILE(flags);                                                                                             \
    static int (*next)(int, const char*, int, ...);                                                                    \
    if (!next)                                                                                                         \
      next = (int (*)(int, const char*, int, ...))dlsym(RTLD_NEXT, #name);                                             \
    return next(dir, path, flags, mode);                                                                               \
  }

OPENAT_LIKE(openat)
OPENAT_LIKE(openat64)

// A path opened from the working folder is opened as above.
int open(const char* path, int flags, ...)
{
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  // Goes to the openat defined above, so the refusal of nameless files applies here too. The mode
  // is passed even when it is 0; openat reads it only if the flags call for one.
  return openat(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
  va_list ap;
  va_start(ap, flags);
  const mode_t mode = ModeOf(flags, ap);
  va_end(ap);
  return openat64(AT_FDCWD, path, flags, mode);
}

int link(const char* from, const char* to)
{
  (void)from;
  (void)to;
  errno = EPERM;
  return -1;
}

int linkat(int fromdir, const char* from, int todir, const char* to, int flags)
{
  (void)fromdir;
  (void)from;
  (void)todir;
  (void)to;
  (void)flags;
  errno = EPERM;
  return -1;
}

int renameat2(int fromdir, const char* from, int todir, const char* to, unsigned flags)
{
  // With flags 0 the call means the same as renameat, which is not replaced here, so plain renames
  // still work.
  if (flags != 0) {
    errno = EINVAL;
    return -1;
  }
  return renameat(fromdir, from, todir, to);
}

static int NoLocks(void)
{
  const char* v = getenv("VELMORA_SHIM_NO_LOCKS");
  // An empty value counts as unset, while any other text turns locks off, even "0".
  return v && *v;
}

// Covers the setting commands of both process-owned and open-file-description locks. F_GETLK is
// not among them, so asking about a lock is still passed on.
static int IsLockCommand(int cmd)
{
  return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
}

// Only lock commands can be refused; others, such as F_GETFL, are forwarded whatever the
// environment says.
#define FCNTL_LIKE(name)                                                                                               \
  int name(int fd, int cmd, ...)                                                                                       \
  {                                                                                                                    \
    va_list ap;                                                                                                        \
    va_start(ap, cmd);                                                                                                 \
    void* arg = va_arg(ap, void*);                                                                                     \
    va_end(ap);                                                                                                        \
    if (IsLockCommand(cmd) && NoLocks()) {                                                                             \
      errno = ENOLCK;                                                                                                  \
      return -1;                                                                                                       \
    }                                                                                                                  \
    static int (*next)(int, int, ...);                                                                                 \
    if (!next)                                                                                                         \
      next = (int (*)(int, int, ...))dlsym(RTLD_NEXT, #name);                                                          \
    return next(fd, cmd, arg);                                                                                         \
  }

FCNTL_LIKE(fcntl)
FCNTL_LIKE(fcntl64)

int flock(int fd, int operation)
{
  // Unlocking passes even with locks turned off. This test comes before the folder test, so an
  // exclusive lock of a folder then gives ENOLCK, not EBADF.
  if (NoLocks() && !(operation & LOCK_UN)) {
    errno = ENOLCK;
    return -1;
  }
  struct stat st;
  // The bit test also catches LOCK_EX | LOCK_NB (2 | 4 = 6). Shared locks of a folder go through,
  // and if fstat fails the real flock is left to judge the descriptor.
  if ((operation & LOCK_EX) && fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EBADF;
    return -1;
  }
  static int (*next)(int, int);
  if (!next)
    next = (int (*)(int, int))dlsym(RTLD_NEXT, "flock");
  return next(fd, operation);
}
