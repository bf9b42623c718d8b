#include "clipbrd.h"

#include "application.h"
#include "qtext.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLockFile>
#include <QMimeData>
#include <QSaveFile>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint16_t FirstRegisteredFormat = 0xC000;
bool heldByOther = false;
TClipboard *clipboard = nullptr;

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
    return std::none_of(name.begin(), name.end(), [](char c) { return uchar(c) < 32; });
}

// Reads "XXXX name" lines of the registry file into ids by name.
std::map<String, std::uint16_t> readRegistry(QFile &file)
{
    std::map<String, std::uint16_t> ids;
    while (!file.atEnd()) {
        String line = fromQt(QString::fromLatin1(file.readLine()).trimmed());
        std::size_t blank = line.find(' ');
        if (blank == String::npos)
            continue;
        bool ok = false;
        uint id = toQt(line.substr(0, blank)).toUInt(&ok, 16);
        if (ok && id >= FirstRegisteredFormat && id <= 0xFFFF)
            ids[AnsiUpperCase(line.substr(blank + 1))] = std::uint16_t(id);
    }
    return ids;
}

} // namespace

// The registry is a text file in the session's runtime directory, changed only under its lock,
// so that programs registering at the same time agree on the numbers.
std::uint16_t RegisterClipboardFormat(const String &name)
{
    if (!validName(name))
        return 0;
    for (const auto &[id, known] : knownNames())
        if (AnsiCompareText(known, name) == 0)
            return id;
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
    std::map<String, std::uint16_t> ids = readRegistry(file);
    std::uint16_t id = 0;
    if (auto it = ids.find(AnsiUpperCase(name)); it != ids.end()) {
        id = it->second;
    } else {
        std::uint16_t last = FirstRegisteredFormat - 1;
        for (const auto &entry : ids)
            last = std::max(last, entry.second);
        if (last == 0xFFFF)
            return 0;
        id = std::uint16_t(last + 1);
        QByteArray line = QString("%1 ").arg(id, 4, 16).toUpper().toLatin1() + QByteArray::fromStdString(name) + "\n";
        if (file.write(line) != line.size() || !file.flush())
            return 0;
    }
    knownNames()[id] = name;
    return id;
}

String ClipboardFormatMimeType(std::uint16_t format)
{
    if (format == CF_TEXT)
        return "text/plain";
    auto it = knownNames().find(format);
    return it == knownNames().end() ? String() : it->second;
}

// --- TClipboard ---

TClipboard::TClipboard() : watcher_(new QObject)
{
    if (QClipboard *desktop = QGuiApplication::clipboard())
        QObject::connect(desktop, &QClipboard::dataChanged, watcher_.get(), [this] {
            // Another program's placement ends the life of the blocks we held.
            if (!publishing_)
                freeBlocks();
        });
}

TClipboard::~TClipboard()
{
    freeBlocks();
}

void TClipboard::setHeldByOtherProgram(bool held)
{
    heldByOther = held;
}

void TClipboard::Open()
{
    if (openCount_++ == 0) {
        opened_ = !heldByOther;
        emptied_ = false;
    }
}

void TClipboard::Close()
{
    if (openCount_ == 0)
        return;
    if (--openCount_ == 0) {
        if (opened_ && emptied_)
            publish();
        opened_ = false;
    }
}

void TClipboard::Clear()
{
    Open();
    if (opened_) {
        freeBlocks();
        emptied_ = true;
    }
    Close();
}

void TClipboard::SetAsHandle(std::uint16_t format, HGLOBAL handle)
{
    Open();
    if (opened_ && !emptied_) {
        freeBlocks();
        emptied_ = true;
    }
    if (opened_ && !ClipboardFormatMimeType(format).empty()) {
        if (auto it = blocks_.find(format); it != blocks_.end() && it->second != handle)
            GlobalFree(it->second);
        blocks_[format] = handle;
    } else {
        GlobalFree(handle); // refused, but handed over all the same: nobody else frees it
    }
    Close();
}

HGLOBAL TClipboard::GetAsHandle(std::uint16_t format)
{
    Open();
    HGLOBAL handle = 0;
    if (opened_) {
        if (auto it = blocks_.find(format); it != blocks_.end()) {
            handle = it->second;
        } else if (const QMimeData *mime = QGuiApplication::clipboard()->mimeData()) {
            QByteArray bytes;
            bool offered = false;
            String type = ClipboardFormatMimeType(format);
            if (format == CF_TEXT && mime->hasText()) {
                bytes = mime->text().toLatin1();
                bytes.append('\0');
                offered = true;
            } else if (!type.empty() && mime->hasFormat(toQt(type))) {
                bytes = mime->data(toQt(type));
                offered = true;
            }
            if (offered && (handle = GlobalAlloc(GMEM_MOVEABLE, std::size_t(bytes.size()))) != 0) {
                if (void *p = GlobalLock(handle)) {
                    std::memcpy(p, bytes.constData(), std::size_t(bytes.size()));
                    GlobalUnlock(handle);
                }
                blocks_[format] = handle; // the clipboard's until it next changes
            }
        }
    }
    Close();
    return handle;
}

bool TClipboard::HasFormat(std::uint16_t format) const
{
    if (blocks_.count(format))
        return true;
    const QMimeData *mime = QGuiApplication::clipboard()->mimeData();
    if (!mime)
        return false;
    if (format == CF_TEXT)
        return mime->hasText();
    String type = ClipboardFormatMimeType(format);
    return !type.empty() && mime->hasFormat(toQt(type));
}

String TClipboard::asText()
{
    HGLOBAL handle = GetAsHandle(CF_TEXT);
    const char *p = handle ? static_cast<const char *>(GlobalLock(handle)) : nullptr;
    if (!p)
        return String();
    String text(p, strnlen(p, GlobalSize(handle)));
    GlobalUnlock(handle);
    return text;
}

void TClipboard::setAsText(const String &text)
{
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!handle)
        OutOfMemoryError();
    auto *p = static_cast<char *>(GlobalLock(handle));
    if (!p) {
        GlobalFree(handle);
        OutOfMemoryError();
    }
    std::memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    GlobalUnlock(handle);
    SetAsHandle(CF_TEXT, handle);
}

void TClipboard::freeBlocks()
{
    for (const auto &[format, handle] : blocks_)
        GlobalFree(handle);
    blocks_.clear();
}

// Hands what was placed since the clipboard was emptied to the desktop as one offer; a
// registered format travels under its own name, CF_TEXT as text up to its zero byte.
void TClipboard::publish()
{
    auto *mime = new QMimeData;
    for (const auto &[format, handle] : blocks_) {
        const char *p = static_cast<const char *>(GlobalLock(handle));
        if (!p)
            continue;
        std::size_t size = GlobalSize(handle);
        if (format == CF_TEXT)
            mime->setText(QString::fromLatin1(p, qsizetype(strnlen(p, size))));
        else
            mime->setData(toQt(ClipboardFormatMimeType(format)), QByteArray(p, qsizetype(size)));
        GlobalUnlock(handle);
    }
    publishing_ = true;
    QGuiApplication::clipboard()->setMimeData(mime);
    publishing_ = false;
}

TClipboard *Clipboard()
{
    if (!clipboard) {
        clipboard = new TClipboard;
        AddExitProc([] {
            delete clipboard;
            clipboard = nullptr;
        });
    }
    return clipboard;
}
