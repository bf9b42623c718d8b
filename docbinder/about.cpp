/*
 * Registers each control pointer under its name first, so that ReadForm can fill them in while it
 * reads TABOUTBOX.
 */
#include "about.h"

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(TComponent *owner) : TForm(owner)
{
    TBindings b;
    b.field("Panel1", Panel1);
    b.field("OKButton", OKButton);
    b.field("ProgramIcon", ProgramIcon);
    b.field("ProductName", ProductName);
    b.field("Version", Version);
    b.field("CreditLabel", CreditLabel);
    b.field("Label1", Label1);
    ReadForm("TABOUTBOX", b);
}
