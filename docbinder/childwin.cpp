#include "childwin.h"
#include "childwin.form.h"

#include "main.h"

TMDIChild::TMDIChild(TComponent *owner) : TForm(owner)
{
    TBindings b;
    publishForm(*this, b);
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

// Names the child after a file; an equal name, byte for byte, changes nothing. The name is
// kept whole, however long, so that Save writes the very file that was opened or chosen.
void TMDIChild::SetDocFileName(const String &FileName)
{
    if (FileName == DocFileName)
        return;
    DocFileName = FileName;
    setCaption(ExtractFileName(DocFileName));
}
