/* otherdevice: a library put in front of a program with LD_PRELOAD, so that
 * the program sees every file under another device number than the rest of
 * the system does, as a second workstation sees the files of a shared
 * network folder: each client of a share numbers its devices its own way.
 * What a program keeps of a file's device number (and writes into a file)
 * then names nothing the next program knows.
 *
 *   ZV_OTHER_DEVICE  a number added to every st_dev the program is told
 *                    (unset or 0: the library changes nothing)
 *
 * The stat family (stat, fstat, lstat, fstatat and their 64-bit names,
 * statx, and the __xstat entry points older programs call) is wrapped; the
 * inode numbers, sizes and the rest stay as they are. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

static unsigned long shift(void)
{
    static unsigned long value = (unsigned long)-1;
    if (value == (unsigned long)-1) {
        const char* v = getenv("ZV_OTHER_DEVICE");
        value = v ? strtoul(v, NULL, 0) : 0;
    }
    return value;
}

#define NEXT(type, name) ((type)dlsym(RTLD_NEXT, name))

int stat(const char* path, struct stat* st)
{
    const int r = NEXT(int (*)(const char*, struct stat*), "stat")(path, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int lstat(const char* path, struct stat* st)
{
    const int r = NEXT(int (*)(const char*, struct stat*), "lstat")(path, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int fstat(int fd, struct stat* st)
{
    const int r = NEXT(int (*)(int, struct stat*), "fstat")(fd, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int fstatat(int dir, const char* path, struct stat* st, int flags)
{
    const int r = NEXT(int (*)(int, const char*, struct stat*, int), "fstatat")(dir, path, st, flags);
    if (r == 0) st->st_dev += shift();
    return r;
}

int stat64(const char* path, struct stat64* st)
{
    const int r = NEXT(int (*)(const char*, struct stat64*), "stat64")(path, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int lstat64(const char* path, struct stat64* st)
{
    const int r = NEXT(int (*)(const char*, struct stat64*), "lstat64")(path, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int fstat64(int fd, struct stat64* st)
{
    const int r = NEXT(int (*)(int, struct stat64*), "fstat64")(fd, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags)
{
    const int r = NEXT(int (*)(int, const char*, struct stat64*, int), "fstatat64")(dir, path, st, flags);
    if (r == 0) st->st_dev += shift();
    return r;
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* st)
{
    const int r = NEXT(int (*)(int, const char*, int, unsigned int, struct statx*), "statx")(dir, path, flags, mask, st);
    if (r == 0) st->stx_dev_minor += (unsigned int)shift();
    return r;
}

int __xstat(int ver, const char* path, struct stat* st)
{
    const int r = NEXT(int (*)(int, const char*, struct stat*), "__xstat")(ver, path, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int __lxstat(int ver, const char* path, struct stat* st)
{
    const int r = NEXT(int (*)(int, const char*, struct stat*), "__lxstat")(ver, path, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int __fxstat(int ver, int fd, struct stat* st)
{
    const int r = NEXT(int (*)(int, int, struct stat*), "__fxstat")(ver, fd, st);
    if (r == 0) st->st_dev += shift();
    return r;
}

int __fxstatat(int ver, int dir, const char* path, struct stat* st, int flags)
{
    const int r = NEXT(int (*)(int, int, const char*, struct stat*, int), "__fxstatat")(ver, dir, path, st, flags);
    if (r == 0) st->st_dev += shift();
    return r;
}
