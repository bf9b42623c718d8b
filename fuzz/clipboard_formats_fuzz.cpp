// Fuzz target: the session's clipboard format registry file, as another program may leave it.
#include "clipformats.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir dir;
    static const bool runtimeSet = qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    (void)runtimeSet;
    QFile registry(dir.path() + "/quillmark-clipboard-formats");
    if (!registry.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    registry.write(reinterpret_cast<const char *>(data), qint64(size));
    registry.close();
    // Whatever the file holds, a number is 0 or a registered one, and stays the name's.
    std::uint16_t id = RegisterClipboardFormat("CF_FUZZ");
    if (id != 0 && (id < 0xC000 || RegisterClipboardFormat("cf_fuzz") != id))
        std::abort();
    return 0;
}
