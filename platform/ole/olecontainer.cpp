#include "olecontainer.h"

#include "dialogs.h"
#include "oleobject.h"
#include "oleservice.h"
#include "olestream.h"

#include <QApplication>
#include <QBuffer>
#include <QJsonValue>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>
#include <cstring>

namespace {

const TRegisterClass<TOleContainer> oleContainerClass(
    "TOleContainer", "TWinControl",
    {Property("AutoSize", &TOleContainer::setAutoSize, &TReader::boolean),
     Property<TOleContainer>("OnStatusLineEvent", [](TOleContainer &c, const QJsonValue &v, TReader &r) {
         c.setOnStatusLineEvent(r.method<TStatusLineEvent>(v));
     })});

void showCreateError()
{
    MessageDlg("Error creating Ole object ", mtError, {mbOK}, 0);
}

// Copies bytes into a new movable block. Its address holds only while it is locked, so the copy
// happens between lock and unlock.
HGLOBAL blockOf(const QByteArray &bytes, bool zeroTerminated)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::size_t(bytes.size()) + (zeroTerminated ? 1 : 0));
    if (!block)
        OutOfMemoryError();
    std::memcpy(GlobalLock(block), bytes.constData(), std::size_t(bytes.size()));
    GlobalUnlock(block);
    return block;
}

} // namespace

// The container's window: draws the object, starts editing, and ends it on Escape.
class ContainerWidget : public QWidget {
public:
    explicit ContainerWidget(TOleContainer &container) : container_(container)
    {
        setFocusPolicy(Qt::StrongFocus);
        // Qt does not erase the background for an opaque widget, so TOleContainer::paint has to
        // fill the area even when there is no object.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    // Activate installs this filter on the editor. Returning true keeps Escape from the editor,
    // which Deactivate has just hidden and scheduled for deletion; other events pass through.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            container_.Deactivate();
            return true;
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        container_.paint(painter);
    }
    void mouseDoubleClickEvent(QMouseEvent *) override { Guarded([this] { container_.Activate(); }); }
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            Guarded([this] { container_.Activate(); });
        else
            QWidget::keyPressEvent(e);
    }
    void focusInEvent(QFocusEvent *e) override
    {
        QWidget::focusInEvent(e);
        container_.takeFocus();
    }
    void resizeEvent(QResizeEvent *) override
    {
        // The editor is a plain child outside any layout, so it has to be resized by hand to keep
        // covering the container.
        if (container_.editor_)
            container_.editor_->setGeometry(rect());
    }

private:
    TOleContainer &container_;
};

TOleContainer::TOleContainer(TComponent *owner) : TWinControl(owner, new ContainerWidget(*this))
{
    setBounds(0, 0, 121, 121);
    // Editing ends when the focus leaves the container for another control of its window; a
    // dialog or another program holding the focus for a while does not end it.
    QObject::connect(qApp, &QApplication::focusChanged, widget(), [this](QWidget *, QWidget *now) {
        if (editor_ && now && now->window() == widget()->window() && !widget()->isAncestorOf(now) &&
            now != widget())
            Deactivate();
    });
}

TOleContainer::~TOleContainer()
{
    // The service keeps a bare pointer, which would dangle after this container is gone.
    if (OleService()->current() == this)
        OleService()->setCurrent(nullptr);
}

// The object held stays until the new one exists: an object that cannot be created (a paste
// of a block another program placed that cannot be read) leaves the container as it was.
void TOleContainer::setPInitInfo(POleInitInfo info)
{
    if (!info) {
        setObject(nullptr);
        return;
    }
    std::unique_ptr<TOleObject> created;
    if (info->kind) {
        created = info->kind->create();
    } else {
        try {
            created = TOleKind::createFrom(TOleStorage::fromImage(info->image));
        } catch (const EBolero &) {
            showCreateError();
            return;
        }
    }
    objectRect_ = QRect(left(), top(), width(), height());
    setObject(std::move(created));
}

void TOleContainer::setObject(std::unique_ptr<TOleObject> object)
{
    // The editor works on the object held, so it must be closed before that object is destroyed.
    Deactivate();
    object_ = std::move(object);
    if (object_) {
        object_->setOnStatus([this](const String &text) { reportStatus(text); });
        object_->setOnChange([this] { widget()->update(); });
        if (autoSize_ && align() == alNone)
            setBounds(left(), top(), object_->extent().width(), object_->extent().height());
    }
    widget()->update();
}

void TOleContainer::setAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    if (autoSize && object_ && align() == alNone)
        setBounds(left(), top(), object_->extent().width(), object_->extent().height());
}

