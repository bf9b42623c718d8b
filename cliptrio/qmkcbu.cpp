#include "qmkcbu.h"
#include "qmkcbu.form.h"

#include "charset.h"
#include "clipbrd.h"

#include <cassert>
#include <cstring>
#include <memory>

std::uint16_t QmkFormatId = 0;
TForm1 *Form1 = nullptr;

// The result is not tested: with 0 both commands use format 0, which the clipboard never offers.
void RegisterPrivateFormat()
{
    QmkFormatId = RegisterClipboardFormat("CF_QMK");
}

void TShortStr::assign(const String &s)
{
    String cut = Utf8ToAnsi(ShortString(s));
    bytes[0] = std::uint8_t(cut.size());
    std::memcpy(bytes + 1, cut.data(), cut.size());
}

String TShortStr::value() const
{
    return AnsiToUtf8(std::string_view(reinterpret_cast<const char *>(bytes + 1), bytes[0]));
}

// A new record is three empty texts: every byte zero.
TQMKObject::TQMKObject()
{
    assert(&Str3.bytes[255] - &Str1.bytes[0] == QmkBlockSize - 1);
    std::memset(image(), 0, QmkBlockSize);
}

void TQMKObject::Assign(TShortStr &field, const String &text)
{
    field.assign(text);
    texts_[&field - &Str1] = ShortString(text);
}

// The block is unlocked on every path and freed only while it is still the program's; the
// clipboard, once opened, is closed on every path. Failures pass on.
void TQMKObject::PutOnClipboard()
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, QmkBlockSize);
    if (!block)
        OutOfMemoryError();
    void *address = GlobalLock(block);
    if (!address) {
        GlobalFree(block);
        OutOfMemoryError();
    }
    bool handedOver = false;
    try {
        std::memcpy(address, image(), QmkBlockSize);
        TClipboard *clipboard = Clipboard();
        clipboard->Open();
        try {
            clipboard->SetAsHandle(QmkFormatId, block);
            handedOver = true;
            clipboard->setAsText(ShortString(text(Str2) + "\r\n" + text(Str1) + "\r\n" + text(Str3) + "\r\n"));
        } catch (...) {
            clipboard->Close();
            throw;
        }
        clipboard->Close();
    } catch (...) {
        GlobalUnlock(block);
        if (!handedOver)
            GlobalFree(block);
        throw;
    }
    GlobalUnlock(block);
}

// The clipboard stays open while the block is read, so no other program changes it meanwhile.
// The block stays the clipboard's: it is never freed here.
void TQMKObject::TakeFromClipboard()
{
    TClipboard *clipboard = Clipboard();
    clipboard->Open();
    try {
        HGLOBAL block = clipboard->GetAsHandle(QmkFormatId);
        if (const void *address = block ? GlobalLock(block) : nullptr) {
            std::size_t size = std::min<std::size_t>(GlobalSize(block), QmkBlockSize);
            std::memcpy(image(), address, size);
            GlobalUnlock(block);
        }
    } catch (...) {
        clipboard->Close();
        throw;
    }
    clipboard->Close();
}

TForm1::TForm1(TComponent *owner) : TForm(owner)
{
    TBindings b;
    publishForm(*this, b);
    ReadForm("TFORM1", b);
}

// Copy: the first two edits cross over into the block's first two slots.
void TForm1::Button1Click(TObject *)
{
    auto record = std::make_unique<TQMKObject>();
    record->Assign(record->Str2, Edit1->text());
    record->Assign(record->Str1, Edit2->text());
    record->Assign(record->Str3, Edit3->text());
    record->PutOnClipboard();
}

// Paste: nothing happens when the clipboard does not offer the format.
void TForm1::Button2Click(TObject *)
{
    auto record = std::make_unique<TQMKObject>();
    if (!Clipboard()->HasFormat(QmkFormatId))
        return;
    record->TakeFromClipboard();
    Edit1->setText(record->Str2.value());
    Edit2->setText(record->Str1.value());
    Edit3->setText(record->Str3.value());
}
