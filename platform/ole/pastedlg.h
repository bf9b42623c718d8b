#pragma once
// The paste-special dialog.
#include "oleinit.h"

#include <vector>

class TForm;

// True when the clipboard offers the format of one of the entries.
bool PasteSpecialEnabled(TForm *form, const std::vector<TBOleFormat> &formats);
// Runs the paste-special dialog modally over form, offering the entries whose formats the
// clipboard holds, to paste embedded or, for linkable entries, as a link. True when the user
// confirms: format and handle then name the clipboard's block (the handle stays the
// clipboard's) and initInfo is a new record for the object; false, with initInfo null, when
// the user cancels.
bool PasteSpecialDlg(TForm *form, const std::vector<TBOleFormat> &formats, int helpContext, std::uint16_t &format,
                     HGLOBAL &handle, POleInitInfo &initInfo);