// The object's editor covers the container while it is active.
void TOleContainer::Activate()
{
    if (!object_ || editor_)
        return;
    // The container becomes current before the editor is created, so that a status text reported
    // during createEditor already passes the check in reportStatus.
    OleService()->setCurrent(this);
    editor_ = object_->createEditor(widget());
    editor_->setGeometry(widget()->rect());
    editor_->installEventFilter(static_cast<ContainerWidget *>(widget()));
    editor_->show();
    editor_->setFocus(Qt::OtherFocusReason);
}

void TOleContainer::Deactivate()
{
    if (!editor_)
        return;
    QWidget *editor = editor_;
    editor_ = nullptr;
    // The container takes the focus before the editor goes: a focused widget that is hidden
    // hands the focus on to the next control, which may be in another child window. When
    // the window is not active, this is the focus it gets back on its next activation.
    QWidget *windowFocus = widget()->window()->focusWidget();
    if (windowFocus && (windowFocus == editor || editor->isAncestorOf(windowFocus)))
        widget()->setFocus(Qt::OtherFocusReason);
    editor->hide();
    editor->deleteLater(); // the editor may be in the middle of its own event
    widget()->update();
    reportStatus(String());
}

void TOleContainer::takeFocus()
{
    OleService()->setCurrent(this);
    if (object_ && !editor_)
        reportStatus(object_->kind().name() + ": double-click or press Enter to edit");
}

// Status texts reach the program only from the container the service currently serves.
void TOleContainer::reportStatus(const String &text)
{
    if (OleService()->current() == this)
        FireEvent(onStatusLineEvent_, this, ShortString(text));
}

void TOleContainer::paint(QPainter &painter)
{
    QRect r = widget()->rect();
    if (!object_) {
        painter.fillRect(r, widget()->palette().color(QPalette::Window));
        return;
    }
    object_->paint(painter, r);
    if (widget()->hasFocus()) {
        painter.setPen(QPen(widget()->palette().color(QPalette::Highlight), 1, Qt::DashLine));
        // A one-pixel outline reaches one pixel beyond the given width and height. For a widget of
        // 121 by 121 the rectangle is cut to 120 by 120, so the right and bottom lines fall on
        // pixel 120, the last visible one.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

void TOleContainer::SaveToStream(TStream &stream)
{
    TOleStreamImage content;
    content.left = std::int16_t(objectRect_.left());
    content.top = std::int16_t(objectRect_.top());
    // Stored as left plus width, since QRect::right() is one less. Left 10 and width 121 give 131,
    // and LoadFromStream gets 131 - 10 = 121 back.
    content.right = std::int16_t(objectRect_.left() + objectRect_.width());
    content.bottom = std::int16_t(objectRect_.top() + objectRect_.height());
    if (object_)
        content.image = object_->storage().toImage();
    WriteOleStream(stream, content);
}

void TOleContainer::LoadFromStream(TStream &stream)
{
    // Emptying first means that an exception from reading leaves no old object behind, while
    // objectRect_ keeps its former value.
    setObject(nullptr);
    TOleStreamImage content = ReadOleStream(stream);
    objectRect_ = QRect(content.left, content.top, content.right - content.left, content.bottom - content.top);
    if (content.image.isEmpty())
        return;
    // Outside the try block on purpose of the contract: a broken image raises to the caller, while
    // an unknown kind or unreadable content shows the box.
    TOleStorage storage = TOleStorage::fromImage(content.image);
    try {
        setObject(TOleKind::createFrom(storage));
    } catch (const EBolero &) {
        showCreateError();
    }
}

// All formats are placed within one Open and Close pair, and the catch block closes the clipboard
// before passing an exception on. Without an object, clear still empties the clipboard.
void TOleContainer::CopyToClipboard(bool clear)
{
    TOleService *ole = OleService();
    TClipboard *clipboard = Clipboard();
    clipboard->Open();
    try {
        if (clear)
            clipboard->Clear();
        if (object_) {
            clipboard->SetAsHandle(ole->embeddedObjectFormat(), blockOf(object_->storage().toImage(), false));
            clipboard->setAsText(object_->plainText());
            // A widget without area would give a null image that cannot be painted on, so the
            // object's own extent is used instead.
            QImage picture(widget()->size().isEmpty() ? object_->extent() : widget()->size(), QImage::Format_RGB32);
            QPainter painter(&picture);
            object_->paint(painter, picture.rect());
            // Drawing must be finished before the image is encoded.
            painter.end();
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            clipboard->SetAsHandle(ole->pictureFormat(), blockOf(png, false));
        }
    } catch (...) {
        clipboard->Close();
        throw;
    }
    clipboard->Close();
}
