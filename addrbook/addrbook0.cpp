#include "addrbook0.h"
#include "addrbook0.form.h"

#include "application.h"
#include "dialogs.h"

TForm1 *Form1 = nullptr;

// Creates the address form from its form file TFORM1: the eight edits, the four commands,
// the grid and the four stored statements, none of them touching the database yet.
TForm1::TForm1(TComponent *owner) : TForm(owner)
{
    TBindings bindings;
    publishForm(*this, bindings);
    ReadForm("TFORM1", bindings);
}

// Insert Record: adds a row of the eight edit texts and re-reads the grid; the clean-up gives
// the cursor back and empties the edits whether or not that worked, and a failure then goes
// on to the exception report.
void TForm1::InsRecordClick(TObject *)
{
    Screen->setCursor(crHourGlass);
    auto cleanUp = [this] {
        Screen->setCursor(crDefault);
        ClearEdits();
    };
    try {
        InsertQuery->Close();
        InsertQuery->Prepare();
        // The pairing is by the edits' names, Edit1 to parameter 0 and so on.
        TEdit *const edits[] = {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8};
        for (int k = 0; k <= 7; ++k)
            InsertQuery->params(k)->setAsString(edits[k]->text());
        InsertQuery->ExecSQL();
        GridQuery->Close();
        GridQuery->Open();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

// Delete Record: after the user confirms, deletes every row with the first name, last name and
// middle initial of the grid's current row, then re-reads the grid. With the grid closed the
// first field read fails ("List index out of bounds") before anything is asked.
void TForm1::DelRecordClick(TObject *)
{
    String firstName = GridQuery->fields(0)->asString();
    String lastName = GridQuery->fields(1)->asString();
    String mi = GridQuery->fields(2)->asString();
    String question = ShortString(Format("Delete \"%s %s\"?", {firstName, lastName}));
    if (MessageDlg(question, mtConfirmation, {mbOK, mbCancel}, 0) != mrOk)
        return;
    Screen->setCursor(crHourGlass);
    try {
        DeleteQuery->Prepare();
        DeleteQuery->params(0)->setAsString(firstName);
        DeleteQuery->params(1)->setAsString(lastName);
        DeleteQuery->params(2)->setAsString(mi);
        DeleteQuery->ExecSQL();
        GridQuery->Close();
        GridQuery->Open();
    } catch (...) {
        Screen->setCursor(crDefault);
        throw;
    }
    Screen->setCursor(crDefault);
}

// Get Record: copies the grid's current row into the edits, each edit taking the field at its
// Tag, and enables UpdateRecord. A failing read leaves the later edits and UpdRecord as they were.
void TForm1::GetRecordClick(TObject *)
{
    for (int i = 0; i < controlCount(); ++i)
        if (auto *edit = dynamic_cast<TEdit *>(controls(i)))
            edit->setText(GridQuery->fields(edit->tag())->asString());
    UpdRecord->setEnabled(true);
}

// UpdateRecord: writes the eight edit texts into every row whose phone equals the phone edit's
// text, re-reads the grid and disables itself; the edits keep their texts.
void TForm1::UpdRecordClick(TObject *)
{
    Screen->setCursor(crHourGlass);
    try {
        UpdateQuery->Prepare();
        for (int i = 0; i < controlCount(); ++i)
            if (auto *edit = dynamic_cast<TEdit *>(controls(i)))
                UpdateQuery->params(edit->tag())->setAsString(edit->text());
        UpdateQuery->params(8)->setAsString(Edit8->text()); // PNO: the rows to rewrite
        UpdateQuery->ExecSQL();
        GridQuery->Close();
        GridQuery->Open();
        UpdRecord->setEnabled(false);
    } catch (...) {
        Screen->setCursor(crDefault);
        throw;
    }
    Screen->setCursor(crDefault);
}

// Empties every edit among the form's direct children.
void TForm1::ClearEdits()
{
    for (int i = 0; i < controlCount(); ++i)
        if (auto *edit = dynamic_cast<TEdit *>(controls(i)))
            edit->setText("");
}
