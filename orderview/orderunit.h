#pragma once
// The customer and orders form: all customers below, the current customer's orders above.
#include "dbgrids.h"
#include "datasource.h"
#include "query.h"
#include "forms.h"
#include "stdctrls.h"

// The main window of ORDERVIEW (unit Orderunit); all it does is set up in its form file.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent *owner);

    TQuery *Query1 = nullptr;
    TQuery *Query2 = nullptr;
    TDataSource *DataSource1 = nullptr;
    TDataSource *DataSource2 = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TDBGrid *DBGrid2 = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
};

extern TForm1 *Form1;
