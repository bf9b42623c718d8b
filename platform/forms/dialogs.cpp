#include "dialogs.h"

#include "application.h"
#include "qtext.h"
#include "qtstring.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>

namespace {

struct ButtonInfo {
    TMsgDlgBtn button;
    const char *caption;
    int result;
};

// The order of the table is the order of the buttons from left to right and also affects the
// default, so moving an entry can change both.
const ButtonInfo buttonTable[] = {
    {mbYes, "&Yes", mrYes},       {mbNo, "&No", mrNo},          {mbOK, "&OK", mrOk},
    {mbCancel, "&Cancel", mrCancel}, {mbAbort, "&Abort", mrAbort}, {mbRetry, "&Retry", mrRetry},
    {mbIgnore, "&Ignore", mrIgnore}, {mbAll, "&All", mrAll},     {mbHelp, "&Help", mrNone},
};

// A modal box whose Escape key and close box give mrCancel.
class MessageBoxDialog : public QDialog {
public:
    using QDialog::QDialog;
    // QDialog sends both Escape and the close box here; its own version would give 0 instead of
    // mrCancel.
    void reject() override { done(mrCancel); }
};

QStyle::StandardPixmap iconPixmap(TBoxIcon icon)
{
    switch (icon) {
    case TBoxIcon::Information: return QStyle::SP_MessageBoxInformation;
    case TBoxIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case TBoxIcon::Warning: return QStyle::SP_MessageBoxWarning;
    default: return QStyle::SP_MessageBoxCritical;
    }
}

// The character that an entity of rich text shows ("&amp;" shows "&"); "" when unknown.
QString entityText(QStringView entity)
{
    static const std::pair<const char16_t *, const char16_t *> entities[] = {
        {u"&amp;", u"&"}, {u"&lt;", u"<"}, {u"&gt;", u">"}, {u"&quot;", u"\""}, {u"&#39;", u"'"}};
    for (auto [name, shown] : entities)
        if (entity == QStringView(name))
            return QString::fromUtf16(shown);
    return {};
}

// Lets a word wider than width break across lines: QLabel wraps only between words and cuts
// off a longer one, so a zero-width space (a line-break opportunity that shows nothing) goes
// where the word reaches the width. The markup and entities of rich text stay as they are; an
// entity counts as the character it shows, a character and its combining marks stay together.
QString breakLongWords(const QString &text, bool rich, const QFontMetrics &metrics, int width)
{
    QString out;
    QString word; // the current word's characters so far, as shown
    for (qsizetype i = 0; i < text.size();) {
        QChar c = text[i];
        qsizetype length = c.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QString shown = text.mid(i, length);
        if (rich && c == u'<') {
            qsizetype end = text.indexOf(u'>', i);
            length = (end < 0 ? text.size() : end + 1) - i;
            if (QStringView(text).mid(i, length).startsWith(u"<br"))
                word.clear();
            out += QStringView(text).mid(i, length);
            i += length;
            continue;
        }
        if (rich && c == u'&') {
            qsizetype end = text.indexOf(u';', i);
            if (end > i) {
                length = end + 1 - i;
                shown = entityText(QStringView(text).mid(i, length));
            }
        }
        if (c.isSpace()) {
            word.clear();
        } else {
            bool mark = !shown.isEmpty() && shown.at(0).isMark();
            if (!word.isEmpty() && !mark && metrics.horizontalAdvance(word + shown) > width) {
                out += QChar(0x200B);
                word.clear();
            }
            word += shown;
        }
        out += QStringView(text).mid(i, length);
        i += length;
    }
    return out;
}

bool autoAnswer()
{
    const char *v = std::getenv("QUILLMARK_AUTO_ANSWER");
    return v && String(v) == "1";
}

} // namespace

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
{
    // Each button sets the bit of its enum value: {mbOK, mbCancel} gives 4 | 8 = 12. A repeated
    // button changes nothing.
    for (TMsgDlgBtn b : buttons)
        bits_ |= 1u << b;
}

