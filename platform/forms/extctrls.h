#pragma once
// The panel: a bevelled area that holds other controls and may show a caption.
#include "controls.h"

enum TPanelBevel { bvNone, bvLowered, bvRaised };
inline const std::vector<String> TPanelBevelNames = {"bvNone", "bvLowered", "bvRaised"};

// A bevelled container over a widget of its own drawing.
class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent *owner);
    TPanelBevel bevelInner() const { return bevelInner_; }
    void setBevelInner(TPanelBevel bevel);
    TPanelBevel bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(TPanelBevel bevel);
    int bevelWidth() const { return bevelWidth_; }
    void setBevelWidth(int width);
    int borderWidth() const { return borderWidth_; }
    void setBorderWidth(int width);
    TAlignment alignment() const { return alignment_; }
    void setAlignment(TAlignment alignment);

protected:
    void setTextValue(const String &text) override;

private:
    friend class PanelWidget;
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TAlignment alignment_ = taCenter;
};
