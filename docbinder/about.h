#pragma once
// Unit About: the About box.
#include "buttons.h"
#include "extctrls.h"
#include "forms.h"
#include "images.h"

// The About box: the program's icon, name and credits and an OK button.
class TAboutBox : public TForm {
public:
    explicit TAboutBox(TComponent *owner);

    TPanel *Panel1 = nullptr;
    TBitBtn *OKButton = nullptr;
    TImage *ProgramIcon = nullptr;
    TLabel *ProductName = nullptr;
    TLabel *Version = nullptr;
    TLabel *CreditLabel = nullptr;
    TLabel *Label1 = nullptr;
};

extern TAboutBox *AboutBox;
