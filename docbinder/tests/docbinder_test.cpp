// DOCBINDER through its real frame: dialogs answered by helpers, files in a temporary folder.
#include "about.h"
#include "application.h"
#include "childwin.h"
#include "formstesting.h"
#include "main.h"
#include "oleobject.h"
#include "oleservice.h"
#include "olestorage.h"
#include "qtstring.h"
#include "streams.h"
#include "winmem.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QDialog>
#include <QLineEdit>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <functional>
#include <set>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Answers the insert-object dialog with a kind, or cancels it for an empty kind.
void AnswerInsertObject(const QString &kind)
{
    WhenShown("qmkInsertObject", [kind](QWidget *w) {
        auto *dialog = static_cast<QDialog *>(w);
        if (kind.isEmpty())
            return dialog->reject();
        auto *list = dialog->findChild<QListWidget *>("objectTypes");
        // The kind must equal an entry's whole text. With no match, value(0) gives null instead of
        // reading from an empty list.
        list->setCurrentItem(list->findItems(kind, Qt::MatchExactly).value(0));
        dialog->accept();
    });
}

// Answers the next file dialog with path (empty: Cancel), as a user choosing that file; then
// runs after, before Execute returns.
void AnswerFileDialog(const QString &path, std::function<void()> after = {})
{
    SetFileDialogAnswer([path, after](const TOpenDialog &) -> std::optional<String> {
        // Cleared on first use, so one answer serves one dialog.
        SetFileDialogAnswer(nullptr);
        if (after)
            after();
        // No value stands for Cancel and makes Execute return false to the command.
        if (path.isEmpty())
            return std::nullopt;
        return fromQt(path);
    });
}

