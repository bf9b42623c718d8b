#include "application.h"
#include "dialogs.h"
#include "extctrls.h"
#include "formstesting.h"
#include "stdctrls.h"
#include "waiting.h"
#include "waits.h"

#include <QApplication>
#include <QLineEdit>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

namespace {

class FormsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { StartTestPlatform(); }
};

// Labels and windowed controls are mixed on purpose, since the order of controls() is tested.
// Grid, Top1 and Box are aligned to the bottom, top and left, while Edit1 and the labels are not.
// Label1 has its own font and Label3 a fixed size, each as a counterpart to Label2, which follows
// its parent's font and sizes itself.
const char *layoutForm = R"({"name": "Form1", "class": "TTestForm",
  "properties": {"Left": 10, "Top": 20, "ClientWidth": 400, "ClientHeight": 300, "Caption": "Layout",
                 "Font": {"Name": "System", "Height": -13, "Color": "clWindowText", "Style": []},
                 "AutoScroll": false, "VertScrollBar": {"Visible": false}, "PixelsPerInch": 96, "TextHeight": 16},
  "components": [
    {"name": "Edit1", "class": "TEdit", "properties": {"Left": 8, "Top": 8, "TabOrder": 1, "Text": "one"}},
    {"name": "Grid", "class": "TPanel", "properties": {"Height": 100, "Align": "alBottom", "TabOrder": 0,
      "BevelInner": "bvRaised", "BevelOuter": "bvLowered"}},
    {"name": "Label1", "class": "TLabel", "properties": {"Caption": "First", "ParentFont": false,
      "Font": {"Name": "System", "Height": -13, "Color": "clBlack", "Style": ["fsBold"]}}},
    {"name": "Box", "class": "TGroupBox", "properties": {"Caption": "Box", "Align": "alLeft", "Width": 50},
     "components": [{"name": "Inner", "class": "TButton", "properties": {"Caption": "&Go", "OnClick": "InnerClick"}},
                    {"name": "Label2", "class": "TLabel", "properties": {"Caption": "In"}}]},
    {"name": "Top1", "class": "TPanel", "properties": {"Height": 30, "Align": "alTop"}},
    {"name": "Label3", "class": "TLabel", "properties": {"Caption": "Last", "Alignment": "taCenter", "AutoSize": false}}
  ]})";

class TTestForm : public TForm {
public:
    explicit TTestForm(TComponent *owner, const char *text = layoutForm) : TForm(owner)
    {
        // The bindings must be complete before ReadComponent runs, which fills the fields through
        // them. The fields' nullptr initialisers have already run when this body starts, so they
        // do not overwrite what the reader stores.
        TBindings b;
        b.field("Edit1", Edit1);
        b.field("Grid", Grid);
        b.field("Label1", Label1);
        b.field("Box", Box);
        b.field("Inner", Inner);
        b.field("Label2", Label2);
        b.field("Top1", Top1);
        b.field("Label3", Label3);
        b.method("InnerClick", this, &TTestForm::InnerClick);
        TReader::ReadComponent(*this, text, "TTESTFORM", b);
    }
    void InnerClick(TObject *) { ++clicks; }
    TEdit *Edit1 = nullptr;
    TPanel *Grid = nullptr;
    TLabel *Label1 = nullptr;
    TGroupBox *Box = nullptr;
    TButton *Inner = nullptr;
    TLabel *Label2 = nullptr;
    TPanel *Top1 = nullptr;
    TLabel *Label3 = nullptr;
    int clicks = 0;
};

TEST_F(FormsTest, ControlsListGraphicControlsFirstThenWindowedInCreationOrder)
{
    TTestForm form(Application);
    // Only direct children count: Inner and Label2 belong to Box.
    ASSERT_EQ(form.controlCount(), 6);
    std::vector<String> names;
    for (int i = 0; i < form.controlCount(); ++i)
        names.push_back(form.controls(i)->name());
    // TLabel is not a windowed control, so both labels come before the rest; within each group the
    // order of the form file holds.
    EXPECT_EQ(names, (std::vector<String>{"Label1", "Label3", "Edit1", "Grid", "Box", "Top1"}));
    EXPECT_EQ(form.Box->controlCount(), 2);
    EXPECT_EQ(form.Box->controls(0), form.Label2);
    EXPECT_EQ(form.Inner->parent(), form.Box);
    // Valid indexes are 0 to 5.
    EXPECT_THROW(form.controls(6), EListError);
    // Components are owned by the form whatever their parent.
    EXPECT_EQ(form.Inner->owner(), &form);
}

