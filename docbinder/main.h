/*
 * Declares the frame window that drives the program: its constructor binds control pointers and
 * handlers by name, then reads the form that uses them. The click handlers act on the active MDI
 * child and share the private helpers for creating and saving one. UpdateMenuItems follows the
 * screen's active form from FormCreate until FormDestroy unhooks it.
 */
#pragma once
// Unit Main: the frame of child documents, its commands, speed bar and status line.
#include "buttons.h"
#include "extctrls.h"
#include "filedlgs.h"
#include "forms.h"
#include "menus.h"

#include <cstdint>

// The MDI frame: menus, speed bar, status line, the file dialogs and the document commands.
class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent *owner);

    // The control pointers start null and are filled while the constructor reads TMAINFORM, so
    // nothing may use them earlier.
    TMainMenu *MainMenu1 = nullptr;
    TPanel *Panel1 = nullptr;
    TPanel *StatusLine = nullptr;
    TMenuItem *File1 = nullptr;
    TMenuItem *FileNewItem = nullptr;
    TMenuItem *FileOpenItem = nullptr;
    TPanel *Panel2 = nullptr;
    TMenuItem *FileCloseItem = nullptr;
    TMenuItem *Window1 = nullptr;
    TMenuItem *Help1 = nullptr;
    TMenuItem *N1 = nullptr;
    TMenuItem *FileExitItem = nullptr;
    TMenuItem *WindowCascadeItem = nullptr;
    TMenuItem *WindowTileItem = nullptr;
    TMenuItem *WindowArrangeItem = nullptr;
    TMenuItem *HelpAboutItem = nullptr;
    TOpenDialog *OpenDialog = nullptr;
    TMenuItem *FileSaveItem = nullptr;
    TMenuItem *FileSaveAsItem = nullptr;
    TMenuItem *Edit1 = nullptr;
    TMenuItem *PasteItem = nullptr;
    TMenuItem *WindowMinimizeItem = nullptr;
    TPanel *SpeedPanel = nullptr;
    TSpeedButton *OpenBtn = nullptr;
    TSpeedButton *SaveBtn = nullptr;
    TSpeedButton *ExitBtn = nullptr;
    TSaveDialog *SaveDialog = nullptr;
    TSpeedButton *PasteBtn = nullptr;
    TMenuItem *CopyItem = nullptr;
    TSpeedButton *CopyBtn = nullptr;
    TMenuItem *CloseAll1 = nullptr;

    // The form finds these handlers by the name strings given in the constructor, not by their C++
    // names.
    void FormCreate(TObject *Sender);
    void FileNewItemClick(TObject *Sender);
    void WindowCascadeItemClick(TObject *Sender);
    void UpdateMenuItems(TObject *Sender);
    void WindowTileItemClick(TObject *Sender);
    void WindowArrangeItemClick(TObject *Sender);
    void FileCloseItemClick(TObject *Sender);
    void FileOpenItemClick(TObject *Sender);
    void FileExitItemClick(TObject *Sender);
    void FileSaveItemClick(TObject *Sender);
    void FileSaveAsItemClick(TObject *Sender);
    void PasteItemClick(TObject *Sender);
    void WindowMinimizeItemClick(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void HelpAboutItemClick(TObject *Sender);
    void CopyItemClick(TObject *Sender);
    void CloseAll1Click(TObject *Sender);

    // Both ids stay 0 until the end of the constructor, after FormCreate has run.
    std::uint16_t LinkSourceFormat = 0;
    std::uint16_t EmbeddedObjectFormat = 0;

    // Bound to every child's container: shows an object's status text in the status line.
    void StatusLineText(TObject *Sender, const String &Msg);

private:
    void DisplayHint(TObject *Sender);
    void CreateMDIChild(const String &Name);
    // Replaces the content of an existing file. The caller must have made sure that a document is
    // active.
    void SaveActiveChild(const String &FileName);
};

// Must be set before a child is created, because the child's FormCreate captures its value.
extern TMainForm *MainForm;
