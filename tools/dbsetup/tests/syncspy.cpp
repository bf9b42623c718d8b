// Preloaded into dbsetup by its tests: journals each flush (fsync or fdatasync, with the file's
// path) and each rename to the file SYNCSPY_LOG names, so that a test sees in which order data
// reaches the disk.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

namespace {

void journal(const char *what, const char *path)
{
    const char *log = getenv("SYNCSPY_LOG");
    if (!log)
        return;
    if (FILE *out = fopen(log, "a")) {
        fprintf(out, "%s %s\n", what, path);
        fclose(out);
    }
}

} // namespace

static void journalFlush(int fd)
{
    char link[64], path[PATH_MAX] = "?";
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, path, sizeof path - 1);
    path[n > 0 ? n : 1] = 0;
    journal("fsync", path);
}

extern "C" int fsync(int fd)
{
    journalFlush(fd);
    return reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"))(fd);
}

extern "C" int fdatasync(int fd)
{
    journalFlush(fd);
    return reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fdatasync"))(fd);
}

extern "C" int rename(const char *from, const char *to)
{
    journal("rename", to);
    return reinterpret_cast<int (*)(const char *, const char *)>(dlsym(RTLD_NEXT, "rename"))(from, to);
}