TEST_F(FormsTest, AlignedControlsFollowTheClientAreaOnResize)
{
    TTestForm form(Application);
    EXPECT_EQ(form.clientWidth(), 400);
    EXPECT_EQ(form.clientHeight(), 300);
    auto bounds = [](TControl *c) { return std::vector<int>{c->left(), c->top(), c->width(), c->height()}; };
    // Grid keeps its height of 100 at the bottom of a client area 300 high, so its top is 200.
    EXPECT_EQ(bounds(form.Grid), (std::vector<int>{0, 200, 400, 100}));
    EXPECT_EQ(bounds(form.Top1), (std::vector<int>{0, 0, 400, 30}));
    // Box fills what the other two leave: from 30, below Top1, down to 200, where Grid begins,
    // which makes 170.
    EXPECT_EQ(bounds(form.Box), (std::vector<int>{0, 30, 50, 170}));
    EXPECT_EQ(form.Grid->widget()->geometry(), QRect(0, 200, 400, 100));

    form.Show();
    form.widget()->resize(500, 400);
    // Lets Qt deliver pending events before the bounds are read.
    QApplication::processEvents();
    // With a height of 400, Grid moves to 400 - 100 = 300 and Box grows to 300 - 30 = 270.
    EXPECT_EQ(bounds(form.Grid), (std::vector<int>{0, 300, 500, 100}));
    EXPECT_EQ(bounds(form.Box), (std::vector<int>{0, 30, 50, 270}));
    // Unaligned controls keep their place.
    EXPECT_EQ(bounds(form.Edit1), (std::vector<int>{8, 8, 121, 24}));
    form.Hide();
}

TEST_F(FormsTest, EditTextIsAShortStringAndEqualTextsChangeNothing)
{
    TTestForm form(Application);
    TEdit *edit = form.Edit1;
    int changes = 0;
    edit->setOnChange([&](TObject *) { ++changes; });
    edit->setText(String(300, 'x'));
    EXPECT_EQ(edit->lineEdit()->text().size(), 300);
    EXPECT_EQ(edit->text(), String(255, 'x'));
    EXPECT_EQ(changes, 1);
    edit->setText(String(300, 'x'));
    EXPECT_EQ(changes, 1) << "writing an equal text changed the edit";
    edit->setText(String("ab\0cd", 5));
    EXPECT_EQ(edit->text(), "ab");
    edit->setText("caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80");
    EXPECT_EQ(edit->lineEdit()->text(), QString::fromUtf8("caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80"));
    EXPECT_EQ(edit->text(), "caf\xc3\xa9 \xe6\x97\xa5\xf0\x9f\x98\x80");
    edit->setText("caf\xe9 \x80"); // not UTF-8: shown as Windows-1252
    EXPECT_EQ(edit->lineEdit()->text(), QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"));

    edit->setText("");
    edit->setMaxLength(2);
    form.Show();
    edit->SetFocus();
    TypeText(edit, "xyz");
    EXPECT_EQ(edit->text(), "xy");
    // The limit holds for typing only: a text the program writes stays whole, and it may
    // shrink but not grow under the keys.
    edit->setText("Texas");
    EXPECT_EQ(edit->text(), "Texas");
    edit->lineEdit()->end(false);
    TypeText(edit, "q");
    EXPECT_EQ(edit->text(), "Texas");
    PressKey(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), "Texa");
    form.Hide();
}

