/* killafter: a library put in front of a program with LD_PRELOAD, so that a
 * test can end the program as kill -9 would, right after a chosen step of
 * its file work. A step is one write, rename, link, unlink, sync or
 * truncation of a file below ZV_KILL_FOLDER; other files (standard output,
 * temporary files elsewhere) do not count.
 *
 *   ZV_KILL_FOLDER  the folder whose files count (an absolute path)
 *   ZV_KILL_AFTER   N >= 1: SIGKILL right after the Nth step has been done;
 *                   0 or unset: only count
 *   ZV_KILL_COUNT   a file the number of steps is written to when the
 *                   program ends on its own
 *   ZV_FULL_AFTER   N >= 1: the disk is full from the Nth step on: that
 *                   write (or truncation to a greater length) and every
 *                   later one fails with ENOSPC and is not done; renames,
 *                   links, removals and syncs still succeed
 *
 * Syncs of these files (and of the folder) are counted but not carried out:
 * what a killed process wrote is in the system's hands already, only a power
 * cut would need them, and the tests stay quick on slow disks.
 *
 * A harness first runs an operation counting its steps, then once for each
 * N with ZV_KILL_AFTER=N, and looks at what each kill left behind. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static char folder[PATH_MAX];
static size_t folderLength;
static long killAfter;
static long fullAfter;
static long steps;

__attribute__((constructor)) static void setUp(void)
{
    const char* f = getenv("ZV_KILL_FOLDER");
    if (f && *f && strlen(f) < sizeof folder - 1) {
        strcpy(folder, f);
        folderLength = strlen(folder);
        while (folderLength > 1 && folder[folderLength - 1] == '/') folder[--folderLength] = '\0';
    }
    const char* n = getenv("ZV_KILL_AFTER");
    killAfter = n ? atol(n) : 0;
    const char* full = getenv("ZV_FULL_AFTER");
    fullAfter = full ? atol(full) : 0;
}

__attribute__((destructor)) static void tearDown(void)
{
    const char* countFile = getenv("ZV_KILL_COUNT");
    if (!countFile || !*countFile) return;
    FILE* out = fopen(countFile, "w");
    if (!out) return;
    fprintf(out, "%ld\n", __atomic_load_n(&steps, __ATOMIC_SEQ_CST));
    fclose(out);
}

static int below(const char* path)
{
    if (!folderLength || !path) return 0;
    char absolute[PATH_MAX];
    if (path[0] != '/') {
        if (!getcwd(absolute, sizeof absolute)) return 0;
        const size_t n = strlen(absolute);
        if (n + 1 + strlen(path) >= sizeof absolute) return 0;
        absolute[n] = '/';
        strcpy(absolute + n + 1, path);
        path = absolute;
    }
    return strncmp(path, folder, folderLength) == 0 && path[folderLength] == '/';
}

static int fdTarget(int fd, char* target, size_t size)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, size - 1);
    if (n <= 0) return 0;
    target[n] = '\0';
    return 1;
}

static int fdBelow(int fd)
{
    char target[PATH_MAX];
    return fdTarget(fd, target, sizeof target) && below(target);
}

static int isFolder(int fd)
{
    char target[PATH_MAX];
    return folderLength && fdTarget(fd, target, sizeof target) && strcmp(target, folder) == 0;
}

/* Called after a step succeeded or failed: the step happened either way. */
static void stepDone(int counts)
{
    if (!counts) return;
    const long n = __atomic_add_fetch(&steps, 1, __ATOMIC_SEQ_CST);
    if (killAfter > 0 && n == killAfter) kill(getpid(), SIGKILL);
}

/* Before a write that counts: whether the disk is full for it (the step is
 * counted then, and the caller fails it with ENOSPC). */
