// "Text Note": a note of plain text, kept in the stream "Text" as UTF-8 and edited in place.
#include "oleobject.h"
#include "qtstring.h"

#include <QPainter>
#include <QPlainTextEdit>

namespace {

// Declared ahead because kind() calls it, while its body needs the complete TTextNote.
const TOleKind &textNoteKind();

class TTextNote : public TOleObject {
public:
    const TOleKind &kind() const override { return textNoteKind(); }
    QSize extent() const override { return {240, 120}; }

    void paint(QPainter &painter, const QRect &bounds) const override
    {
        painter.fillRect(bounds, QColor(255, 255, 225));
        painter.setPen(Qt::black);
        painter.drawText(bounds.adjusted(6, 4, -6, -4), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text_);
    }

    void save(TOleStorage &storage) const override { storage.streams["Text"] = text_.toUtf8(); }

    void load(const TOleStorage &storage) override
    {
        // A missing stream is an error, but an empty one is simply an empty note. Bytes that
        // aren't valid UTF-8 don't fail: Qt puts replacement characters in their place.
        auto it = storage.streams.find("Text");
        if (it == storage.streams.end())
            throw EBolero("A text note without its text");
        text_ = QString::fromUtf8(it->second);
    }

    QWidget *createEditor(QWidget *parent) override
    {
        auto *editor = new QPlainTextEdit(text_, parent);
        editor->setFrameStyle(QFrame::NoFrame);
        editor->moveCursor(QTextCursor::End); // editing goes on where the note ends
        // The same colour as in paint, 255, 255, 225, so the note looks alike when editing starts
        // and ends.
        editor->setStyleSheet("QPlainTextEdit { background: #ffffe1; color: black; }");
        // Connected after the text was set, so opening the editor doesn't count as a change. The
        // connection ends with the editor, but the note must live as long as the editor does.
        QObject::connect(editor, &QPlainTextEdit::textChanged, editor, [this, editor] {
            // Stored first, so that the count and whoever reacts to changed() see the new text.
            // The count is in UTF-16 units: a character outside the basic plane counts as 2.
            text_ = editor->toPlainText();
            reportStatus(Format("Text Note: %d characters", {int(text_.size())}));
            changed();
        });
        reportStatus("Text Note: type the note; Esc ends editing");
        return editor;
    }

    String plainText() const override { return fromQt(text_); }

private:
    QString text_;
};

// Built once on the first call, so the address identifies the kind.
const TOleKind &textNoteKind()
{
    static const TOleKind kind("Text Note",
                               {0x5a, 0x1e, 0x3c, 0x41, 0x7d, 0x0b, 0x4e, 0x52, 0x9a, 0x61, 0x2f, 0x11, 0x0c, 0xd4,
                                0x78, 0x01},
                               [] { return std::make_unique<TTextNote>(); });
    return kind;
}

// Known to the registry as soon as the library is loaded.
const TOleKind &registered = textNoteKind();

} // namespace
