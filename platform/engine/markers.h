#pragma once
// Parameter markers of SQL text: ":NAME" becomes the positional "?N".
#include "sysutils.h"

#include <vector>

namespace engine::detail {

String translateMarkers(const String &sql, std::vector<String> *names);

} // namespace engine::detail