static int diskFull(int counts)
{
    if (!counts || fullAfter <= 0) return 0;
    const long n = __atomic_load_n(&steps, __ATOMIC_SEQ_CST) + 1;
    if (n < fullAfter) return 0;
    __atomic_add_fetch(&steps, 1, __ATOMIC_SEQ_CST);
    errno = ENOSPC;
    return 1;
}

#define NEXT(name) static __typeof__(name)* real; if (!real) real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

ssize_t write(int fd, const void* buf, size_t n)
{
    NEXT(write);
    const int counts = fdBelow(fd);
    if (diskFull(counts)) return -1;
    const ssize_t r = real(fd, buf, n);
    stepDone(counts);
    return r;
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t at)
{
    NEXT(pwrite);
    const int counts = fdBelow(fd);
    if (diskFull(counts)) return -1;
    const ssize_t r = real(fd, buf, n, at);
    stepDone(counts);
    return r;
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t at)
{
    NEXT(pwrite64);
    const int counts = fdBelow(fd);
    if (diskFull(counts)) return -1;
    const ssize_t r = real(fd, buf, n, at);
    stepDone(counts);
    return r;
}

ssize_t writev(int fd, const struct iovec* iov, int count)
{
    NEXT(writev);
    const int counts = fdBelow(fd);
    if (diskFull(counts)) return -1;
    const ssize_t r = real(fd, iov, count);
    stepDone(counts);
    return r;
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t at)
{
    NEXT(pwritev);
    const int counts = fdBelow(fd);
    if (diskFull(counts)) return -1;
    const ssize_t r = real(fd, iov, count, at);
    stepDone(counts);
    return r;
}

ssize_t pwritev64(int fd, const struct iovec* iov, int count, off64_t at)
{
    NEXT(pwritev64);
    const int counts = fdBelow(fd);
    if (diskFull(counts)) return -1;
    const ssize_t r = real(fd, iov, count, at);
    stepDone(counts);
    return r;
}

int rename(const char* from, const char* to)
{
    NEXT(rename);
    const int counts = below(from) || below(to);
    const int r = real(from, to);
    stepDone(counts);
    return r;
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    NEXT(renameat);
    const int counts = (fromDir == AT_FDCWD && below(from)) || (toDir == AT_FDCWD && below(to));
    const int r = real(fromDir, from, toDir, to);
    stepDone(counts);
    return r;
}

int link(const char* from, const char* to)
{
    NEXT(link);
    const int counts = below(to);
    const int r = real(from, to);
    stepDone(counts);
    return r;
}

int unlink(const char* path)
{
    NEXT(unlink);
    const int counts = below(path);
    const int r = real(path);
    stepDone(counts);
    return r;
}

int remove(const char* path)
{
    NEXT(remove);
    const int counts = below(path);
    const int r = real(path);
    stepDone(counts);
    return r;
}

int fsync(int fd)
{
    NEXT(fsync);
    const int counts = fdBelow(fd);
    const int r = counts || isFolder(fd) ? 0 : real(fd);
    stepDone(counts);
    return r;
}

int fdatasync(int fd)
{
    NEXT(fdatasync);
    const int counts = fdBelow(fd);
    const int r = counts || isFolder(fd) ? 0 : real(fd);
    stepDone(counts);
    return r;
}

int ftruncate(int fd, off_t length)
{
    NEXT(ftruncate);
    const int counts = fdBelow(fd);
    if (fullAfter > 0 && counts) {
        struct stat st;
        if (fstat(fd, &st) == 0 && length > st.st_size && diskFull(counts)) return -1;
    }
    const int r = real(fd, length);
    stepDone(counts);
    return r;
}

int ftruncate64(int fd, off64_t length)
{
    NEXT(ftruncate64);
    const int counts = fdBelow(fd);
    if (fullAfter > 0 && counts) {
        struct stat st;
        if (fstat(fd, &st) == 0 && length > st.st_size && diskFull(counts)) return -1;
    }
    const int r = real(fd, length);
    stepDone(counts);
    return r;
}
