#include "orderunit.h"
#include "orderunit.form.h"

TForm1 *Form1 = nullptr;

// Creates the form from its form file TFORM1; both queries open while it is read, the
// customers first, and a failure to open either leaves this constructor.
TForm1::TForm1(TComponent *owner) : TForm(owner)
{
    TBindings bindings;
    publishForm(*this, bindings);
    ReadForm("TFORM1", bindings);
}
