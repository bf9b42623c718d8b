#include "stdctrls.h"

#include "charset.h"
#include "forms.h"
#include "qtext.h"
#include "qtstring.h"

#include <QGroupBox>
#include <QJsonValue>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>

namespace {

// The characters of a text, a pair of surrogates counting as one.
qsizetype characters(const QString &text)
{
    qsizetype count = 0;
    for (QChar c : text)
        count += c.isLowSurrogate() ? 0 : 1;
    return count;
}

const TRegisterClass<TEdit> editClass(
    "TEdit", "TWinControl",
    {Property("MaxLength", &TEdit::setMaxLength, &TReader::integer),
     Property("ReadOnly", &TEdit::setReadOnly, &TReader::boolean),
     Property<TEdit>("AutoSize", [](TEdit &, const QJsonValue &v, TReader &r) { r.boolean(v); }),
     Property<TEdit>("OnChange",
                     [](TEdit &e, const QJsonValue &v, TReader &r) { e.setOnChange(r.method<TNotifyEvent>(v)); })});

const TRegisterClass<TButton> buttonClass(
    "TButton", "TWinControl",
    {Property("Default", &TButton::setDefault, &TReader::boolean),
     Property("Cancel", &TButton::setCancel, &TReader::boolean),
     Property("ModalResult", &TButton::setModalResult, &TReader::integer)});

const TRegisterClass<TLabel> labelClass(
    "TLabel", "TControl",
    {Property<TLabel>("Alignment",
                      [](TLabel &l, const QJsonValue &v, TReader &r) {
                          l.setAlignment(TAlignment(r.enumeration(v, TAlignmentNames)));
                      }),
     Property("AutoSize", &TLabel::setAutoSize, &TReader::boolean),
     Property("WordWrap", &TLabel::setWordWrap, &TReader::boolean)});

// With an empty list, whatever a form file sets on a group box has to come from the parent class
// named here.
const TRegisterClass<TGroupBox> groupBoxClass("TGroupBox", "TWinControl", {});

} // namespace

// --- TEdit ---

// An edit's MaxLength: what the user types may not make the text longer than the limit, as
// with the desktop's edit control. QLineEdit's own maximum would also cut a text the program
// writes, and a validator is not asked about those; a text already longer may still shrink.
// The validator is asked with the changed text already in place, also for a text the program
// writes, so it keeps the length shown before and is told of the program's texts first.
class TEdit::TypedLength : public QValidator {
public:
    TypedLength(QLineEdit *edit, int limit) : QValidator(edit), limit_(limit), shown_(characters(edit->text()))
    {
        connect(edit, &QLineEdit::textChanged, this, [this](const QString &text) { shown_ = characters(text); });
    }
    void allow(const QString &text) { shown_ = std::max(shown_, characters(text)); }
    State validate(QString &input, int &) const override
    {
        qsizetype length = characters(input);
        return length > limit_ && length > shown_ ? Invalid : Acceptable;
    }

private:
    int limit_;
    qsizetype shown_;
};


TEdit::TEdit(TComponent *owner) : TWinControl(owner, new QLineEdit)
{
    setBounds(0, 0, 121, 24);
    lineEdit()->setMaxLength(32767);
    // textChanged also fires when the program sets the text, so without the isLoading() test
    // reading a form file would call OnChange.
    QObject::connect(lineEdit(), &QLineEdit::textChanged, lineEdit(), [this] {
        if (!isLoading())
            FireEvent(onChange_, this);
    });
}

QLineEdit *TEdit::lineEdit() const
{
    return static_cast<QLineEdit *>(widget());
}

void TEdit::setMaxLength(int length)
{
    maxLength_ = std::max(length, 0);
    delete typedLength_.data();
    typedLength_ = maxLength_ > 0 ? new TypedLength(lineEdit(), maxLength_) : nullptr;
    lineEdit()->setValidator(typedLength_);
}

bool TEdit::isReadOnly() const
{
    return lineEdit()->isReadOnly();
}

void TEdit::setReadOnly(bool readOnly)
{
    lineEdit()->setReadOnly(readOnly);
}

void TEdit::SelectAll()
{
    lineEdit()->selectAll();
}

// A text that is not UTF-8 (bytes another program stored) is shown as Windows-1252 and read
// back as its own bytes for as long as the edit shows it unchanged.
String TEdit::getText() const
{
    QString shown = lineEdit()->text();
    if (!foreign_.empty() && shown == foreignShown_)
        return foreign_;
    return fromQt(shown);
}

