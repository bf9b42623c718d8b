#include "main.h"
#include "main.form.h"

#include "dbcheck.h"
#include "enginebinding.h"

TForm1 *Form1 = nullptr;

namespace {

// The engine's record count of Table's open cursor, through the engine binding's entry for it;
// raises EDBEngineError on a failure status. The caller has opened Table: its handle is passed
// on unchecked.
std::int32_t FetchRecordCount(TTable *Table)
{
    std::int32_t count = 0;
    Check(EngineRecordCount(Table->handle(), &count));
    return count;
}

} // namespace

// Publishes the fields and the handler to the form file TFORM1 and reads it; Table1 stays closed.
TForm1::TForm1(TComponent *owner) : TForm(owner)
{
    TBindings b;
    publishForm(*this, b);
    ReadForm("TFORM1", b);
}

// On activation: opens the table, shows its name, then its record count, then closes it.
// A failing step ends the handler there, so a failed count leaves the table open.
void TForm1::FormActivate(TObject *)
{
    Table1->Open();
    Edit1->setText(Table1->tableName());
    Edit2->setText(IntToStr(FetchRecordCount(Table1)));
    Table1->Close();
}
