#pragma once
// A form whose form file names a class that does not exist.
#include "forms.h"

class TBadForm : public TForm {
public:
    explicit TBadForm(TComponent *owner);
};
