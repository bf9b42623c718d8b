// Reads arbitrary bytes as a form file into a real form, with the platform's controls and a few
// classes of the target's own: the reader and the controls' property readers must either build
// the form or fail with the platform's exceptions, never crash.
#include "application.h"
#include "forms.h"

#include <QApplication>
#include <QByteArray>
#include <QJsonValue>
#include <cstddef>
#include <cstdint>

namespace {

// Has one property for each kind of value asked of the reader here: string, integer, string list,
// set, reference and event, so one input can reach all these conversions.
class TFuzzItem : public TComponent {
public:
    using TComponent::TComponent;
    String caption;
    int size = 0;
    TComponent *link = nullptr;
    TNotifyEvent onClick;
};

// Registered during static initialization, before the first input arrives. Lines and Style convert
// their value and drop the result, since only the conversion is under test.
const TRegisterClass<TFuzzItem> itemClass(
    "TFuzzItem", "",
    {Property<TFuzzItem>("Caption", [](TFuzzItem &c, const QJsonValue &v, TReader &r) { c.caption = r.string(v); }),
     Property<TFuzzItem>("Size", [](TFuzzItem &c, const QJsonValue &v, TReader &r) { c.size = r.integer(v); }),
     Property<TFuzzItem>("Lines", [](TFuzzItem &, const QJsonValue &v, TReader &r) { r.strings(v); }),
     Property<TFuzzItem>("Style", [](TFuzzItem &, const QJsonValue &v, TReader &r) { r.set(v, {"a", "b"}); }),
     Property<TFuzzItem>("Link",
                         [](TFuzzItem &c, const QJsonValue &v, TReader &r) {
                             // The target arrives through a callback that keeps c by reference, so
                             // the item must still exist when the reader calls it.
                             r.reference(v, [&c](TComponent *t) { c.link = t; });
                         }),
     Property<TFuzzItem>("OnClick", [](TFuzzItem &c, const QJsonValue &v,
                                       TReader &r) { c.onClick = r.method<TNotifyEvent>(v); })});

// A form whose four fields take a component of any class, named A to D, so that a file's
// components can be of every registered class.
class TFuzzForm : public TForm {
public:
    TFuzzForm() : TForm(Application)
    {
        bindings.field("A", fields[0]);
        bindings.field("B", fields[1]);
        bindings.field("C", fields[2]);
        bindings.field("D", fields[3]);
        bindings.method("AClick", this, &TFuzzForm::AClick);
    }
    void AClick(TObject *) {}
    TComponent *fields[4] = {};
    TBindings bindings;
};

// The platform as a program starts it, on the offscreen display.
bool startPlatform()
{
    static int argc = 1;
    static char name[] = "fuzz_form_file";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(argc, argv);
    StartPlatform(name);
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool started = startPlatform();
    (void)started;
    auto *form = new TFuzzForm;
    try {
        TReader::ReadComponent(*form, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), "TFUZZ",
                               form->bindings);
    } catch (const Exception &) {
    }
    delete form;
    return 0;
}