// Answers the next file dialog itself, the real one: the name typed into its name box, then
// Enter, as a user does.
void ChooseInFileDialog(const QString &path)
{
    SetFileDialogAnswer(nullptr);
    WhenShown("QFileDialog", [path](QWidget *w) {
        auto *edit = w->findChild<QLineEdit *>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        QApplication::setActiveWindow(w); // the user's keys go to the name box
        edit->setFocus();
        edit->setText(path);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// The names in a directory, hidden ones too.
QStringList FilesIn(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Runs several rounds of events, because handling one round can queue work for the next, such as
// the activation of another window.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class DocBinder : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartTestPlatform();
        InitOle();
        // MainForm comes first, as in the program. Children made later capture this pointer to
        // report their status texts.
        Application->CreateForm(MainForm);
        Application->CreateForm(AboutBox);
        MainForm->Show();
        Settle();
    }
    // Frees the forms as the program's exit does: each form's OnDestroy while it is whole.
    void TearDown() override
    {
        // Children belong to Application, not to the frame, so they are looked up among its
        // components. They go before MainForm because their containers hold a pointer to it, and
        // counting down keeps the lower indexes valid as the list shrinks.
        for (int i = Application->componentCount() - 1; i >= 0; --i)
            if (auto *child = dynamic_cast<TMDIChild *>(Application->components(i))) {
                child->BeforeDestruction();
                delete child;
            }
        // MainForm goes last; its FormDestroy detaches the screen handler that captured it.
        for (TForm *form : std::initializer_list<TForm *>{AboutBox, MainForm}) {
            form->BeforeDestruction();
            delete form;
        }
        AboutBox = nullptr;
        MainForm = nullptr;
        Settle();
    }

    TMDIChild *active() const { return dynamic_cast<TMDIChild *>(MainForm->activeMDIChild()); }
    TMDIChild *New(const QString &kind)
    {
        AnswerInsertObject(kind);
        MainForm->FileNewItem->Click();
        Settle();
        return active();
    }
    // Types text into the active child's object, as the user does after a double click.
    void TypeIntoActive(const String &text)
    {
        TOleContainer *c = active()->OleContainer1;
        QTest::mouseDClick(c->widget(), Qt::LeftButton);
        auto *editor = c->widget()->findChild<QPlainTextEdit *>();
        ASSERT_NE(editor, nullptr);
        TypeKeys(editor, toQt(text));
        QTest::keyClick(editor, Qt::Key_Escape);
        Settle();
    }
    std::vector<bool> childCommands() const
    {
        TMainForm &f = *MainForm;
        return {f.FileCloseItem->isEnabled(),     f.FileSaveItem->isEnabled(),   f.FileSaveAsItem->isEnabled(),
                f.CopyItem->isEnabled(),          f.PasteItem->isEnabled(),      f.CopyBtn->isEnabled(),
                f.SaveBtn->isEnabled(),           f.PasteBtn->isEnabled(),       f.WindowCascadeItem->isEnabled(),
                f.WindowTileItem->isEnabled(),    f.WindowArrangeItem->isEnabled(),
                f.WindowMinimizeItem->isEnabled()};
    }
    std::vector<bool> alwaysCommands() const
    {
        TMainForm &f = *MainForm;
        return {f.FileNewItem->isEnabled(),  f.FileOpenItem->isEnabled(), f.CloseAll1->isEnabled(),
                f.FileExitItem->isEnabled(), f.HelpAboutItem->isEnabled(), f.OpenBtn->isEnabled(),
                f.ExitBtn->isEnabled(),      f.File1->isEnabled(),        f.Edit1->isEnabled(),
                f.Window1->isEnabled(),      f.Help1->isEnabled()};
    }
    QString path(const QString &name) const { return dir.path() + "/" + name; }

    // Each test gets its own folder, since the fixture is built anew for each, and the folder is
    // removed with it.
    QTemporaryDir dir;
};

// The lengths must match the helpers above: vectors of different sizes compare unequal whatever
// they hold.
const std::vector<bool> all12(12, true), none12(12, false), all11(11, true);

TEST_F(DocBinder, NewNamesChildrenByCountAndCommandsFollowTheChildren)
{
    EXPECT_EQ(MainForm->caption(), "DocBinder App");
    EXPECT_NE(MainForm->EmbeddedObjectFormat, 0);
    // With equal ids, Paste Special could not tell an embedded object from a link.
    EXPECT_NE(MainForm->LinkSourceFormat, MainForm->EmbeddedObjectFormat);
    EXPECT_EQ(childCommands(), none12);

    TMDIChild *first = New("Text Note");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->caption(), "Untitled 1");
    ASSERT_NE(first->OleContainer1->object(), nullptr);
    EXPECT_EQ(first->OleContainer1->object()->kind().name(), "Text Note");
    EXPECT_EQ(childCommands(), all12);

    TMDIChild *second = New(""); // dialog cancelled: an empty child stays
    EXPECT_EQ(second->caption(), "Untitled 2");
    EXPECT_EQ(second->OleContainer1->object(), nullptr);
    EXPECT_EQ(MainForm->mdiChildCount(), 2);
    EXPECT_EQ(MainForm->mdiChildren(0), second); // the most recently focused first
    EXPECT_EQ(childCommands(), all12);

    // Showing a child that already exists makes it active, which aims the Close command at it
    // instead of at the newer one.
    first->Show();
    Settle();
    ASSERT_EQ(active(), first);
    MainForm->FileCloseItem->Click();
    Settle();
    EXPECT_EQ(MainForm->mdiChildCount(), 1);
    // One child is left, so the new one is numbered 1 + 1 = 2. The remaining child is also called
    // "Untitled 2", so captions need not be unique.
    EXPECT_EQ(New("Sketch")->caption(), "Untitled 2"); // a count, not a serial number
    New("Sketch");
    EXPECT_EQ(MainForm->mdiChildCount(), 3);

    MainForm->WindowMinimizeItem->Click();
    Settle();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(MainForm->mdiChildren(i)->windowState(), wsMinimized) << i;

    MainForm->CloseAll1->Click();
    Settle();
    EXPECT_EQ(MainForm->mdiChildCount(), 0);
    EXPECT_EQ(MainForm->activeMDIChild(), nullptr);
    EXPECT_EQ(childCommands(), none12);
    EXPECT_EQ(alwaysCommands(), all11);
    // Calling the handlers directly passes by the enabled state and tests their own handling of an
    // empty frame. Minimise, for example, starts its loop at 0 - 1 = -1 and never enters it.
    for (auto *item : {MainForm->FileCloseItem, MainForm->CloseAll1, MainForm->WindowCascadeItem,
                       MainForm->WindowMinimizeItem})
        item->onClick()(item); // with no child these do nothing
    EXPECT_EQ(MainForm->mdiChildCount(), 0);
}

QMdiSubWindow *subWindowOf(TForm *child)
{
    return qobject_cast<QMdiSubWindow *>(child->widget()->parentWidget());
}

// Every child of the frame inside the area, and each one that is not minimised at a usable
// size: its title bar with room for its content below.
void ExpectInsideAtUsableSize(const std::vector<TMDIChild *> &children)
{
    for (TMDIChild *child : children) {
        QMdiSubWindow *sub = subWindowOf(child);
        QRect area = sub->mdiArea()->viewport()->rect();
        SCOPED_TRACE(child->caption());
        EXPECT_TRUE(area.contains(sub->geometry())) << "area " << area.width() << "x" << area.height() << ", child at "
                                                    << sub->x() << "," << sub->y() << " " << sub->width() << "x"
                                                    << sub->height();
        if (!sub->isMinimized()) {
            EXPECT_GE(sub->width(), 200);
            EXPECT_GE(sub->height(), 60);
        }
    }
}

TEST_F(DocBinder, WindowCommandsKeepEveryChildInsideTheAreaAtAUsableSize)
{
    enum Command { Cascade, Tile, ArrangeIcons };
    for (Command command : {Cascade, Tile, ArrangeIcons})
        for (int n : {1, 3, 8})
            for (bool oneMaximised : {false, true}) {
                SCOPED_TRACE(testing::Message() << "command " << command << ", " << n << " children"
                                                << (oneMaximised ? ", one maximised" : ""));
                MainForm->setBounds(0, 0, 800, 600);
                Settle();
                std::vector<TMDIChild *> children;
                for (int i = 0; i < n; ++i)
                    children.push_back(New(""));
                ExpectInsideAtUsableSize(children); // new children land inside the area
                if (oneMaximised) {
                    children[0]->setWindowState(wsMaximized);
                    Settle();
                }
                QMdiArea *area = subWindowOf(children[0])->mdiArea();
                QRect r = area->viewport()->rect();
                if (command == Cascade) {
                    MainForm->WindowCascadeItem->Click();
                    Settle();
                    ExpectInsideAtUsableSize(children);
                    // A stack from the top left, a title bar apart, the active child in front.
                    QMdiSubWindow *front = subWindowOf(active());
                    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), front);
                    EXPECT_EQ(front->geometry().bottomRight(), r.bottomRight());
                    std::set<int> lefts;
                    for (TMDIChild *c : children)
                        lefts.insert(subWindowOf(c)->x());
                    EXPECT_EQ(int(lefts.size()), n);
                    EXPECT_EQ(*lefts.begin(), 0);
                } else if (command == Tile) {
                    MainForm->WindowTileItem->Click();
                    Settle();
                    ExpectInsideAtUsableSize(children);
                    // One above another at the area's full width, without overlap.
                    int heights = 0;
                    for (TMDIChild *c : children) {
                        EXPECT_EQ(subWindowOf(c)->width(), r.width());
                        heights += subWindowOf(c)->height();
                    }
                    EXPECT_EQ(heights, r.height());
                } else {
                    MainForm->setBounds(0, 0, 420, 600); // icons no longer fit in one row
                    Settle();
                    MainForm->WindowMinimizeItem->Click();
                    Settle();
                    for (TMDIChild *c : children)
                        EXPECT_EQ(c->windowState(), wsMinimized) << c->caption();
                    MainForm->WindowArrangeItem->Click();
                    Settle();
                    ExpectInsideAtUsableSize(children);
                    int bottom = area->viewport()->height();
                    EXPECT_EQ(subWindowOf(children[0])->geometry().bottom() + 1, bottom); // along the bottom edge
                }
                MainForm->CloseAll1->Click();
                Settle();
            }
}

