/*
 * Reads the form TBADFORM while being constructed, with nothing bound.
 */
#include "badunit.h"

TBadForm::TBadForm(TComponent *owner) : TForm(owner)
{
    TBindings b;
    ReadForm("TBADFORM", b);
}
