#pragma once
// KEYSEEK's form: finds customers by key and limits the grid to a key range.
#include "datasource.h"
#include "dbgrids.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"
#include "table.h"

// The key search window: search and range panels above the customer grid.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent *owner);

    TTable *Table1 = nullptr;
    TDataSource *DataSource1 = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TPanel *Panel1 = nullptr;
    TEdit *SearchEdit = nullptr;
    TButton *ExactButton = nullptr;
    TLabel *Label3 = nullptr;
    TButton *NearestButton = nullptr;
    TPanel *Panel2 = nullptr;
    TEdit *StartEdit = nullptr;
    TEdit *EndEdit = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TButton *ApplyButton = nullptr;
    TButton *CancelButton = nullptr;

    void ExactButtonClick(TObject *Sender);
    void NearestButtonClick(TObject *Sender);
    void ApplyButtonClick(TObject *Sender);
    void CancelButtonClick(TObject *Sender);
};

extern TForm1 *Form1;
