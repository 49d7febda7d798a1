#pragma once
// The library's NumericMethods instance: created on first use by each thread and kept for the life of
// the library.

#include "NumericMethods.h"

namespace growth {

rt::INumericMethods &Numeric();

} // namespace growth
