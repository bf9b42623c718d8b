#pragma once
// The insert-object dialog.
#include "oleinit.h"

class TForm;

// Runs the insert-object dialog modally over form, listing every object kind. True and a new
// record for the kind chosen when the user confirms; false and null when the user cancels.
bool InsertOleObjectDlg(TForm *form, int helpContext, POleInitInfo &initInfo);
