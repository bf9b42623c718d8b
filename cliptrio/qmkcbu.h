#pragma once
// Unit Qmkcbu: the three-text form and its record in the private clipboard format CF_QMK.
#include "forms.h"
#include "stdctrls.h"
#include "winmem.h"

#include <cstdint>

// The number the desktop gave the format "CF_QMK"; 0 until RegisterPrivateFormat has run.
extern std::uint16_t QmkFormatId;
// The unit's start-up: registers "CF_QMK" into QmkFormatId.
void RegisterPrivateFormat();

// A short string as stored: a length byte and 255 character bytes in Windows-1252, the
// original system's ANSI set, which every program that reads or writes CF_QMK shares.
struct TShortStr {
    std::uint8_t bytes[256];
    // Stores the length and the characters of s cut to 255, touching no byte after them; a
    // character outside Windows-1252 is stored as '?'.
    void assign(const String &s);
    String value() const;
};
static_assert(sizeof(TShortStr) == 256);

// Three short strings that together are the 768-byte image of a CF_QMK block.
class TQMKObject : public TObject {
public:
    TQMKObject();
    // Places the image as a CF_QMK block and the texts as CF_TEXT on the clipboard.
    void PutOnClipboard();
    // Fills the image from the clipboard's CF_QMK block, if it yields one.
    void TakeFromClipboard();

    // Fills field from a text: its slot, and the whole text for the plain-text copy.
    void Assign(TShortStr &field, const String &text);

    TShortStr Str1; // Edit2's text
    TShortStr Str2; // Edit1's text
    TShortStr Str3; // Edit3's text

private:
    std::uint8_t *image() { return Str1.bytes; }
    // What Assign gave each field, every character kept: the plain-text copy carries these.
    const String &text(const TShortStr &field) const { return texts_[&field - &Str1]; }

    String texts_[3];
};

constexpr std::size_t QmkBlockSize = 768;

// The form with the Copy and Paste buttons and the three edits.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent *owner);
    TButton *Button1 = nullptr;
    TButton *Button2 = nullptr;
    TEdit *Edit1 = nullptr;
    TEdit *Edit2 = nullptr;
    TEdit *Edit3 = nullptr;
    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
};

extern TForm1 *Form1;
