#include "step.h"
#include "step.form.h"

TForm1 *Form1 = nullptr;

// Publishes the fields and handlers to the form file TFORM1 and reads it; reading opens
// Table1, whose data source then sets the position label.
TForm1::TForm1(TComponent *owner) : TForm(owner)
{
    TBindings b;
    publishForm(*this, b);
    ReadForm("TFORM1", b);
}

// A bookmark still held when the window goes is released with it.
TForm1::~TForm1()
{
    if (Table1)
        Table1->FreeBookmark(SavedBookmark);
}

void TForm1::FirstButtonClick(TObject *)
{
    Table1->First();
}

void TForm1::LastButtonClick(TObject *)
{
    Table1->Last();
}

void TForm1::NextButtonClick(TObject *)
{
    Table1->Next();
}

void TForm1::PriorButtonClick(TObject *)
{
    Table1->Prior();
}

// Moves by the count typed in Edit1; a text that is no integer raises EConvertError before
// the table is touched.
void TForm1::MoveByButtonClick(TObject *)
{
    Table1->MoveBy(StrToInt(Edit1->text()));
}

// The position label, recomputed on every notification of the data source: BOF first, so an
// empty table reads "Beginning".
void TForm1::DataSource1DataChange(TObject *, TField *)
{
    if (Table1->bof())
        Label2->setCaption("Beginning");
    else if (Table1->eof())
        Label2->setCaption("End");
    else
        Label2->setCaption("Somewheres in between");
}

// Takes the bookmark (null on an empty table or while a record is being edited) and switches
// to the bookmark-held state either way.
void TForm1::GetButtonClick(TObject *)
{
    SavedBookmark = Table1->GetBookmark();
    GotoButton->setEnabled(true);
    GetButton->setEnabled(false);
    FreeButton->setEnabled(true);
}

// Returns to the held bookmark; it stays held, so Go To may be repeated.
void TForm1::GotoButtonClick(TObject *)
{
    Table1->GotoBookmark(SavedBookmark);
}

// Releases the bookmark and switches back to the no-bookmark state.
void TForm1::FreeButtonClick(TObject *)
{
    Table1->FreeBookmark(SavedBookmark);
    SavedBookmark = nullptr; // nothing dangles for the destructor
    GotoButton->setEnabled(false);
    GetButton->setEnabled(true);
    FreeButton->setEnabled(false);
}
