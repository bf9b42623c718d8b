#include "clipformats.h"

#include "qtstring.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <algorithm>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint16_t FirstRegisteredFormat = 0xC000;

// The names this program registered, by number.
std::map<std::uint16_t, String> &knownNames()
{
    static std::map<std::uint16_t, String> names;
    return names;
}

// Whether path is a directory of this user's own that no one else may use: another user's
// directory, or one that others may write, could feed us false formats.
bool privateDirectory(const QByteArray &path)
{
    struct stat st;
    return lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & 0077) == 0;
}

// The session's runtime directory, or a private directory under /tmp when the session has
// none; empty when the one to use is not private to this user.
QString registryDirectory()
{
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (!runtime.isEmpty() && lstat(runtime.constData(), &st) == 0)
        return privateDirectory(runtime) ? QFile::decodeName(runtime) : QString();
    QString dir = QString("/tmp/quillmark-%1").arg(getuid());
    QByteArray path = QFile::encodeName(dir);
    mkdir(path.constData(), 0700);
    return privateDirectory(path) ? dir : QString();
}

bool validName(const String &name)
{
    if (name.empty() || name.size() > 255)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// The form under which names compare: without regard to case, for every script.
QString nameKey(const String &name)
{
    return toQt(name).toCaseFolded();
}

struct Registration {
    std::uint16_t id;
    String name; // as first registered: the spelling every program publishes under
};

struct Registry {
    std::map<QString, Registration> byName;
    std::uint16_t lastId = FirstRegisteredFormat - 1;  // the highest number any line holds
};

// Reads the registry's "XXXX name" lines. Malformed lines and numbers outside the registered
// range are skipped; so is a line that repeats a name or a number an earlier line holds: the
// first holder keeps it, and no number ever stands for two names.
Registry readRegistry(QFile &file)
{
    Registry registry;
    std::set<std::uint16_t> taken;
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        bool ok = false;
        uint id = line.left(blank).toUInt(&ok, 16);
        String name = line.mid(blank + 1).toStdString();
        if (!ok || id < FirstRegisteredFormat || id > 0xFFFF || !validName(name))
            continue;
        registry.lastId = std::max(registry.lastId, std::uint16_t(id));
        if (taken.insert(std::uint16_t(id)).second)
            registry.byName.emplace(nameKey(name), Registration{std::uint16_t(id), name});
    }
    return registry;
}

// Opens the registry file for reading and appending: only a regular file of this user's own,
// never through a symbolic link, so that no one can point the registry at another file.
bool openRegistryFile(const QString &path, QFile *file)
{
    int fd = ::open(QFile::encodeName(path).constData(),
                    O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != getuid() ||
        !file->open(fd, QIODevice::ReadWrite | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

// The registry is a text file in the session's runtime directory, read and extended only under
// its lock, so that programs registering at the same time agree on the numbers. Names compare
// without regard to case; a name registered in another spelling keeps the first one's.
std::uint16_t RegisterClipboardFormat(const String &name)
{
    if (!validName(name))
        return 0;
    QString dir = registryDirectory();
    if (dir.isEmpty())
        return 0;
    QString path = dir + "/quillmark-clipboard-formats";
    QLockFile lock(path + ".lock");
    if (!lock.lock())
        return 0;
    QFile file;
    if (!openRegistryFile(path, &file) || !file.seek(0))
        return 0;
    Registry registry = readRegistry(file);
    Registration found{0, name};
    if (auto it = registry.byName.find(nameKey(name)); it != registry.byName.end()) {
        found = it->second;
    } else {
        if (registry.lastId == 0xFFFF)
            return 0;
        found.id = std::uint16_t(registry.lastId + 1);
        QByteArray line = QByteArray::number(found.id, 16).toUpper() + ' ' + QByteArray::fromStdString(name) + '\n';
        // A program that died while writing may have left the last line unfinished.
        if (file.size() > 0 && file.seek(file.size() - 1) && file.peek(1) != "\n")
            line.prepend('\n');
        if (file.write(line) != line.size() || !file.flush())
            return 0;
    }
    knownNames()[found.id] = found.name;
    return found.id;
}

String ClipboardFormatMimeType(std::uint16_t format)
{
    if (format == CF_TEXT)
        return "text/plain";
    auto it = knownNames().find(format);
    return it == knownNames().end() ? String() : it->second;
}
