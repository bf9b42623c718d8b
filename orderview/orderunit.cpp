#include "orderunit.h"

TForm1 *Form1 = nullptr;

// Creates the form from its form file TFORM1; both queries open while it is read, the
// customers first, and a failure to open either leaves this constructor.
TForm1::TForm1(TComponent *owner) : TForm(owner)
{
    TBindings bindings;
    bindings.field("Query1", Query1);
    bindings.field("Query2", Query2);
    bindings.field("DataSource1", DataSource1);
    bindings.field("DataSource2", DataSource2);
    bindings.field("DBGrid1", DBGrid1);
    bindings.field("DBGrid2", DBGrid2);
    bindings.field("Label1", Label1);
    bindings.field("Label2", Label2);
    ReadForm("TFORM1", bindings);
}
