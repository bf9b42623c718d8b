#include "clipbrd.h"

#include "application.h"
#include "qtstring.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cstring>

namespace {

bool heldByOther = false;
TClipboard *clipboard = nullptr;

} // namespace

// --- TClipboard ---

TClipboard::TClipboard() : watcher_(new QObject)
{
    // The watcher is the connection's context, so destroying it disconnects the lambda. As the
    // last member declared it goes first, before the map the lambda uses.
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
    // The outermost open alone decides whether the clipboard was obtained; a change of heldByOther
    // inside a nest has no effect until the next one.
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
        // Opening just to read leaves emptied_ false and publishes nothing. After Clear with no
        // placement an empty offer is published, which empties the desktop clipboard too.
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
    // Only the first placement of a nest drops the old blocks. Open, two placements and Close
    // offer both formats; without the outer Open the second placement replaces the first.
    if (opened_ && !emptied_) {
        freeBlocks();
        emptied_ = true;
    }
    if (opened_ && !ClipboardFormatMimeType(format).empty()) {
        // Placing the same handle again must not free it, since it is about to be stored.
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
                bytes = mime->text().toUtf8();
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
    // Looks at our blocks first, so a format placed while the clipboard is still open is found
    // before it is published.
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
    // The search for the zero byte stops at the block's size, as a placed block need not contain
    // one. The block is then unlocked but not freed, because it is still the clipboard's.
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
        // Until SetAsHandle takes it the block is ours, so a failure here has to free it.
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
            mime->setText(toQt(String(p, strnlen(p, size))));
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
