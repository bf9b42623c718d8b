#pragma once
// The alias configuration: where it is found and how its text is read.
#include "engine.h"

namespace engine::detail {

[[nodiscard]] Status parseAliases(const String &text, const String &fileName, std::vector<AliasInfo> *aliases);
[[nodiscard]] Status loadAliases(std::vector<AliasInfo> *aliases);

} // namespace engine::detail