// With 8 children the tile is two columns: one child above another leaves none usable.
TEST_F(DocBinder, TileOfManyChildrenInAShortAreaGoesIntoColumns)
{
    MainForm->setBounds(0, 0, 800, 400);
    Settle();
    std::vector<TMDIChild *> children;
    for (int i = 0; i < 8; ++i)
        children.push_back(New(""));
    MainForm->WindowTileItem->Click();
    Settle();
    ExpectInsideAtUsableSize(children);
    std::set<int> lefts;
    for (TMDIChild *c : children)
        lefts.insert(subWindowOf(c)->x());
    EXPECT_GT(lefts.size(), 1u);
}

// The platform's keys of a frame of child windows, pressed where the focus is.
TEST_F(DocBinder, KeysCloseAndCycleChildrenAndSelectTheMenuBar)
{
    TMDIChild *first = New("Text Note");
    New("Sketch");
    TMDIChild *third = New("Text Note");
    ASSERT_EQ(active(), third);
    MainForm->widget()->activateWindow(); // as the window manager does once the dialog is gone
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm->widget()));
    auto press = [](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget *focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : MainForm->widget(), Qt::Key(key), modifiers);
        Settle();
    };
    press(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_EQ(active(), first); // the next child after the last
    press(Qt::Key_F4, Qt::ControlModifier);
    EXPECT_EQ(MainForm->mdiChildCount(), 2);
    EXPECT_NE(active(), first);
    ASSERT_NE(active(), nullptr);

    QStringList entries;
    for (QAction *a : subWindowOf(active())->systemMenu()->actions())
        if (!a->isSeparator())
            entries << a->text().remove('&') + (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString());
    EXPECT_EQ(entries, QStringList({"Restore", "Move", "Size", "Minimize", "Maximize", "Close Ctrl+F4", "Next Ctrl+F6"}));

    press(Qt::Key_F10);
    EXPECT_EQ(MainForm->MainMenu1->menuBar()->activeAction(), MainForm->File1->action());
    QTest::keyClick(MainForm->File1->menu(), Qt::Key_Escape);
}

