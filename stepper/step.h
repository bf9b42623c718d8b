#pragma once
// STEPPER's form: moves through the animals table and keeps one bookmark.
#include "datasource.h"
#include "dbgrids.h"
#include "extctrls.h"
#include "forms.h"
#include "stdctrls.h"
#include "table.h"

// The stepper window: navigation buttons, the position label and the bookmark buttons.
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent *owner);
    ~TForm1() override;

    // The component pointers are null until the constructor binds them by name and reads the form.
    TTable *Table1 = nullptr;
    TDataSource *DataSource1 = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TGroupBox *GroupBox1 = nullptr;
    TButton *GetButton = nullptr;
    TButton *GotoButton = nullptr;
    TButton *FreeButton = nullptr;
    TGroupBox *GroupBox2 = nullptr;
    TButton *FirstButton = nullptr;
    TButton *LastButton = nullptr;
    TButton *NextButton = nullptr;
    TButton *PriorButton = nullptr;
    TButton *MoveByButton = nullptr;
    TEdit *Edit1 = nullptr;
    TPanel *Panel1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label1 = nullptr;

    void FirstButtonClick(TObject *Sender);
    void LastButtonClick(TObject *Sender);
    void NextButtonClick(TObject *Sender);
    void PriorButtonClick(TObject *Sender);
    void MoveByButtonClick(TObject *Sender);
    void DataSource1DataChange(TObject *Sender, TField *Field);
    void GetButtonClick(TObject *Sender);
    void GotoButtonClick(TObject *Sender);
    void FreeButtonClick(TObject *Sender);

private:
    // Obtained from Table1 and given back through its FreeBookmark. It can be null even in the
    // held state, when GetBookmark had nothing to give.
    TBookmark SavedBookmark = nullptr;
};

extern TForm1 *Form1;
