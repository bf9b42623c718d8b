// Reads arbitrary bytes as a form file into a form with a few registered classes: the reader
// must either build the form or fail with EReadError, never crash.
#include "classes.h"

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

class TFuzzForm : public TComponent {
public:
    TFuzzForm() : TComponent(nullptr)
    {
        // These names are what a form file can match: a component for A, and AClick as a handler
        // for OnClick.
        bindings.field("A", A);
        bindings.method("AClick", this, &TFuzzForm::AClick);
    }
    void AClick(TObject *) {}
    TFuzzItem *A = nullptr;
    TBindings bindings;
};
const TRegisterClass<TFuzzForm> formClass("TFuzzForm", "", {});

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // A new form for each input, so that nothing read from one input affects the next.
    TFuzzForm form;
    try {
        // Only EReadError counts as a proper refusal; any other exception leaves the function and
        // ends the run as a failure.
        TReader::ReadComponent(form, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), "TFUZZ",
                               form.bindings);
    } catch (const EReadError &) {
    }
    return 0;
}