// Ending in-place editing gives the focus back to the child's container, and a modal box
// opened while editing leaves the child the user was in active.
TEST_F(DocBinder, FocusAndTheActiveChildSurviveInPlaceEditingAndDialogs)
{
    TMDIChild *first = New("Text Note");
    TMDIChild *second = New("Text Note");
    MainForm->widget()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(MainForm->widget()));
    ASSERT_EQ(active(), second);
    TOleContainer *c = second->OleContainer1;

    QTest::mouseDClick(c->widget(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(c->isActive());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(c->isActive());
    EXPECT_EQ(QApplication::focusWidget(), c->widget());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // keys reach the container again
    Settle();
    EXPECT_TRUE(c->isActive());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
    Settle();
    EXPECT_EQ(MainForm->MainMenu1->menuBar()->activeAction(), MainForm->File1->action());
    QTest::keyClick(MainForm->File1->menu(), Qt::Key_Escape);
    Settle();

    QTest::mouseDClick(c->widget(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(c->isActive());
    QTest::keyClicks(QApplication::focusWidget(), "unsaved");
    QTimer::singleShot(50, [] { AboutBox->OKButton->Click(); });
    MainForm->HelpAboutItem->Click();
    Settle();
    // The frame takes the focus back itself, as no window manager may be there to give it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(MainForm->widget()));
    Settle();
    EXPECT_EQ(active(), second);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(second->widget()->isAncestorOf(QApplication::focusWidget()));
    MainForm->FileCloseItem->Click();
    Settle();
    EXPECT_EQ(MainForm->mdiChildCount(), 1);
    EXPECT_EQ(active(), first);
}

TEST_F(DocBinder, SaveAsWritesTheOleLayoutAndOpenReadsItBack)
{
    New("Text Note");
    TypeIntoActive("alpha beta");
    ASSERT_EQ(active()->OleContainer1->object()->plainText(), "alpha beta");

    AnswerFileDialog(path("note.ole"));
    MainForm->SaveBtn->Click(); // no file yet: Save runs Save As
    Settle();
    EXPECT_EQ(active()->caption(), "note.ole");
    // The document keeps the full path for later saves, while its caption shows the file name
    // alone.
    EXPECT_EQ(active()->DocFileName, fromQt(path("note.ole")));

    QFile file(path("note.ole"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 12);
    QRect r = active()->OleContainer1->objectRect();
    // Values are stored low byte first. The casts to quint8 matter because char may be signed: a
    // byte 0xE8 would otherwise widen to a negative number and set all the higher bits.
    auto int16At = [&bytes](int at) { return std::int16_t(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8); };
    EXPECT_EQ(int16At(0), r.left());
    // The bottom edge is stored as top plus height, one more than QRect::bottom() returns: top 10
    // and height 50 give 60, not 59.
    EXPECT_EQ(int16At(6), r.top() + r.height());
    auto length = qint32(quint8(bytes[8]) | quint8(bytes[9]) << 8 | quint8(bytes[10]) << 16 | quint8(bytes[11]) << 24);
    // The header takes 12 bytes: the rectangle in bytes 0 to 7 and the image length in bytes 8 to
    // 11. The image fills the rest of the file.
    EXPECT_EQ(length, bytes.size() - 12);
    TOleStorage storage = TOleStorage::fromImage(bytes.mid(12));
    EXPECT_EQ(storage.streams.at("Text"), "alpha beta");

    // The editor opens with the cursor after the existing text, which is why the result read back
    // below is "alpha beta gamma".
    TypeIntoActive(" gamma");
    MainForm->FileSaveItem->Click(); // has a file now: rewritten without a dialog
    Settle();
    EXPECT_EQ(active()->caption(), "note.ole");

    // Open does not look for a child that already has this file, so a second one with the same
    // caption appears.
    AnswerFileDialog(path("note.ole"));
    MainForm->OpenBtn->Click();
    Settle();
    ASSERT_EQ(MainForm->mdiChildCount(), 2);
    EXPECT_EQ(active()->caption(), "note.ole");
    ASSERT_NE(active()->OleContainer1->object(), nullptr);
    EXPECT_EQ(active()->OleContainer1->object()->plainText(), "alpha beta gamma");

    AnswerFileDialog(""); // Open, Cancel: nothing changes
    MainForm->FileOpenItem->Click();
    Settle();
    EXPECT_EQ(MainForm->mdiChildCount(), 2);
}

// A name is used exactly as chosen in the file dialog, whatever its characters or length:
// Save As, Save, Open and Save again write that one file and no other, and the caption is all
// after the last '/'.
TEST_F(DocBinder, FileNamesAreUsedExactlyAsChosen)
{
    QString deep = "deep";
    while (deep.size() < 300 - 12)
        deep += QString::fromUtf8("/\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc\xc3\xbc");
    const QString names[] = {QString::fromUtf8("\xe2\x82\xacuro.ole"), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac" "2.ole"),
                             "notes 10:30.ole", "a\\b.ole", deep + "/long.ole"};
    const String typed = "5\xe2\x82\xac \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x98\x80";
    int n = 0;
    for (const QString &name : names) {
        const QString file = path(QString("case%1/").arg(++n) + name);
        const QString where = QFileInfo(file).path(), shortName = QFileInfo(file).fileName();
        SCOPED_TRACE(file.toStdString());
        ASSERT_TRUE(QDir().mkpath(where));
        if (name.startsWith("deep")) {
            ASSERT_GE(file.size() - dir.path().size(), 300);
        }
        auto stored = [&] {
            QFile f(file);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            return TOleStorage::fromImage(f.readAll().mid(12)).streams["Text"].toStdString();
        };

        New("Text Note");
        TypeIntoActive(typed);
        ChooseInFileDialog(file);
        MainForm->FileSaveAsItem->Click();
        Settle();
        EXPECT_EQ(active()->caption(), fromQt(shortName));
        EXPECT_EQ(active()->DocFileName, QFile::encodeName(file).toStdString());
        EXPECT_EQ(FilesIn(where), QStringList{shortName});
        EXPECT_EQ(stored(), typed);
        MainForm->CopyItem->Click(); // the desktop's text target carries every character
        EXPECT_EQ(QGuiApplication::clipboard()->text(), toQt(typed));

        TypeIntoActive("1");
        MainForm->FileSaveItem->Click();
        Settle();
        EXPECT_EQ(FilesIn(where), QStringList{shortName});
        EXPECT_EQ(stored(), typed + "1");

        ChooseInFileDialog(file);
        MainForm->FileOpenItem->Click();
        Settle();
        ASSERT_EQ(MainForm->mdiChildCount(), 2);
        EXPECT_EQ(active()->caption(), fromQt(shortName));
        ASSERT_NE(active()->OleContainer1->object(), nullptr);
        EXPECT_EQ(active()->OleContainer1->object()->plainText(), typed + "1");
        TypeIntoActive("2");
        MainForm->FileSaveItem->Click();
        Settle();
        EXPECT_EQ(FilesIn(where), QStringList{shortName});
        EXPECT_EQ(stored(), typed + "12");
        MainForm->CloseAll1->Click();
        Settle();
    }
    EXPECT_EQ(FilesIn(dir.path()).size(), qsizetype(std::size(names))) << "a file beside the chosen ones";
}

// A FIFO is refused at once, before anything is read: Open would otherwise wait for a writer.
TEST_F(DocBinder, OpenRefusesAFifoAtOnce)
{
    const QString fifo = path(".ole");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    auto report = AnswerNextBox("&OK");
    ChooseInFileDialog(fifo);
    MainForm->FileOpenItem->Click();
    Settle();
    EXPECT_EQ(report->text, "Cannot open file " + fromQt(fifo) + ". It is not a regular file.");
    EXPECT_EQ(MainForm->mdiChildCount(), 0);
}

TEST_F(DocBinder, EmptyChildSavesTwelveBytesAndOpensEmpty)
{
    New("");
    AnswerFileDialog(path("empty.ole"));
    MainForm->FileSaveAsItem->Click();
    Settle();
    QFile file(path("empty.ole"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An empty child writes an image length of zero and no image. The rectangle in the first eight
    // bytes is left unchecked.
    EXPECT_EQ(file.readAll().mid(8), QByteArray(4, '\0'));
    EXPECT_EQ(file.size(), 12);

    AnswerFileDialog(""); // Save As, Cancel: name and caption stay
    MainForm->FileSaveAsItem->Click();
    Settle();
    EXPECT_EQ(active()->caption(), "empty.ole");

    AnswerFileDialog(path("empty.ole"));
    MainForm->FileOpenItem->Click();
    Settle();
    EXPECT_EQ(MainForm->mdiChildCount(), 2);
    EXPECT_EQ(active()->caption(), "empty.ole");
    EXPECT_EQ(active()->OleContainer1->object(), nullptr);
}

TEST_F(DocBinder, FilesThatCannotBeReadAreReportedAndLeaveAnEmptyChild)
{
    QString gone = path("gone.ole");
    QFile(gone).open(QIODevice::WriteOnly);
    auto report = AnswerNextBox("&OK");
    AnswerFileDialog(gone, [gone] { QFile::remove(gone); }); // the file vanishes before it is opened
    MainForm->FileOpenItem->Click();
    Settle();
    EXPECT_EQ(report->text, "Cannot open file " + fromQt(gone) + ".");
    EXPECT_EQ(MainForm->mdiChildCount(), 0);

    QByteArray compound = TOleStorage().toImage();
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *message;
    };
    const Case cases[] = {
        {"short.ole", QByteArray(5, '\0'), "The file is not an OLE Stream: it is shorter than its header."},
        {"cut.ole", QByteArray(8, '\0') + QByteArray("\xE8\x03\0\0", 4) + QByteArray(10, 'x'),
         "The file is not an OLE Stream: its object image is cut short."},
        {"huge.ole", QByteArray(8, '\0') + QByteArray("\xFF\xFF\xFF\x7F", 4),
         "The file's object image of 2147483647 bytes is larger than 268435456 bytes, the most this program reads."},
        {"garbage.ole", QByteArray(8, '\0') + QByteArray("\x14\0\0\0", 4) + QByteArray(20, 'g'),
         "Error creating storage."},
    };
    int children = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(path(c.name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        auto box = AnswerNextBox("&OK");
        AnswerFileDialog(path(c.name));
        MainForm->FileOpenItem->Click();
        Settle();
        EXPECT_EQ(box->text, c.message);
        ASSERT_EQ(MainForm->mdiChildCount(), ++children);
        EXPECT_EQ(active()->caption(), c.name);
        EXPECT_EQ(active()->OleContainer1->object(), nullptr);
    }

    // A readable compound file holding no object we know: the error box, no exception.
    QFile f(path("unknown.ole"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8, '\0'));
    qint32 n = qint32(compound.size());
    f.write(reinterpret_cast<const char *>(&n), 4);
    f.write(compound);
    f.close();
    auto box = AnswerNextBox("&OK");
    AnswerFileDialog(path("unknown.ole"));
    MainForm->FileOpenItem->Click();
    Settle();
    EXPECT_EQ(box->title, "Error");
    EXPECT_EQ(box->text, "Error creating Ole object ");
    EXPECT_EQ(active()->caption(), "unknown.ole");
}

TEST_F(DocBinder, SaveToAFileThatCannotBeCreatedKeepsTheNewName)
{
    New("Sketch");
    ASSERT_TRUE(QDir(dir.path()).mkdir("gone"));
    auto box = AnswerNextBox("&OK");
    // The dialog offers only folders that exist; this one goes away before the write.
    AnswerFileDialog(path("gone/x.ole"), [this] { QDir(dir.path()).rmdir("gone"); });
    MainForm->FileSaveAsItem->Click();
    Settle();
    EXPECT_EQ(box->text, "Cannot create file " + fromQt(path("gone/x.ole")) + ".");
    // The child is renamed before the file is created, so the new name stays even though nothing
    // was written.
    EXPECT_EQ(active()->caption(), "x.ole");
    EXPECT_FALSE(QFile::exists(path("gone/x.ole")));
}

// A save that fails part-way, as on a full disk, is reported and leaves the document's old
// file byte for byte, with no temporary file beside it.
TEST_F(DocBinder, SaveOnAFullDiskKeepsTheOldFile)
{
    New("Text Note");
    TypeIntoActive("first version");
    AnswerFileDialog(path("note.ole"));
    MainForm->FileSaveAsItem->Click();
    Settle();
    QFile file(path("note.ole"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray saved = file.readAll();
    file.close();

    TypeIntoActive(", then a much longer second version that no longer fits");
    std::int64_t room = 100;
    SetFileWriteHook([&room](const String &, std::int64_t count) {
        std::int64_t taken = std::min(room, count);
        room -= taken;
        return taken;
    });
    auto box = AnswerNextBox("&OK");
    MainForm->FileSaveItem->Click();
    Settle();
    SetFileWriteHook(nullptr);
    EXPECT_EQ(box->text, "Stream write error.");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"note.ole"});

    MainForm->FileSaveItem->Click(); // room again: the save goes through
    Settle();
    AnswerFileDialog(path("note.ole"));
    MainForm->FileOpenItem->Click();
    Settle();
    EXPECT_EQ(active()->OleContainer1->object()->plainText(),
              "first version, then a much longer second version that no longer fits");
}

TEST_F(DocBinder, ClosingAChildsWindowFreesItAndDisablesTheCommands)
{
    TMDIChild *child = New("Sketch");
    // QPointer turns null when the widget is destroyed, so the test can see that without touching
    // child, which is freed by then.
    QPointer<QWidget> window = child->widget();
    window->parentWidget()->close(); // the close box of the child's own window: the form decides
    Settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(MainForm->mdiChildCount(), 0);
    EXPECT_EQ(childCommands(), none12);
}

TEST_F(DocBinder, ClickingASpeedButtonRunsItsCommandOnce)
{
    int runs = 0;
    // Replaces the Open command with a counter, so no file dialog appears and a click delivered
    // twice would show as 2.
    MainForm->OpenBtn->setOnClick([&runs](TObject *) { ++runs; });
    ClickControl(MainForm->OpenBtn);
    Settle();
    EXPECT_EQ(runs, 1);
}

TEST_F(DocBinder, StatusLineShowsHintsAndObjectStatusTexts)
{
    MainForm->File1->action()->hover();
    EXPECT_EQ(MainForm->StatusLine->caption(), "File related commands");

    New("Text Note");
    QTest::mouseDClick(active()->OleContainer1->widget(), Qt::LeftButton);
    Settle();
    EXPECT_EQ(MainForm->StatusLine->caption(), "Text Note: type the note; Esc ends editing");
    MainForm->File1->action()->hover(); // the same hint again: no change, the status text stays
    EXPECT_EQ(MainForm->StatusLine->caption(), "Text Note: type the note; Esc ends editing");
    MainForm->Edit1->action()->hover();
    // This menu has an empty hint, and showing it clears the status text that the object had left.
    EXPECT_EQ(MainForm->StatusLine->caption(), "");

    MainForm->CloseAll1->Click();
    Settle();
    ASSERT_FALSE(MainForm->SaveBtn->isEnabled());
    QEvent enter(QEvent::Enter);
    // The event is sent straight to the widget, so no real pointer is needed. It shows that a
    // disabled button still gives its hint.
    QApplication::sendEvent(MainForm->SaveBtn->widget(), &enter);
    EXPECT_EQ(MainForm->StatusLine->caption(), "Save");
}

// Moving the mouse onto a greyed entry shows its own hint; onto a separator or an entry of
// the Window list, nothing.
TEST_F(DocBinder, MenuHintsOfGreyedEntriesSeparatorsAndTheWindowList)
{
    // Opens the menu, then moves the mouse onto the entry that entry picks from it.
    auto browse = [](QMenu *menu, std::function<QAction *()> entry) {
        menu->popup(QPoint(0, 0));
        Settle();
        QTest::mouseMove(menu, menu->actionGeometry(entry()).center());
        Settle();
        QString shown = toQt(MainForm->StatusLine->caption());
        menu->hide();
        Settle();
        return shown;
    };
    QMenu *file = MainForm->File1->menu();
    ASSERT_FALSE(MainForm->FileCloseItem->isEnabled());
    EXPECT_EQ(browse(file, [] { return MainForm->FileCloseItem->action(); }), "Close current file");
    EXPECT_EQ(browse(file, [] { return MainForm->FileOpenItem->action(); }), "Open an existing file");
    EXPECT_EQ(browse(file, [] { return MainForm->N1->action(); }), "");

    New("Sketch");
    QMenu *window = MainForm->Window1->menu();
    MainForm->WindowTileItem->action()->hover();
    ASSERT_EQ(MainForm->StatusLine->caption(), "Arrange windows without overlap");
    // The list of children is filled as the menu opens; its entry is the last one.
    EXPECT_EQ(browse(window,
                     [window] {
                         EXPECT_EQ(window->actions().last()->text(), "&1 Untitled 1");
                         return window->actions().last();
                     }),
              "");
}

// About is a fixed dialog frame: no minimise or maximise button, no resizing, and a window
// manager that minimises it anyway gets it back while the frame waits for it.
TEST_F(DocBinder, AboutBoxHasAFixedDialogFrame)
{
    bool minimisedStaysHidden = true;
    QTimer::singleShot(50, [&minimisedStaysHidden] {
        QWidget *w = AboutBox->widget();
        EXPECT_FALSE(w->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_TRUE(w->windowFlags() & Qt::WindowCloseButtonHint);
        EXPECT_EQ(w->minimumSize(), w->maximumSize());
        w->setWindowState(Qt::WindowMinimized);
        QTimer::singleShot(50, [w, &minimisedStaysHidden] {
            minimisedStaysHidden = w->isMinimized();
            AboutBox->OKButton->Click();
        });
    });
    MainForm->HelpAboutItem->Click();
    EXPECT_FALSE(minimisedStaysHidden);
    EXPECT_FALSE(AboutBox->widget()->isVisible());
}

TEST_F(DocBinder, CopyThenPasteSpecialReplacesTheOtherChildsObject)
{
    TMDIChild *source = New("Text Note");
    TypeIntoActive("copied note");
    TMDIChild *target = New("Sketch");

    Clipboard()->setAsText("only text");
    // No dialog answer is armed here: the command has to return before it would open one.
    MainForm->PasteBtn->Click(); // nothing either entry can paste: no dialog, no change
    Settle();
    EXPECT_EQ(target->OleContainer1->object()->kind().name(), "Sketch");

    source->Show();
    Settle();
    ASSERT_EQ(active(), source);
    MainForm->CopyBtn->Click();
    EXPECT_TRUE(Clipboard()->HasFormat(MainForm->EmbeddedObjectFormat));
    // Copying offers the object's plain text beside the object itself, replacing the text set
    // earlier.
    EXPECT_EQ(Clipboard()->asText(), "copied note");

    target->Show();
    Settle();
    ASSERT_EQ(active(), target);
    // Accepts the dialog with the entry it has selected on opening.
    WhenShown("qmkPasteSpecial", [](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
    MainForm->PasteItem->Click();
    Settle();
    EXPECT_EQ(MainForm->mdiChildCount(), 2);
    // Pasting replaces the object but leaves the document's caption alone.
    EXPECT_EQ(target->caption(), "Untitled 2");
    ASSERT_NE(target->OleContainer1->object(), nullptr);
    EXPECT_EQ(target->OleContainer1->object()->plainText(), "copied note");

    // Rejecting makes PasteSpecialDlg return false, so the handler leaves before it reaches the
    // container.
    WhenShown("qmkPasteSpecial", [](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    source->OleContainer1->setPInitInfo(nullptr);
    MainForm->PasteItem->Click(); // cancelled: the object stays
    Settle();
    EXPECT_EQ(target->OleContainer1->object()->plainText(), "copied note");
}

// Places bytes on the clipboard under format alone, as another program does.
void PlaceOnClipboard(std::uint16_t format, const QByteArray &bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, std::size_t(bytes.size()));
    std::memcpy(GlobalLock(block), bytes.constData(), std::size_t(bytes.size()));
    GlobalUnlock(block);
    Clipboard()->Open();
    Clipboard()->Clear();
    Clipboard()->SetAsHandle(format, block);
    Clipboard()->Close();
}

// A pasted object that cannot be created leaves the child's object as it was.
TEST_F(DocBinder, FailedPasteSpecialKeepsTheObject)
{
    TMDIChild *child = New("Text Note");
    TypeIntoActive("keep me");
    PlaceOnClipboard(MainForm->EmbeddedObjectFormat, QByteArray("no compound file at all"));
    WhenShown("qmkPasteSpecial", [](QWidget *w) { static_cast<QDialog *>(w)->accept(); });
    auto box = AnswerNextBox("&OK");
    MainForm->PasteItem->Click();
    Settle();
    EXPECT_EQ(box->text, "Error creating Ole object ");
    ASSERT_NE(child->OleContainer1->object(), nullptr);
    EXPECT_EQ(child->OleContainer1->object()->plainText(), "keep me");
}

// With only a link source on the clipboard, the dialog offers Paste Link alone.
TEST_F(DocBinder, PasteSpecialOffersOnlyWhatCanBePasted)
{
    TMDIChild *child = New("Sketch");
    TOleStorage note;
    note.classId = TOleKind::findByName("Text Note")->classId();
    note.streams["Text"] = "linked note";
    PlaceOnClipboard(MainForm->LinkSourceFormat, note.toImage());
    bool pasteOffered = true;
    int entries = 0;
    WhenShown("qmkPasteSpecial", [&](QWidget *w) {
        pasteOffered = w->findChild<QRadioButton *>("paste")->isEnabled();
        entries = w->findChild<QListWidget *>("formats")->count();
        EXPECT_TRUE(w->findChild<QRadioButton *>("pasteLink")->isChecked());
        static_cast<QDialog *>(w)->accept();
    });
    MainForm->PasteItem->Click();
    Settle();
    EXPECT_FALSE(pasteOffered);
    EXPECT_EQ(entries, 1);
    ASSERT_NE(child->OleContainer1->object(), nullptr);
    EXPECT_EQ(child->OleContainer1->object()->plainText(), "linked note");
}

// A click without a drag leaves a dot; the status line counts the strokes.
TEST_F(DocBinder, SketchClicksDrawDotsAndTheStatusCountsStrokes)
{
    TMDIChild *child = New("Sketch");
    TOleContainer *c = child->OleContainer1;
    QTest::mouseDClick(c->widget(), Qt::LeftButton);
    Settle();
    ASSERT_TRUE(c->isActive());
    auto *editor = c->widget()->findChild<QWidget *>();
    ASSERT_NE(editor, nullptr);
    QPoint at(editor->width() / 3, editor->height() / 2);
    QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(MainForm->StatusLine->caption(), "Sketch: 1 stroke");
    QTest::mousePress(editor, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseMove(editor, QPoint(40, 30));
    QTest::mouseRelease(editor, Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    EXPECT_EQ(MainForm->StatusLine->caption(), "Sketch: 2 strokes");
    QTest::keyClick(editor, Qt::Key_Escape);
    Settle();

    QImage shown = c->widget()->grab().toImage();
    auto inked = [&shown](QPoint p) { return shown.pixelColor(p) != QColor(Qt::white); };
    EXPECT_TRUE(inked(at) || inked(at + QPoint(1, 1)) || inked(at - QPoint(1, 1)));
    EXPECT_TRUE(inked(QPoint(25, 20)) || inked(QPoint(25, 21)) || inked(QPoint(26, 20))); // the drag's line
    EXPECT_FALSE(inked(QPoint(editor->width() * 2 / 3, editor->height() / 2)));
    EXPECT_EQ(c->object()->plainText(), "Sketch of 2 strokes");
}

} // namespace