TEST_F(FormsTest, FontsAndCaptions)
{
    TTestForm form(Application);
    // The style is a set of bits, with fsBold giving the position of its bit.
    EXPECT_TRUE(form.Label1->font()->style() & (1u << fsBold));
    EXPECT_FALSE(form.Label1->parentFont());
    EXPECT_TRUE(form.Label1->widget()->font().bold());
    // A negative font height is the size in pixels without its sign, so -13 becomes 13.
    EXPECT_EQ(form.Label1->widget()->font().pixelSize(), 13);
    EXPECT_EQ(form.Label2->widget()->font().pixelSize(), 13);
    form.font()->setHeight(-16);
    EXPECT_EQ(form.Label2->widget()->font().pixelSize(), 16) << "a parent-font label did not follow its form";
    // Label1 has ParentFont false, so the form's new height does not reach it.
    EXPECT_EQ(form.Label1->widget()->font().pixelSize(), 13);
    EXPECT_EQ(form.caption(), "Layout");
    EXPECT_EQ(form.Inner->caption(), "&Go");
    // An auto-sized label takes its text's size; a fixed one keeps its own.
    EXPECT_GT(form.Label1->width(), 0);
    // 65 is the width given by TLabel's constructor, which neither the form file nor the caption
    // changed.
    EXPECT_EQ(form.Label3->width(), 65);
}

TEST_F(FormsTest, ClicksReachTheHandlerAndExceptionsReachTheReport)
{
    TTestForm form(Application);
    form.Show();
    // Sends a real mouse click to the widget, so the way from Qt's event to the bound method is
    // tested too.
    ClickControl(form.Inner);
    EXPECT_EQ(form.clicks, 1);
    form.Inner->setEnabled(false);
    ClickControl(form.Inner);
    EXPECT_EQ(form.clicks, 1) << "a disabled button took a click";

    // Enter that the edit does not take goes to the Default button.
    form.Inner->setEnabled(true);
    form.Inner->setDefault(true);
    form.Edit1->SetFocus();
    PressKey(form.Edit1, Qt::Key_Return);
    EXPECT_EQ(form.clicks, 2);

    form.Edit1->setOnClick([](TObject *) { throw EConvertError("'x' is not a valid integer value"); });
    // Armed before the click, because the click does not return until the box with the report is
    // closed.
    auto seen = AnswerNextBox("&OK");
    ClickControl(form.Edit1);
    EXPECT_TRUE(seen->shown);
    // The title is the name that StartTestPlatform passed to StartPlatform.
    EXPECT_EQ(seen->title, "formstest");
    EXPECT_EQ(seen->text, "'x' is not a valid integer value.");
    // The full stop is added even after one.
    form.Edit1->setOnClick([](TObject *) { throw EListError("List index out of bounds."); });
    seen = AnswerNextBox("&OK");
    // Called directly and not through a mouse event, yet the exception must still end in the
    // report and not reach the test.
    form.Edit1->Click();
    EXPECT_EQ(seen->text, "List index out of bounds..");
    form.Hide();
}

TEST_F(FormsTest, ScreenCursorCoversEveryWindowAndRestores)
{
    // An override cursor left from elsewhere would make the checks below meaningless.
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    Screen->setCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->setCursor(crHourGlass); // the same value again must not stack a second cursor
    Screen->setCursor(crDefault);
    // Qt stacks override cursors, so a second one pushed by the repeated value would still be in
    // place here.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Screen->cursor(), crDefault);
}

// A plain form that counts its activations.
class TCountingForm : public TForm {
public:
    explicit TCountingForm(TComponent *owner) : TForm(owner)
    {
        setOnActivate([this](TObject *) { ++activations; });
    }
    int activations = 0;
};

// Activation arrives through Qt's events, so they are processed before a test looks at the counts.
void activate(TForm &form)
{
    form.Show();
    QApplication::processEvents();
}

