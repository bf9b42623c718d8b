#include "main.h"
#include "main.form.h"

#include "dialogs.h"

TForm1 *Form1 = nullptr;

// Publishes the fields and handlers to the form file TFORM1 and reads it; reading opens Table1.
TForm1::TForm1(TComponent *owner) : TForm(owner)
{
    TBindings b;
    publishForm(*this, b);
    ReadForm("TFORM1", b);
}

// Find Exact: the row with the typed key becomes current; when there is none, says so in a
// message cut to 255 characters like every short string.
void TForm1::ExactButtonClick(TObject *)
{
    if (Table1->FindKey({SearchEdit->text()}))
        return;
    String message = ShortString("Match for \"" + SearchEdit->text() + "\" not found.");
    MessageDlg(message, mtInformation, {mbOK}, 0);
}

// Find Nearest: the first row whose key is greater than or equal to the typed one.
void TForm1::NearestButtonClick(TObject *)
{
    Table1->FindNearest({SearchEdit->text()});
}

// Apply Range: only the rows whose key lies between the two typed keys, both included.
void TForm1::ApplyButtonClick(TObject *)
{
    String start = StartEdit->text();
    String end = EndEdit->text();
    Table1->SetRange({start}, {end});
}

// Cancel Range: all rows again, the current one staying current.
void TForm1::CancelButtonClick(TObject *)
{
    Table1->CancelRange();
}
