#pragma once
// Unit Childwin: a document window holding one object.
#include "forms.h"
#include "olecontainer.h"

// One document: an MDI child with its object container and the file it belongs to.
class TMDIChild : public TForm {
public:
    explicit TMDIChild(TComponent *owner);

    TOleContainer *OleContainer1 = nullptr;
    // The document's file as the dialog gave it; empty while it has none.
    String DocFileName;

    void FormClose(TObject *Sender, TCloseAction &Action);
    void FormCreate(TObject *Sender);
    void SetDocFileName(const String &FileName);
};
