/*
 * Gives each calling thread its own numeric object, destroyed when that thread ends.
 */
#include "NumericBinding.h"

#include <memory>

namespace growth {

rt::INumericMethods &Numeric()
{
    thread_local std::unique_ptr<rt::INumericMethods> instance;
    if (!instance)
        instance = std::make_unique<rt::NumericMethods>();
    return *instance;
}

} // namespace growth