int ShowMessageBox(const String &title, const String &text, TBoxIcon icon, bool accelerators,
                   TMsgDlgButtons buttons)
{
    const ButtonInfo *defaultButton = nullptr;
    for (const ButtonInfo &b : buttonTable)
        if (buttons.contains(b.button) && (!defaultButton || b.button == mbOK))
            defaultButton = &b;
    if (autoAnswer()) {
        std::fprintf(stderr, "%s\n%s\n", title.c_str(), text.c_str());
        std::fflush(stderr);
        return defaultButton ? defaultButton->result : mrOk;
    }

    MessageBoxDialog box(QApplication::activeWindow());
    box.setObjectName("qmkMessageBox");
    box.setProperty("qmkText", toQt(text));
    box.setWindowTitle(toQt(title));
    auto *layout = new QVBoxLayout(&box);
    auto *row = new QHBoxLayout;
    auto *iconLabel = new QLabel;
    int iconSize = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
    iconLabel->setPixmap(box.style()->standardIcon(iconPixmap(icon), nullptr, &box).pixmap(iconSize, iconSize));
    iconLabel->setAlignment(Qt::AlignTop);
    row->addWidget(iconLabel);
    auto *label = new QLabel;
    label->setObjectName("qmkMessageText");
    if (accelerators) {
        label->setTextFormat(Qt::RichText);
        label->setText(accelToRichText(text));
    } else {
        label->setTextFormat(Qt::PlainText);
        label->setText(toQt(text));
    }
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QScreen *screen = QGuiApplication::primaryScreen();
    int half = screen ? screen->geometry().width() / 2 : 400;
    if (label->sizeHint().width() > half) {
        label->setWordWrap(true);
        label->setFixedWidth(half);
        label->setText(breakLongWords(label->text(), accelerators, label->fontMetrics(), label->contentsRect().width()));
    }
    row->addWidget(label, 1);
    layout->addLayout(row);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    for (const ButtonInfo &b : buttonTable) {
        if (!buttons.contains(b.button))
            continue;
        auto *push = new QPushButton(b.caption);
        int result = b.result;
        QObject::connect(push, &QPushButton::clicked, &box, [&box, result] { box.done(result); });
        push->setAutoDefault(&b == defaultButton);
        push->setDefault(&b == defaultButton);
        buttonRow->addWidget(push);
    }
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    box.setModal(true);
    box.adjustSize();
    if (screen) {
        QRect area = screen->geometry();
        box.move(area.center() - box.rect().center());
    }
    return box.exec();
}

int MessageDlg(const String &message, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
    static const char *const titles[] = {"Warning", "Error", "Information", "Confirm"};
    static const TBoxIcon icons[] = {TBoxIcon::Warning, TBoxIcon::Stop, TBoxIcon::Information, TBoxIcon::Question};
    // mtCustom lies past the end of both arrays, so it is tested before they are indexed. The
    // arrays must follow the order of TMsgDlgType.
    String title = type == mtCustom ? (Application ? Application->title() : String()) : titles[type];
    TBoxIcon icon = type == mtCustom ? TBoxIcon::Information : icons[type];
    return ShowMessageBox(title, message, icon, true, buttons);
}

void ShowMessage(const String &message)
{
    ShowMessageBox(Application ? Application->title() : String(), message, TBoxIcon::Information, true, {mbOK});
}

void ShowStartupFailure(const String &className, const String &module, const void *address,
                        const String &message)
{
    String last = message;
    if (last.empty() || last.back() != '.')
        last += '.';
    // The mask keeps the low 32 bits of the address, so it prints as exactly eight hex digits:
    // 0x1234 becomes 00001234.
    String text = Format("Exception %s in\nmodule %s at %.8x.\n%s",
                         {className, module, long(reinterpret_cast<std::uintptr_t>(address) & 0xFFFFFFFFu), last});
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // Accelerators are off, so an "&" in the message shows as it is.
    ShowMessageBox("Application Error", text, TBoxIcon::Stop, false, {mbOK});
}
