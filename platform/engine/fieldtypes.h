#pragma once
// Field descriptors from SQLite's declared column types.
#include "engine.h"

namespace engine::detail {

FieldDesc describeColumn(const String &name, const String &declaredType, bool required);

} // namespace engine::detail
