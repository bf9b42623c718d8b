#include "controls.h"

#include "qtstring.h"

#include <QEvent>
#include <QJsonValue>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace {

// Hands every event of a widget to its control before the widget sees it.
class WidgetEvents : public QObject {
public:
    explicit WidgetEvents(std::function<bool(QEvent *)> handler) : handler_(std::move(handler)) {}
    bool eventFilter(QObject *, QEvent *event) override { return handler_(event); }

private:
    std::function<bool(QEvent *)> handler_;
};

TCursor readCursor(TReader &r, const QJsonValue &v)
{
    static const std::vector<String> names = {"crDefault", "crNone",     "crArrow",    "crCross",   "crIBeam",
                                              "crSize",    "crSizeNESW", "crSizeNS",   "crSizeNWSE", "crSizeWE",
                                              "crUpArrow", "crHourGlass", "crDrag",    "crNoDrop",  "crHSplit",
                                              "crVSplit"};
    if (v.isDouble())
        return r.integer(v);
    // Named cursors count down from 0, so the position is negated: "crArrow" at 2 gives -2 and
    // "crVSplit" at 15 gives -15. Inserting a name anywhere but at the end would shift the numbers
    // after it.
    return -r.enumeration(v, names);
}

const TRegisterClass<TControl> controlClass(
    "TControl", "",
    {Property("Tag", &TControl::setTag, &TReader::integer),
     Property("Left", &TControl::setLeft, &TReader::integer),
     Property("Top", &TControl::setTop, &TReader::integer),
     Property("Width", &TControl::setWidth, &TReader::integer),
     Property("Height", &TControl::setHeight, &TReader::integer),
     Property<TControl>("Align",
                        [](TControl &c, const QJsonValue &v, TReader &r) {
                            c.setAlign(TAlign(r.enumeration(v, TAlignNames)));
                        }),
     Property("Caption", &TControl::setCaption, &TReader::string),
     Property("Text", &TControl::setText, &TReader::string),
     Property<TControl>("Color",
                        [](TControl &c, const QJsonValue &v, TReader &r) { c.setColor(FormValues::color(r, v)); }),
     Property<TControl>("Cursor", [](TControl &c, const QJsonValue &v, TReader &r) { c.setCursor(readCursor(r, v)); }),
     Property("Enabled", &TControl::setEnabled, &TReader::boolean),
     Property<TControl>("Font", [](TControl &c, const QJsonValue &v, TReader &r) { FormValues::font(r, v, *c.font()); }),
     Property("ParentFont", &TControl::setParentFont, &TReader::boolean),
     Property("Hint", &TControl::setHint, &TReader::string),
     Property("ShowHint", &TControl::setShowHint, &TReader::boolean),
     Property<TControl>("ParentShowHint", [](TControl &, const QJsonValue &v, TReader &r) { r.boolean(v); }),
     Property("TabOrder", &TControl::setTabOrder, &TReader::integer),
     Property<TControl>("TabStop", [](TControl &, const QJsonValue &v, TReader &r) { r.boolean(v); }),
     Property("Visible", &TControl::setVisible, &TReader::boolean),
     Property<TControl>("OnClick",
                        [](TControl &c, const QJsonValue &v, TReader &r) { c.setOnClick(r.method<TNotifyEvent>(v)); })},
    true);

const TRegisterClass<TWinControl> winControlClass("TWinControl", "TControl", {}, true);

} // namespace

// --- TControl ---

// The control owns widget from now on; it is freed with the control unless its parent widget
// was freed first.
TControl::TControl(TComponent *owner, QWidget *widget) : TComponent(owner), widget_(widget), font_(new TFont)
{
    events_ = std::make_unique<WidgetEvents>([this](QEvent *e) { return widgetEvent(e); });
    widget_->installEventFilter(events_.get());
    // A font changed from outside stops the control from following its parent's font; one copied
    // by takeParentFont, marked by adoptingFont_, does not.
    font_->setOnChange([this] {
        if (!adoptingFont_)
            parentFont_ = false;
        fontChanged();
    });
    QRect g = widget_->geometry();
    left_ = g.left();
    top_ = g.top();
    width_ = g.width();
    height_ = g.height();
    // Inside this constructor the call reaches TControl's own fontChanged and no override, so a
    // TWinControl's child lists are not touched before they exist.
    fontChanged();
}

TControl::~TControl()
{
    // The filter comes off first because deleting the widget can still send events, which would
    // call into a half-destroyed control. widget_ is null if Qt has already deleted the widget.
    if (widget_)
        widget_->removeEventFilter(events_.get());
    if (parent_)
        parent_->removeControl(this);
    delete widget_.data();
}

