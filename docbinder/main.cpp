#include "main.h"
#include "main.form.h"

#include "about.h"
#include "application.h"
#include "childwin.h"
#include "clipbrd.h"
#include "insertdlg.h"
#include "pastedlg.h"
#include "streams.h"

#include <memory>

TMainForm *MainForm = nullptr;

namespace {

// The active child taken as a document window; null when there is none.
TMDIChild *activeDocument(TForm &frame)
{
    return dynamic_cast<TMDIChild *>(frame.activeMDIChild());
}

} // namespace

// Reads the frame from TMAINFORM (FormCreate runs there), then registers the two object
// clipboard formats; their ids are stored unchecked.
TMainForm::TMainForm(TComponent *owner) : TForm(owner)
{
    TBindings b;
    publishForm(*this, b);
    ReadForm("TMAINFORM", b);
    LinkSourceFormat = RegisterClipboardFormat("Link Source");
    EmbeddedObjectFormat = RegisterClipboardFormat("Embedded Object");
}

// Routes the application's hints to the status line and ties the commands' state to the
// active form; neither handler runs here.
void TMainForm::FormCreate(TObject *)
{
    Application->setOnHint([this](TObject *Sender) { DisplayHint(Sender); });
    Screen->setOnActiveFormChange([this](TObject *Sender) { UpdateMenuItems(Sender); });
}

void TMainForm::DisplayHint(TObject *)
{
    StatusLine->setCaption(Application->hint());
}

// Enables the twelve commands that act on a child exactly while one exists, asking the
// count afresh for each.
void TMainForm::UpdateMenuItems(TObject *)
{
    auto anyChild = [this] { return std::int16_t(mdiChildCount()) > 0; };
    FileCloseItem->setEnabled(anyChild());
    FileSaveItem->setEnabled(anyChild());
    FileSaveAsItem->setEnabled(anyChild());
    CopyItem->setEnabled(anyChild());
    PasteItem->setEnabled(anyChild());
    CopyBtn->setEnabled(anyChild());
    SaveBtn->setEnabled(anyChild());
    PasteBtn->setEnabled(anyChild());
    WindowCascadeItem->setEnabled(anyChild());
    WindowTileItem->setEnabled(anyChild());
    WindowArrangeItem->setEnabled(anyChild());
    WindowMinimizeItem->setEnabled(anyChild());
}

void TMainForm::FileCloseItemClick(TObject *)
{
    if (!activeMDIChild())
        return;
    activeMDIChild()->Close();
}

// Frees the children one per pass, active first, letting the queue run so each is destroyed
// and the next becomes active; no child is asked and nothing is saved.
void TMainForm::CloseAll1Click(TObject *)
{
    while (activeMDIChild()) {
        activeMDIChild()->Release();
        Application->ProcessMessages();
    }
}

void TMainForm::FileExitItemClick(TObject *)
{
    Close();
}

void TMainForm::WindowCascadeItemClick(TObject *)
{
    Cascade();
}

void TMainForm::WindowTileItemClick(TObject *)
{
    Tile();
}

void TMainForm::WindowArrangeItemClick(TObject *)
{
    ArrangeIcons();
}

// Minimises from the child focused longest ago to the active one.
void TMainForm::WindowMinimizeItemClick(TObject *)
{
    int n = mdiChildCount();
    for (int I = n - 1; I >= 0; --I)
        mdiChildren(I)->setWindowState(wsMinimized);
}

void TMainForm::HelpAboutItemClick(TObject *)
{
    AboutBox->ShowModal();
}

// The hint stays routed here: no hint reaches the application once its loop has ended.
void TMainForm::FormDestroy(TObject *)
{
    Screen->setOnActiveFormChange(nullptr);
}

// New: a child named after the number of children that exist, filled through the dialog.
void TMainForm::FileNewItemClick(TObject *)
{
    CreateMDIChild("Untitled " + IntToStr(mdiChildCount() + 1));
}

void TMainForm::CreateMDIChild(const String &Name)
{
    auto *child = new TMDIChild(Application);
    child->setCaption(Name);
    POleInitInfo Info = nullptr;
    if (InsertOleObjectDlg(child, 0, Info)) {
        child->OleContainer1->setPInitInfo(Info);
        ReleaseOleInitInfo(Info);
    }
}

// Open: the file is opened before any child exists, so a file that cannot be opened makes
// none; a load that fails leaves the child, named after the file, empty.
void TMainForm::FileOpenItemClick(TObject *)
{
    if (!OpenDialog->Execute())
        return;
    auto stream = std::make_unique<TFileStream>(OpenDialog->fileName(), fmOpenRead);
    auto *child = new TMDIChild(Application);
    child->SetDocFileName(OpenDialog->fileName());
    {
        std::unique_ptr<TFileStream> loading = std::move(stream); // freed however the load ends
        child->OleContainer1->LoadFromStream(*loading);
    }
    child->Show();
}

void TMainForm::FileSaveItemClick(TObject *Sender)
{
    TMDIChild *child = activeDocument(*this);
    if (!child)
        return;
    if (child->DocFileName.empty()) {
        FileSaveAsItemClick(Sender);
        return;
    }
    SaveActiveChild(child->DocFileName);
}

// The child takes the new name before anything is written, so a failed write leaves it
// named after the file a later Save tries again.
void TMainForm::FileSaveAsItemClick(TObject *)
{
    if (!activeMDIChild())
        return;
    if (!SaveDialog->Execute())
        return;
    activeDocument(*this)->SetDocFileName(SaveDialog->fileName());
    SaveActiveChild(SaveDialog->fileName());
}

// The document goes to a new file beside the old one, which replaces it only once it is whole
// on disk; a save that fails leaves the old file as it was and no new one.
void TMainForm::SaveActiveChild(const String &FileName)
{
    TFileReplaceStream stream(FileName); // freed however the save ends
    activeDocument(*this)->OleContainer1->SaveToStream(stream);
    stream.Commit();
}

// Paste Special replaces the active child's object; plain data (no record) changes nothing.
void TMainForm::PasteItemClick(TObject *)
{
    if (!activeMDIChild())
        return;
    std::vector<TBOleFormat> Fmts = {BOleFormat(EmbeddedObjectFormat, "%s", "%s", false),
                                     BOleFormat(LinkSourceFormat, "%s", "%s", true)};
    if (!PasteSpecialEnabled(activeMDIChild(), Fmts))
        return;
    std::uint16_t Format = 0;
    HGLOBAL Handle = 0;
    POleInitInfo Info = nullptr;
    if (!PasteSpecialDlg(activeMDIChild(), Fmts, 0, Format, Handle, Info))
        return;
    if (Info) {
        activeDocument(*this)->OleContainer1->setPInitInfo(Info);
        ReleaseOleInitInfo(Info);
    }
}

void TMainForm::CopyItemClick(TObject *)
{
    if (!activeMDIChild())
        return;
    activeDocument(*this)->OleContainer1->CopyToClipboard(true);
}

void TMainForm::StatusLineText(TObject *, const String &Msg)
{
    StatusLine->setCaption(Msg);
}
