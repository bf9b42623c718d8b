#pragma once
// The open and save file dialogs.
#include "classes.h"

#include <functional>
#include <optional>

class QFileDialog;

enum TOpenOption { ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
                   ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
                   ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate };
using TOpenOptions = unsigned; // a bit per TOpenOption

// A modal dialog that asks for the name of a file to open; base of the save dialog.
class TOpenDialog : public TComponent {
public:
    explicit TOpenDialog(TComponent *owner);
    // The chosen file's full name after Execute; before it, a name or a pattern ("*.ole") to
    // start from.
    const String &fileName() const { return fileName_; }
    void setFileName(const String &name) { fileName_ = name; }
    // Pairs of description and patterns: "OLE Stream|*.ole|All Files|*.*".
    const String &filter() const { return filter_; }
    void setFilter(const String &filter) { filter_ = filter; }
    int filterIndex() const { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }
    const String &defaultExt() const { return defaultExt_; }
    void setDefaultExt(const String &ext) { defaultExt_ = ext; }
    const String &initialDir() const { return initialDir_; }
    void setInitialDir(const String &dir) { initialDir_ = dir; }
    const String &title() const { return title_; }
    void setTitle(const String &title) { title_ = title; }
    TOpenOptions options() const { return options_; }
    void setOptions(TOpenOptions options) { options_ = options; }
    // Runs the dialog modally; true when the user chose a file, whose name fileName then holds.
    bool Execute();

protected:
    virtual bool saving() const { return false; }

private:
    void setUp(QFileDialog &dialog) const;

    String fileName_, filter_, defaultExt_, initialDir_, title_;
    int filterIndex_ = 1;
    TOpenOptions options_ = 0;
};

// A modal dialog that asks for the name of a file to save to.
class TSaveDialog : public TOpenDialog {
public:
    explicit TSaveDialog(TComponent *owner);

protected:
    bool saving() const override { return true; }
};

// Test hook: while set, Execute asks it instead of showing the dialog; it gives the chosen
// file's full name, or nothing for Cancel.
using TFileDialogAnswer = std::function<std::optional<String>(const TOpenDialog &dialog)>;
void SetFileDialogAnswer(TFileDialogAnswer answer);
