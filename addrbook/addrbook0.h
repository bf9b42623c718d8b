/*
 * Ties the form's controls and stored statements to the handlers that run them. The constructor
 * fills the pointers by name from the form file. Insert, update and delete each execute their own
 * query and then close and reopen GridQuery, which is how a change reaches the grid.
 */
#pragma once
// The address form: eight edits of one address, a grid over ADDRESS and its four commands.
#include "dbgrids.h"
#include "datasource.h"
#include "query.h"
#include "forms.h"
#include "stdctrls.h"

// The main window of ADDRBOOK (unit Addrbook0).
class TForm1 : public TForm {
public:
    explicit TForm1(TComponent *owner);

    TDBGrid *DBGrid1 = nullptr;
    TButton *InsRecord = nullptr;
    TButton *DelRecord = nullptr;
    TQuery *GridQuery = nullptr;
    TDataSource *DataSource1 = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label2 = nullptr;
    TLabel *Label3 = nullptr;
    // Takes three parameters in order: first name, last name, middle initial.
    TQuery *DeleteQuery = nullptr;
    TQuery *InsertQuery = nullptr;
    TEdit *Edit1 = nullptr;
    TEdit *Edit2 = nullptr;
    TEdit *Edit3 = nullptr;
    TEdit *Edit4 = nullptr;
    TEdit *Edit5 = nullptr;
    TEdit *Edit6 = nullptr;
    TEdit *Edit7 = nullptr;
    TEdit *Edit8 = nullptr;
    TLabel *Label4 = nullptr;
    TLabel *Label5 = nullptr;
    TLabel *Label6 = nullptr;
    TLabel *Label7 = nullptr;
    TLabel *Label8 = nullptr;
    // Takes nine parameters: 0 to 7 by the edits' Tags, and 8, the phone again, as the key.
    TQuery *UpdateQuery = nullptr;
    TButton *UpdRecord = nullptr;
    TButton *GetRecord = nullptr;

    void InsRecordClick(TObject *Sender);
    void DelRecordClick(TObject *Sender);
    void GetRecordClick(TObject *Sender);
    void UpdRecordClick(TObject *Sender);

private:
    // Run by InsRecordClick after success and failure alike.
    void ClearEdits();
};

extern TForm1 *Form1;
