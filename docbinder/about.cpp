#include "about.h"
#include "about.form.h"

TAboutBox *AboutBox = nullptr;

TAboutBox::TAboutBox(TComponent *owner) : TForm(owner)
{
    TBindings b;
    publishForm(*this, b);
    ReadForm("TABOUTBOX", b);
}
