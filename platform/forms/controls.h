#pragma once
// Controls: components with a window on screen, and the windowed controls that hold others.
#include "graphics.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QEvent;
class TWinControl;

// Each enumeration with the names form files give its values, in order.
enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
inline const std::vector<String> TAlignNames = {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
inline const std::vector<String> TAlignmentNames = {"taLeftJustify", "taRightJustify", "taCenter"};

// Runs f; an exception leaving it reaches the application's exception report and is ended there.
void Guarded(const std::function<void()> &f);
// Fires an event handler, if one is set, under the guard of Guarded.
template <class E, class... A>
void FireEvent(const E &event, A &&...args)
{
    if (event)
        Guarded([&] { event(args...); });
}

// A component shown on screen: position, size, text, font and state over a Qt widget it owns.
class TControl : public TComponent {
public:
    TControl(TComponent *owner, QWidget *widget);
    ~TControl() override;

    QWidget *widget() const { return widget_; }
    TWinControl *parent() const { return parent_; }
    void setParent(TWinControl *parent);
    // Windowed controls take the focus and hold other controls; graphic ones (labels) do not.
    virtual bool isWindowed() const { return false; }

    int left() const { return left_; }
    int top() const { return top_; }
    int width() const { return width_; }
    int height() const { return height_; }
    void setLeft(int v) { setBounds(v, top_, width_, height_); }
    void setTop(int v) { setBounds(left_, v, width_, height_); }
    void setWidth(int v) { setBounds(left_, top_, v, height_); }
    void setHeight(int v) { setBounds(left_, top_, width_, v); }
    void setBounds(int left, int top, int width, int height);

    // The control's text (its caption), cut to 255 characters.
    String text() const { return ShortString(getText()); }
    // Sets the text up to its first zero byte; an equal text changes nothing.
    void setText(const String &text);
    String caption() const { return text(); }
    void setCaption(const String &caption) { setText(caption); }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isVisible() const { return visible_; }
    virtual void setVisible(bool visible);
    void Show() { setVisible(true); }
    void Hide() { setVisible(false); }
    const String &hint() const { return hint_; }
    void setHint(const String &hint);
    bool showHint() const { return showHint_; }
    void setShowHint(bool show);
    TAlign align() const { return align_; }
    void setAlign(TAlign align);
    TFont *font() const { return font_.get(); }
    bool parentFont() const { return parentFont_; }
    void setParentFont(bool parentFont);
    TColor color() const { return color_; }
    void setColor(TColor color);
    TCursor cursor() const { return cursor_; }
    void setCursor(TCursor cursor);
    int tabOrder() const { return tabOrder_; }
    void setTabOrder(int order) { tabOrder_ = order; }

    const TNotifyEvent &onClick() const { return onClick_; }
    void setOnClick(TNotifyEvent handler) { onClick_ = std::move(handler); }
    // Fires OnClick as a click of the user would.
    virtual void Click();
    // Ends what the user left pending in the control (a data control's unposted edit) before
    // its form closes; false when that failed and was reported, so that the form stays open.
    virtual bool EndPendingEdit() { return true; }

    void setParentComponent(TComponent *parent) override;

protected:
    virtual String getText() const { return text_; }
    virtual void setTextValue(const String &text) { text_ = text; }
    // Moves and sizes the widget to the stored bounds.
    virtual void applyBounds();
    // Shows the font on the widget and hands it to the children that use their parent's.
    virtual void fontChanged();
    // Told of every event of the widget; true ends the event there.
    virtual bool widgetEvent(QEvent *event);
    // False for controls whose widget reports clicks itself (buttons).
    void setMouseClicks(bool clicks) { mouseClicks_ = clicks; }
    // Records bounds that the widget already has (a window the user moved or resized).
    void storeBounds(int left, int top, int width, int height);

private:
    friend class TWinControl;
    void takeParentFont();

    QPointer<QWidget> widget_;
    std::unique_ptr<QObject> events_;
    TWinControl *parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    String text_;
    bool enabled_ = true;
    bool visible_ = true;
    String hint_;
    bool showHint_ = false;
    TAlign align_ = alNone;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    bool adoptingFont_ = false;
    TColor color_ = clBtnFace;
    TCursor cursor_ = crDefault;
    int tabOrder_ = -1;
    bool mouseClicks_ = true;
    TNotifyEvent onClick_;
};

// A control with a window of its own that can hold other controls and lays out the aligned ones.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent *owner, QWidget *widget = nullptr);
    ~TWinControl() override;
    bool isWindowed() const override { return true; }

    // The direct children: the graphic controls first, then the windowed ones, each in the
    // order they were placed; an index out of range raises EListError.
    int controlCount() const;
    TControl *controls(int index) const;
    // The widget that children are placed in (the client area).
    virtual QWidget *clientWidget() const;
    // Places the aligned children: top, bottom, left, right, then client, each taking its part
    // of what the earlier ones left.
    void AlignControls();
    bool Focused() const;
    void SetFocus();
    // The windowed children in tab order (by TabOrder, then placing order).
    std::vector<TWinControl *> tabOrderList() const;

protected:
    void fontChanged() override;
    bool widgetEvent(QEvent *event) override;

private:
    friend class TControl;
    void insertControl(TControl *control);
    void removeControl(TControl *control);

    std::vector<TControl *> graphic_;
    std::vector<TWinControl *> windowed_;
    bool aligning_ = false;
};
