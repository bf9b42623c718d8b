// Fuzz target: an ".ole" file as a user may hand it to Open: the layout, the compound file
// image and the object's own streams, read the way the container reads them.
#include "oleobject.h"
#include "olestream.h"

#include <cstdlib>

// libgsf 1.14.50 leaks a directory entry when gsf_infile_msole_new rejects some malformed
// directories; only leaks from within that call are let pass. Our own code holds every libgsf
// object in an owner that unreferences it.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:gsf_infile_msole_new\n";
}

// libgsf and GLib are built without frame pointers, so the quick unwinder stops at g_malloc and
// never sees that call; the full unwinder reaches it.
extern "C" const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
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
