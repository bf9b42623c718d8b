#include "clipformats.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <algorithm>
#include <map>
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

// The session's runtime directory, or a private directory under /tmp that only this user
// may use; empty when neither is safe to use.
QString registryDirectory()
{
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(QString::fromLocal8Bit(runtime)).exists())
        return QString::fromLocal8Bit(runtime);
    QString dir = QString("/tmp/quillmark-%1").arg(getuid());
    QByteArray path = QFile::encodeName(dir);
    mkdir(path.constData(), 0700);
    struct stat st;
    // Another user's directory, or one that others may write, could feed us false formats.
    if (lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 0077) != 0)
        return QString();
    return dir;
}

bool validName(const String &name)
{
    if (name.empty() || name.size() > 255)
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

struct Registration {
    std::uint16_t id;
    String name; // as first registered: the spelling every program publishes under
};

// Reads the registry's "XXXX name" lines by upper-cased name; malformed lines and numbers
// outside the registered range are skipped.
std::map<String, Registration> readRegistry(QFile &file)
{
    std::map<String, Registration> ids;
    while (!file.atEnd()) {
        QByteArray line = file.readLine().trimmed();
        qsizetype blank = line.indexOf(' ');
        if (blank <= 0)
            continue;
        bool ok = false;
        uint id = line.left(blank).toUInt(&ok, 16);
        String name = line.mid(blank + 1).toStdString();
        if (ok && id >= FirstRegisteredFormat && id <= 0xFFFF && validName(name))
            ids.emplace(AnsiUpperCase(name), Registration{std::uint16_t(id), name});
    }
    return ids;
}

} // namespace

// The registry is a text file in the session's runtime directory, read and extended only under
// its lock, so that programs registering at the same time agree on the numbers. Names compare
// without regard to case.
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
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Append))
        return 0;
    file.seek(0);
    std::map<String, Registration> ids = readRegistry(file);
    Registration found{0, name};
    if (auto it = ids.find(AnsiUpperCase(name)); it != ids.end()) {
        found = it->second;
    } else {
        std::uint16_t last = FirstRegisteredFormat - 1;
        for (const auto &entry : ids)
            last = std::max(last, entry.second.id);
        if (last == 0xFFFF)
            return 0;
        found.id = std::uint16_t(last + 1);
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
