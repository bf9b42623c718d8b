#include "application.h"
#include "clipbrd.h"
#include "formstesting.h"
#include "olecontainer.h"
#include "oleobject.h"
#include "oleservice.h"
#include "olestream.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The caller owns the record and hands it to ReleaseOleInitInfo once the container has taken it.
POleInitInfo newOf(const char *kind)
{
    auto *info = new TOleInitInfo;
    info->kind = TOleKind::findByName(kind);
    return info;
}

// Two containers on one shown form, each recording the status texts it reports.
class Containers : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartTestPlatform();
        form = new TForm(nullptr);
        form->setBounds(0, 0, 400, 200);
        for (int i = 0; i < 2; ++i) {
            c[i] = new TOleContainer(form);
            c[i]->setParent(form);
            c[i]->setBounds(200 * i, 0, 190, 190);
            // i is captured by value, since the loop variable is gone when the event fires.
            c[i]->setOnStatusLineEvent([this, i](TObject *sender, const String &msg) {
                EXPECT_EQ(sender, c[i]);
                texts[i].push_back(msg);
            });
        }
        // Keyboard focus needs a visible, active window, and the pending events must run before
        // the tests activate a container.
        form->Show();
        QApplication::setActiveWindow(form->widget());
        QApplication::processEvents();
    }
    // The form owns both containers and frees them with itself, so c must not be deleted
    // separately.
    void TearDown() override { delete form; }

    TForm *form = nullptr;
    TOleContainer *c[2] = {};
    std::vector<String> texts[2];
};

TEST_F(Containers, OnlyTheServedContainerReportsStatusTexts)
{
    for (TOleContainer *container : c) {
        POleInitInfo info = newOf("Text Note");
        container->setPInitInfo(info);
        ReleaseOleInitInfo(info);
    }
    EXPECT_EQ(c[1]->objectRect(), QRect(200, 0, 190, 190)); // the container's bounds when assigned
    c[0]->Activate();
    QApplication::processEvents();
    ASSERT_TRUE(c[0]->isActive());
    ASSERT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[0].back(), "Text Note: type the note; Esc ends editing");

    c[1]->Activate(); // the focus leaves the first: its editing ends, silently now
    QApplication::processEvents();
    EXPECT_FALSE(c[0]->isActive());
    // The last text is still the one from activation, so ending the editing added no different
    // one.
    EXPECT_EQ(texts[0].back(), "Text Note: type the note; Esc ends editing");
    // Keys go to whichever widget has the focus, so this also shows that the second editor took
    // it. Each key reports a count, and the last one is 2.
    QTest::keyClicks(QApplication::focusWidget(), "hi");
    EXPECT_EQ(texts[1].back(), "Text Note: 2 characters");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(c[1]->isActive());
    // The note took over the text at each change, so leaving with Esc loses nothing.
    EXPECT_EQ(c[1]->object()->plainText(), "hi");
}

TEST_F(Containers, LoadingDiscardsTheObjectAndBadImagesFailClearly)
{
    POleInitInfo info = newOf("Sketch");
    c[0]->setPInitInfo(info);
    ReleaseOleInitInfo(info);
    TMemoryStream saved;
    c[0]->SaveToStream(saved);

    TMemoryStream empty;
    c[1]->SaveToStream(empty); // never held an object
    EXPECT_EQ(empty.bytes(), String(12, '\0'));
    saved.setPosition(0);
    c[1]->LoadFromStream(saved);
    ASSERT_NE(c[1]->object(), nullptr);
    EXPECT_EQ(c[1]->object()->kind().name(), "Sketch");
    EXPECT_EQ(c[1]->objectRect(), c[0]->objectRect());

    TOleStreamImage garbage;
    garbage.image = QByteArray(600, 'z');
    TMemoryStream bad;
    WriteOleStream(bad, garbage);
    bad.setPosition(0);
    try {
        c[1]->LoadFromStream(bad);
        ADD_FAILURE() << "loaded garbage";
    } catch (const EBolero &e) {
        EXPECT_EQ(e.message(), "Error creating storage");
    }
    EXPECT_EQ(c[1]->object(), nullptr); // discarded before reading

    // An object that cannot be created leaves the one the container held.
    TOleObject *held = c[0]->object();
    ASSERT_NE(held, nullptr);
    auto box = AnswerNextBox("&OK");
    auto *pasted = new TOleInitInfo;
    pasted->image = QByteArray("not an object");
    c[0]->setPInitInfo(pasted);
    ReleaseOleInitInfo(pasted);
    EXPECT_EQ(box->text, "Error creating Ole object ");
    EXPECT_EQ(c[0]->object(), held);
}

TEST_F(Containers, CopyPlacesTheObjectItsTextAndAPicture)
{
    TOleService *ole = OleService();
    POleInitInfo info = newOf("Sketch");
    c[0]->setPInitInfo(info);
    ReleaseOleInitInfo(info);
    c[0]->CopyToClipboard(true);
    for (std::uint16_t format : {ole->embeddedObjectFormat(), ole->pictureFormat(), CF_TEXT})
        EXPECT_TRUE(Clipboard()->HasFormat(format)) << format;
    EXPECT_EQ(Clipboard()->asText(), "Sketch of 0 strokes");

    // The first copy left its formats on the clipboard, so their absence below shows that this
    // call removed them.
    c[1]->CopyToClipboard(true); // no object: the clipboard is only emptied
    EXPECT_FALSE(Clipboard()->HasFormat(ole->embeddedObjectFormat()));
    EXPECT_FALSE(Clipboard()->HasFormat(CF_TEXT));
}

} // namespace
