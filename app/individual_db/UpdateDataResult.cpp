#include "UpdateDataResult.h"

namespace tarv {

void UpdateDataResult(GrowState &)
{
    // Nothing yet: the feed allocation, the economics update, the intake log and the results binding
    // come with the results step.
}

} // namespace tarv
