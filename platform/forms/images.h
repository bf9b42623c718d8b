#pragma once
// The image control: a picture on a form.
#include "controls.h"

class QLabel;

// Shows a built-in picture (see BuiltInIcon), at its own size or stretched to the control's.
class TImage : public TControl {
public:
    explicit TImage(TComponent *owner);
    QLabel *label() const;
    const String &picture() const { return picture_; }
    void setPicture(const String &name);
    bool stretch() const { return stretch_; }
    void setStretch(bool stretch);

protected:
    void applyBounds() override;

private:
    void showPicture();
    String picture_;
    bool stretch_ = false;
};
