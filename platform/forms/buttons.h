#pragma once
// Buttons with pictures: the speed bar's buttons and the bit button.
#include "stdctrls.h"

class QToolButton;

// A flat push button with a picture (glyph) and no focus of its own, for speed bars.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent *owner);
    QToolButton *button() const;
    // The name of a built-in picture (see BuiltInIcon); the disabled image comes with it.
    const String &glyph() const { return glyph_; }
    void setGlyph(const String &name);
    int numGlyphs() const { return numGlyphs_; }
    void setNumGlyphs(int count) { numGlyphs_ = count; }
    void Loaded() override;

protected:
    void setTextValue(const String &text) override;
    void applyBounds() override;

private:
    String glyph_;
    int numGlyphs_ = 1;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel };
inline const std::vector<String> TBitBtnKindNames = {"bkCustom", "bkOK", "bkCancel"};

// A push button with a picture; its kind gives caption, picture, default role and modal result.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent *owner);
    TBitBtnKind kind() const { return kind_; }
    void setKind(TBitBtnKind kind);
    const String &glyph() const { return glyph_; }
    void setGlyph(const String &name);
    int margin() const { return margin_; }
    void setMargin(int margin) { margin_ = margin; }
    int spacing() const { return spacing_; }
    void setSpacing(int spacing) { spacing_ = spacing; }

private:
    TBitBtnKind kind_ = bkCustom;
    String glyph_;
    int margin_ = -1;
    int spacing_ = 4;
};
