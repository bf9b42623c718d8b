#include "childwin.h"

#include "main.h"

TMDIChild::TMDIChild(TComponent *owner) : TForm(owner)
{
    TBindings b;
    b.field("OleContainer1", OleContainer1);
    b.method("FormClose", this, &TMDIChild::FormClose);
    b.method("FormCreate", this, &TMDIChild::FormCreate);
    ReadForm("TMDICHILD", b);
}

// A closed child is freed with its object instead of being minimised.
void TMDIChild::FormClose(TObject *, TCloseAction &Action)
{
    Action = caFree;
}

// The container reports to the frame that MainForm holds now.
void TMDIChild::FormCreate(TObject *)
{
    TMainForm *frame = MainForm;
    OleContainer1->setOnStatusLineEvent([frame](TObject *Sender, const String &Msg) {
        frame->StatusLineText(Sender, Msg);
    });
}

// Names the child after a file; an equal name, byte for byte, changes nothing.
void TMDIChild::SetDocFileName(const String &FileName)
{
    if (FileName == DocFileName)
        return;
    DocFileName = ShortString(FileName);
    setCaption(ExtractFileName(DocFileName));
}
