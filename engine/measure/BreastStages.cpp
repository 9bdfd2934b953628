/*
 * Defines the stage interface's virtual destructor, its one out-of-line member.
 */
#include "engine/measure/BreastStages.h"

namespace quadrel {

BreastStages::~BreastStages() = default;

}  // namespace quadrel
