#pragma once
// RECCOUNT's form: shows the customer table's name and the engine's record count for it.
#include "forms.h"
#include "stdctrls.h"
#include "table.h"

// The record count window, filled when it is first activated.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent *owner);

    TEdit *Edit1 = nullptr;
    TEdit *Edit2 = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TTable *Table1 = nullptr;

    void FormActivate(TObject *Sender);
};

extern TForm1 *Form1;
