/*
 * Checks the form reader and component ownership with small probe classes registered the way real
 * components are. The probes append each creation, caption and finish-loading step to a shared
 * journal, so one comparison proves the order of the reader's steps. A test form publishes two
 * fields and two handlers through its bindings, and the reader fills or looks up these by name.
 * Further tests feed faulty forms and match the error texts, and free a watched component
 * directly.
 */
#include "classes.h"

#include <QByteArray>
#include <QJsonValue>
#include <gtest/gtest.h>

namespace {

// Shared by the tests in this file; a test that compares it must clear it first.
std::vector<String> journal;

class TProbe : public TComponent {
public:
    explicit TProbe(TComponent *owner) : TComponent(owner) { journal.push_back("create"); }
    void Loaded() override
    {
        TComponent::Loaded();
        // Records the link as seen at this moment, which shows whether references were resolved
        // before finish-loading ran.
        journal.push_back("loaded " + name() + (link ? " link=" + link->name() : String()));
    }
    void setLink(TComponent *c) { link = c; }
    TComponent *link = nullptr;
    String caption;
    TNotifyEvent onClick;
};

// Registration happens during static initialisation, so the class is known before a test runs.
const TRegisterClass<TProbe> probeClass(
    "TProbe", "",
    {Property<TProbe>("Caption",
                      [](TProbe &p, const QJsonValue &v, TReader &r) {
                          p.caption = r.string(v);
                          // The suffix would appear if a link were already set when the caption is
                          // read; the expected journal has none.
                          journal.push_back("caption " + p.caption + (p.link ? " (linked)" : ""));
                      }),
     Property<TProbe>("Link", [](TProbe &p, const QJsonValue &v,
                                 TReader &r) { r.reference(v, [&p](TComponent *c) { p.setLink(c); }); }),
     Property<TProbe>("OnClick",
                      [](TProbe &p, const QJsonValue &v, TReader &r) { p.onClick = r.method<TNotifyEvent>(v); })});

class TProbeRoot : public TComponent {
public:
    explicit TProbeRoot(TComponent *owner) : TComponent(owner) {}
    void Loaded() override
    {
        TComponent::Loaded();
        journal.push_back("loaded root");
    }
};
const TRegisterClass<TProbeRoot> rootClass("TProbeRoot", "", {});

// Not registered itself; TProbeRoot is its nearest registered ancestor.
class TTestForm : public TProbeRoot {
public:
    TTestForm() : TProbeRoot(nullptr)
    {
        // The bindings keep references to these members, so they must not outlive the form.
        bindings.field("A", A);
        bindings.field("B", B);
        bindings.method("AClick", this, &TTestForm::AClick);
        bindings.method("Other", this, &TTestForm::Other);
    }
    void AClick(TObject *) { ++clicks; }
    // The extra int gives the stored handler a different function type, so asking for it as a
    // TNotifyEvent must fail.
    void Other(TObject *, int) {}
    TProbe *A = nullptr;
    TProbe *B = nullptr;
    int clicks = 0;
    TBindings bindings;
};

// A and B refer to each other, and A names B before B exists, so the links can only be resolved
// once both are created.
const char *goodForm = R"({"name": "Form1", "class": "TTestForm", "components": [
  {"name": "A", "class": "TProbe", "properties": {"Link": "B", "Caption": "first", "OnClick": "AClick"}},
  {"name": "B", "class": "TProbe", "properties": {"Caption": "second", "Link": "A"}}]})";

TEST(FormReader, CreatesInOrderResolvesReferencesAfterwardsThenFinishesLoading)
{
    journal.clear();
    TTestForm form;
    TReader::ReadComponent(form, goodForm, "TTESTFORM", form.bindings);
    // Each component is created and given its properties before the next one starts.
    // Finish-loading then runs for the root first and for A and B in file order, with both links
    // in place.
    const std::vector<String> expected = {"create",      "caption first", "create", "caption second",
                                          "loaded root", "loaded A link=B", "loaded B link=A"};
    EXPECT_EQ(journal, expected);
    ASSERT_NE(form.A, nullptr);
    ASSERT_NE(form.B, nullptr);
    EXPECT_EQ(form.A->owner(), &form);
    EXPECT_EQ(form.A->className(), "TProbe");
    // Calls through the handler bound by name, which must reach this form's AClick.
    form.A->onClick(form.A);
    EXPECT_EQ(form.clicks, 1);
    EXPECT_FALSE(form.B->isLoading());
}

TEST(FormReader, UnknownNamesFailNamingThem)
{
    struct Case {
        const char *text;
        const char *needle;
    };
    // None of these forms contains B, so the cases expecting another message also show that their
    // error is raised before unfilled fields are reported.
    const Case cases[] = {
        {R"({"name":"F","components":[{"name":"A","class":"TNoSuch"}]})", "unknown class 'TNoSuch'"},
        {R"({"name":"F","components":[{"name":"A","class":"TProbe","properties":{"Colour":"x"}}]})",
         "unknown property 'Colour'"},
        {R"({"name":"F","components":[{"name":"C","class":"TProbe"}]})", "no field 'C'"},
        {R"({"name":"F","components":[{"name":"A","class":"TProbe","properties":{"OnClick":"Nope"}}]})",
         "no handler 'Nope'"},
        {R"({"name":"F","components":[{"name":"A","class":"TProbe","properties":{"OnClick":"Other"}}]})",
         "does not take the arguments"},
        {R"({"name":"F","components":[{"name":"A","class":"TProbe","properties":{"Link":"Z"}}]})",
         "unknown component 'Z'"},
        {R"({"name":"F","components":[{"name":"A","class":"TProbe"}]})", "no component for the field 'B'"},
        {R"({"name":"F","components":[{"name":"A","class":"TProbe","properties":{"Caption":3}}]})",
         "A.Caption: a text was expected"},
        {R"({"name":"F", oops})", "Form file TBAD"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh form for each case keeps fields and components from an earlier failed reading
        // out of the next.
        TTestForm form;
        try {
            TReader::ReadComponent(form, c.text, "TBAD", form.bindings);
            // Reached only when the reader accepts a faulty form; without it such a case would
            // pass unnoticed.
            ADD_FAILURE() << "read without failing";
        } catch (const EReadError &e) {
            EXPECT_NE(e.message().find(c.needle), String::npos) << e.message();
        }
    }
}

TEST(Components, OwnerFreesOwnedAndNotifiesReferrers)
{
    struct Watcher : TComponent {
        using TComponent::TComponent;
        void Notification(TComponent *c, TOperation op) override
        {
            // Compares the pointer, since a notification may concern some other component.
            if (op == TOperation::opRemove && c == watched)
                watched = nullptr;
        }
        TComponent *watched = nullptr;
    };
    auto *owner = new TComponent(nullptr);
    auto *watched = new TComponent(owner);
    watched->setName("Watched");
    Watcher watcher(nullptr);
    watcher.watched = watched;
    watcher.FreeNotification(watched);
    // The name was set as "Watched", so the lookup has to ignore case.
    EXPECT_EQ(owner->findComponent("WATCHED"), watched);
    // With a single owned component, index 0 is the last valid one.
    EXPECT_THROW(owner->components(1), EListError);
    // Freeing the component directly must both clear the watcher's pointer and take it off the
    // owner's list; otherwise deleting the owner would free it twice.
    delete watched;
    EXPECT_EQ(watcher.watched, nullptr);
    EXPECT_EQ(owner->componentCount(), 0);
    delete owner;
}

} // namespace
