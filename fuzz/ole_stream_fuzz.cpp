// Fuzz target: an ".ole" file as a user may hand it to Open: the layout, the compound file
// image and the object's own streams, read the way the container reads them.
#include "oleobject.h"
#include "olestream.h"

#include <cstdlib>

// libgsf 1.14.50 leaks a directory entry when it rejects some malformed directories; its
// allocations come through glib, whose frames are all the leak checker sees of them. Our own
// code holds every libgsf object in an owner that unreferences it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libglib-2.0.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TMemoryStream stream(String(reinterpret_cast<const char *>(data), size));
    try {
        TOleStreamImage content = ReadOleStream(stream);
        if (content.image.size() > std::int64_t(size))
            std::abort(); // an image is never larger than the file it came from
        if (content.image.isEmpty())
            return 0;
        std::unique_ptr<TOleObject> object = TOleKind::createFrom(TOleStorage::fromImage(content.image));
        // What was read must store itself again and read back the same.
        TOleStorage again = TOleStorage::fromImage(object->storage().toImage());
        if (TOleKind::createFrom(again)->plainText() != object->plainText())
            std::abort();
    } catch (const EReadError &) {
    } catch (const EBolero &) {
    }
    return 0;
}