TEST_F(FormsTest, OnActivateFiresWhenTheFormBecomesTheProgramsFocusedForm)
{
    // All three forms exist from the start, so the counts show that activation comes from focus
    // and not from creation.
    TCountingForm main(Application), other(Application), dialog(Application);
    int changes = 0;
    Screen->setOnActiveFormChange([&](TObject *) { ++changes; });
    activate(main);
    EXPECT_EQ(main.activations, 1);
    EXPECT_EQ(Screen->activeForm(), &main);

    // Coming back from another program, or after a message box, is no new activation.
    QEvent again(QEvent::WindowActivate);
    QApplication::sendEvent(main.widget(), &again);
    auto seen = AnswerNextBox("&OK");
    MessageDlg("Note", mtInformation, {mbOK}, 0);
    QApplication::processEvents();
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(main.activations, 1);

    // A modal form activates itself; closing it returns to the main form without activating it.
    dialog.setOnActivate([&](TObject *) {
        ++dialog.activations;
        EXPECT_EQ(Screen->activeForm(), &dialog);
        // Closing from within its own activation is what ends ShowModal below; otherwise the test
        // would wait there forever. As no modal result was set, ShowModal returns mrCancel.
        dialog.Close();
    });
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    QApplication::processEvents();
    EXPECT_EQ(dialog.activations, 1);
    activate(main);
    // The dialog was modal, so coming back from it does not count and the total stays at 1.
    EXPECT_EQ(main.activations, 1);

    // Another non-modal form had the focus: the main form activates again on its return.
    activate(other);
    EXPECT_EQ(other.activations, 1);
    activate(main);
    EXPECT_EQ(main.activations, 2);
    // Main, dialog, other and main again make four changes; more are accepted.
    EXPECT_GE(changes, 4);
    // The handler refers to a local of this test while Screen lives on, so it has to be removed
    // before the function ends.
    Screen->setOnActiveFormChange(nullptr);
    main.Hide();
    other.Hide();
}

// A form whose constructor always throws, because its text names a component class that is not
// registered.
class TFailingForm : public TForm {
public:
    explicit TFailingForm(TComponent *owner) : TForm(owner)
    {
        TBindings b;
        TReader::ReadComponent(*this, R"({"name": "F", "components": [{"name": "X", "class": "TNoSuch"}]})",
                               "TFAILINGFORM", b);
    }
};

TEST_F(FormsTest, CreateFormThatRaisesLeavesTheVariableNullAndFreesTheForm)
{
    int forms = Screen->formCount();
    // A non-null value that is never dereferenced, so the null found afterwards must have been
    // written by CreateForm.
    TFailingForm *failing = reinterpret_cast<TFailingForm *>(1);
    EXPECT_THROW(Application->CreateForm(failing), EReadError);
    EXPECT_EQ(failing, nullptr);
    // The half-built form must not stay in Screen's list after its constructor threw.
    EXPECT_EQ(Screen->formCount(), forms);
}

TEST_F(FormsTest, CloseHidesAFormAndOnCloseDecides)
{
    TCountingForm form(Application);
    TCloseAction chosen = caNone;
    // The handler reads chosen by reference, so one handler first refuses the close and later
    // allows it. The action arrives as caHide, which is what happens when a handler leaves it
    // alone.
    form.setOnClose([&](TObject *, TCloseAction &action) {
        EXPECT_EQ(action, caHide);
        action = chosen;
    });
    form.Show();
    form.widget()->close(); // the window's close box
    EXPECT_TRUE(form.widget()->isVisible()) << "caNone still closed the window";
    chosen = caHide;
    // The same decision must be asked for when the program closes the form as when the user closes
    // the window.
    form.Close();
    EXPECT_FALSE(form.widget()->isVisible());
    EXPECT_FALSE(form.isVisible());
}

// A widget that counts its paints.
class PaintCounter : public QWidget {
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

// What the application does while a call waits for another program's lock: the windows paint,
// and no command runs until the wait is over: no timer, no posted command, no window's close.
TEST_F(FormsTest, WhileWaitingWindowsPaintAndCommandsWaitUntilTheWaitIsOver)
{
    PaintCounter painted;
    painted.resize(100, 50);
    painted.show();
    QApplication::processEvents();
    TCountingForm form(Application);
    form.Show();
    QApplication::processEvents();

    painted.paints = 0;
    painted.update();
    bool posted = false, timed = false;
    PostCommand([&] { posted = true; });
    QTimer::singleShot(1, [&] { timed = true; });
    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // the timer is due
    QCoreApplication::postEvent(form.widget(), new QCloseEvent); // the window manager's close box
    painted.update();
    WhileWaiting();
    EXPECT_GT(painted.paints, 0);
    EXPECT_FALSE(posted);
    EXPECT_FALSE(timed);
    EXPECT_TRUE(form.widget()->isVisible());
    WhileWaiting(); // also on the next step of the wait
    EXPECT_FALSE(posted);
    EXPECT_TRUE(form.widget()->isVisible());

    QApplication::processEvents(); // the wait is over
    QApplication::processEvents();
    EXPECT_TRUE(posted);
    EXPECT_TRUE(timed);
    EXPECT_FALSE(form.widget()->isVisible());
}

} // namespace
