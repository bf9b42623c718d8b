// Parses arbitrary bytes as an alias configuration: a list of aliases or a status, never a crash.
#include "aliases.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::vector<engine::AliasInfo> aliases;
    // A refused file is as good an outcome as a parsed one; only a crash counts.
    (void)engine::detail::parseAliases(String(reinterpret_cast<const char *>(data), size), "/tmp/aliases.conf",
                                       &aliases);
    return 0;
}