void TEdit::setTextValue(const String &text)
{
    QString shown = toQt(text);
    if (typedLength_)
        typedLength_->allow(shown);
    foreign_ = IsUtf8(text) ? String() : text;
    foreignShown_ = foreign_.empty() ? QString() : shown;
    lineEdit()->setText(shown);
}

// --- TButton ---

TButton::TButton(TComponent *owner) : TWinControl(owner, new QPushButton)
{
    setBounds(0, 0, 75, 25);
    setMouseClicks(false);
    // Qt emits clicked for the mouse, the keyboard and click() alike, so they all reach the one
    // virtual Click().
    QObject::connect(button(), &QPushButton::clicked, button(), [this] { Click(); });
}

// Enter on a focused button clicks it, as Space does (a push button outside a dialog takes
// only Space); Enter that no focused button takes goes on to the form's Default button.
bool TButton::widgetEvent(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            if (!key->isAutoRepeat())
                button()->click();
            return true;
        }
    }
    return TWinControl::widgetEvent(event);
}

QPushButton *TButton::button() const
{
    return static_cast<QPushButton *>(widget());
}

void TButton::setDefault(bool isDefault)
{
    // isDefault() answers from this field, so it has to change together with Qt's own flag.
    default_ = isDefault;
    button()->setDefault(isDefault);
}

// Fires OnClick; a button with a modal result then ends its form's modal run with it.
void TButton::Click()
{
    // OnClick runs before modalResult_ is tested, so a handler can still change it; setting it to
    // 0 there leaves the form's modal result alone.
    TWinControl::Click();
    if (modalResult_ == 0)
        return;
    // Climbs to the outermost parent, as the button may sit inside other controls: from a button
    // in a group box it goes to the box, then to the form. Without a parent top stays null, the
    // cast gives null and nothing is set.
    TWinControl *top = parent();
    while (top && top->parent())
        top = top->parent();
    if (auto *form = dynamic_cast<TForm *>(top))
        form->setModalResult(modalResult_);
}

String TButton::getText() const
{
    return fromQt(button()->text());
}

void TButton::setTextValue(const String &text)
{
    button()->setText(toQt(text));
}

// --- TLabel ---

TLabel::TLabel(TComponent *owner) : TControl(owner, new QLabel)
{
    setBounds(0, 0, 65, 16);
    label()->setTextFormat(Qt::RichText);
    label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label()->setFocusPolicy(Qt::NoFocus);
}

QLabel *TLabel::label() const
{
    return static_cast<QLabel *>(widget());
}

void TLabel::setAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    // Only the horizontal part varies; the text stays at the top in each case.
    Qt::Alignment h = alignment == taCenter ? Qt::AlignHCenter : alignment == taRightJustify ? Qt::AlignRight
                                                                                            : Qt::AlignLeft;
    label()->setAlignment(h | Qt::AlignTop);
}

void TLabel::setAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    // Switching on resizes the label at once; switching off leaves it at its present size, because
    // adjustSize() then returns early.
    adjustSize();
}

bool TLabel::wordWrap() const
{
    return label()->wordWrap();
}

void TLabel::setWordWrap(bool wrap)
{
    label()->setWordWrap(wrap);
}

void TLabel::Loaded()
{
    // Text and font changes made during loading did not resize the label, so this call makes up
    // for them.
    TControl::Loaded();
    adjustSize();
}

void TLabel::setTextValue(const String &text)
{
    // The base gets the text as written, since the QLabel holds only markup: "&Ann" reaches it as
    // "<u>A</u>nn" inside a span. The new text must be in the QLabel before adjustSize() measures
    // it.
    TControl::setTextValue(text);
    label()->setText(accelToRichText(text));
    adjustSize();
}

void TLabel::fontChanged()
{
    TControl::fontChanged();
    adjustSize();
}

// Sizes the label to its text; waits until the form file is read so the final font counts.
void TLabel::adjustSize()
{
    if (!autoSize_ || isLoading())
        return;
    QSize size = label()->sizeHint();
    // The top left corner stays where it is; only width and height follow the text.
    setBounds(left(), top(), size.width(), size.height());
}

// --- TGroupBox ---

// The box paints its background in its colour, so that a control it overlaps (the form
// made smaller than designed) does not show through.
TGroupBox::TGroupBox(TComponent *owner) : TWinControl(owner, new QGroupBox)
{
    widget()->setAutoFillBackground(true);
    setBounds(0, 0, 185, 105);
}

String TGroupBox::getText() const
{
    return fromQt(static_cast<QGroupBox *>(widget())->title());
}

void TGroupBox::setTextValue(const String &text)
{
    static_cast<QGroupBox *>(widget())->setTitle(toQt(text));
}