void TControl::setParent(TWinControl *parent)
{
    if (parent == parent_)
        return;
    if (parent_)
        parent_->removeControl(this);
    parent_ = parent;
    // Qt hides a widget and moves it to (0, 0) when its parent changes, so the stored bounds and
    // visibility must be applied again afterwards.
    widget_->setParent(parent ? parent->clientWidget() : nullptr);
    if (parent_) {
        // The control must be in the parent's list before AlignControls runs, or the pass would
        // not place it.
        parent_->insertControl(this);
        applyBounds();
        widget_->setVisible(visible_);
        takeParentFont();
        if (align_ != alNone)
            parent_->AlignControls();
    }
}

void TControl::setParentComponent(TComponent *parent)
{
    setParent(dynamic_cast<TWinControl *>(parent));
}

void TControl::setBounds(int left, int top, int width, int height)
{
    if (left == left_ && top == top_ && width == width_ && height == height_)
        return;
    left_ = left;
    top_ = top;
    // A negative size is stored as 0. A layout pass can ask for one when the children need more
    // room than there is.
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    applyBounds();
    // The parent places an aligned control again at once, so only the part its alignment leaves
    // free, such as the height of an alTop control, lasts. During the parent's own pass this call
    // returns immediately.
    if (parent_ && align_ != alNone)
        parent_->AlignControls();
}

