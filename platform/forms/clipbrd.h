#pragma once
// The desktop clipboard: registered formats and the clipboard object over global blocks.
#include "classes.h"
#include "clipformats.h"
#include "winmem.h"

#include <cstdint>
#include <map>
#include <memory>

class QObject;

// The clipboard object: counted opening, placing and taking global blocks by format.
class TClipboard : public TObject {
public:
    TClipboard();
    ~TClipboard() override;

    // The first open (at count 0) takes the clipboard, silently failing while another program
    // holds it, and marks it not yet emptied; further opens only count.
    void Open();
    // Counts down; at 0 the clipboard is released and what was placed is published.
    void Close();
    // Empties the clipboard.
    void Clear();
    // Places the block under format, emptying the clipboard first if this is the first
    // placement since it was opened. The block is the clipboard's from then on, also when
    // the clipboard could not take it (it is then freed).
    void SetAsHandle(std::uint16_t format, HGLOBAL handle);
    // The clipboard's block for format, or 0; the handle remains the clipboard's.
    HGLOBAL GetAsHandle(std::uint16_t format);
    // Whether the clipboard offers format; does not open it.
    bool HasFormat(std::uint16_t format) const;
    // The text on the clipboard (CF_TEXT), up to its zero byte.
    String asText();
    // Places text as CF_TEXT in a new block of its length plus a zero byte.
    void setAsText(const String &text);

    // Test hook: while held, opening fails as when another program holds the clipboard open.
    static void setHeldByOtherProgram(bool held);

private:
    void freeBlocks();
    void publish();

    int openCount_ = 0;
    bool opened_ = false;
    bool emptied_ = false;
    bool publishing_ = false;
    std::map<std::uint16_t, HGLOBAL> blocks_; // what the clipboard holds of ours or read back
    std::unique_ptr<QObject> watcher_;
};

// The program's clipboard object, created on first use.
TClipboard *Clipboard();