void TControl::storeBounds(int left, int top, int width, int height)
{
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void TControl::applyBounds()
{
    widget_->setGeometry(left_, top_, width_, height_);
}

void TControl::setText(const String &text)
{
    String s = text.substr(0, text.find('\0')); // an edit control stops at a zero byte
    // Compares with the full getText and not with text(), so a difference past the 255th character
    // still counts.
    if (s != getText())
        setTextValue(s);
}

void TControl::setEnabled(bool enabled)
{
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void TControl::setVisible(bool visible)
{
    visible_ = visible;
    // A child without a parent would show as a window of its own.
    if (parent_)
        widget_->setVisible(visible);
    if (parent_ && align_ != alNone)
        parent_->AlignControls();
}

void TControl::setHint(const String &hint)
{
    hint_ = hint;
    widget_->setToolTip(showHint_ ? toQt(hint) : QString());
}

void TControl::setShowHint(bool show)
{
    showHint_ = show;
    setHint(hint_);
}

void TControl::setAlign(TAlign align)
{
    align_ = align;
    if (parent_)
        parent_->AlignControls();
}

void TControl::setParentFont(bool parentFont)
{
    parentFont_ = parentFont;
    takeParentFont();
}

void TControl::takeParentFont()
{
    if (!parent_ || !parentFont_)
        return;
    // The flag covers the change callback that assign sets off, which would otherwise clear
    // parentFont_. That callback also runs fontChanged, so a windowed control hands the font on to
    // its children.
    adoptingFont_ = true;
    font_->assign(*parent_->font());
    adoptingFont_ = false;
}

void TControl::setColor(TColor color)
{
    color_ = color;
}

void TControl::setCursor(TCursor cursor)
{
    cursor_ = cursor;
    if (cursor == crDefault)
        widget_->unsetCursor();
    else
        widget_->setCursor(CursorToShape(cursor));
}

void TControl::fontChanged()
{
    widget_->setFont(font_->toQFont());
    QPalette p = widget_->palette();
    QColor c = ColorToQColor(font_->color());
    // The disabled group keeps the style's greyed text, so a disabled control looks disabled.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            p.setColor(group, role, c);
    widget_->setPalette(p);
}

void TControl::Click()
{
    FireEvent(onClick_, this);
}

bool TControl::widgetEvent(QEvent *event)
{
    // A click is a left button released over the control that it was pressed on.
    if (mouseClicks_ && enabled_ && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton && widget_->rect().contains(mouse->position().toPoint()))
            Click();
    }
    return false;
}

// --- TWinControl ---

TWinControl::TWinControl(TComponent *owner, QWidget *widget) : TControl(owner, widget ? widget : new QWidget) {}

// Children can outlive this parent, so they are unlinked here; otherwise their destructors would
// call removeControl on lists that are gone. Their widgets are Qt children of this one and go with
// it, which sets their QPointers to null.
TWinControl::~TWinControl()
{
    for (TControl *c : graphic_)
        c->parent_ = nullptr;
    for (TControl *c : windowed_)
        c->parent_ = nullptr;
}

int TWinControl::controlCount() const
{
    return int(graphic_.size() + windowed_.size());
}

TControl *TWinControl::controls(int index) const
{
    if (index < 0 || index >= controlCount())
        throw EListError("List index out of bounds");
    std::size_t i = std::size_t(index);
    // Indexes run on from the graphic list into the windowed one: with 2 graphic children, index 3
    // is windowed_[1].
    return i < graphic_.size() ? graphic_[i] : windowed_[i - graphic_.size()];
}

QWidget *TWinControl::clientWidget() const
{
    return widget();
}

void TWinControl::insertControl(TControl *control)
{
    if (auto *w = dynamic_cast<TWinControl *>(control); w && control->isWindowed()) {
        // A child without a tab order goes last: the third windowed child gets 2. An order already
        // set is kept, so two children can share a number.
        if (w->tabOrder_ < 0)
            w->tabOrder_ = int(windowed_.size());
        windowed_.push_back(w);
    } else {
        graphic_.push_back(control);
    }
}

void TWinControl::removeControl(TControl *control)
{
    graphic_.erase(std::remove(graphic_.begin(), graphic_.end(), control), graphic_.end());
    windowed_.erase(std::remove(windowed_.begin(), windowed_.end(), control), windowed_.end());
}

std::vector<TWinControl *> TWinControl::tabOrderList() const
{
    // Sorts a copy, since windowed_ must keep the placing order that controls() promises.
    std::vector<TWinControl *> list = windowed_;
    std::stable_sort(list.begin(), list.end(),
                     [](const TWinControl *a, const TWinControl *b) { return a->tabOrder() < b->tabOrder(); });
    return list;
}

void TWinControl::AlignControls()
{
    if (aligning_)
        return; // placing a child must not start another pass
    aligning_ = true;
    QRect rest = clientWidget()->rect();
    std::vector<TControl *> all(graphic_);
    all.insert(all.end(), windowed_.begin(), windowed_.end());
    for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
        std::vector<TControl *> group;
        for (TControl *c : all)
            if (c->align() == kind && c->isVisible())
                group.push_back(c);
        // Controls of one kind stack from the edge in the order of their positions.
        std::stable_sort(group.begin(), group.end(), [kind](TControl *a, TControl *b) {
            // Bottom and right children are compared by their far edge, the larger first, because
            // they stack inwards from there. alClient children stay in list order.
            switch (kind) {
            case alTop: return a->top() < b->top();
            case alBottom: return a->top() + a->height() > b->top() + b->height();
            case alLeft: return a->left() < b->left();
            case alRight: return a->left() + a->width() > b->left() + b->width();
            default: return false;
            }
        });
        for (TControl *c : group) {
            switch (kind) {
            case alTop:
                // The child keeps its height and takes the full width. In a 200 by 100 area a
                // child 20 high gets (0, 0, 200, 20), and rest then starts at 20 and is 80 high.
                c->setBounds(rest.left(), rest.top(), rest.width(), c->height());
                rest.setTop(rest.top() + c->height());
                break;
            case alBottom:
                // QRect::bottom() is the last row inside the area, hence the 1: with rows 0 to 99
                // a child 10 high starts at 99 + 1 - 10 = 90, and rest then ends at 89.
                c->setBounds(rest.left(), rest.bottom() + 1 - c->height(), rest.width(), c->height());
                rest.setBottom(rest.bottom() - c->height());
                break;
            case alLeft:
                c->setBounds(rest.left(), rest.top(), c->width(), rest.height());
                rest.setLeft(rest.left() + c->width());
                break;
            case alRight:
                c->setBounds(rest.right() + 1 - c->width(), rest.top(), c->width(), rest.height());
                rest.setRight(rest.right() - c->width());
                break;
            default:
                // rest is not reduced, so several alClient children cover the same area.
                c->setBounds(rest.left(), rest.top(), rest.width(), rest.height());
                break;
            }
        }
    }
    aligning_ = false;
}

bool TWinControl::Focused() const
{
    return widget()->hasFocus();
}

void TWinControl::SetFocus()
{
    widget()->setFocus(Qt::OtherFocusReason);
}

void TWinControl::fontChanged()
{
    TControl::fontChanged();
    for (TControl *c : graphic_)
        c->takeParentFont();
    for (TControl *c : windowed_)
        c->takeParentFont();
}

bool TWinControl::widgetEvent(QEvent *event)
{
    // The widget already has its new size when this event arrives, so the pass sees the new client
    // area. A windowed child resized by the pass gets its own resize event and lays out the next
    // level.
    if (event->type() == QEvent::Resize)
        AlignControls();
    return TControl::widgetEvent(event);
}
