/*
 * Defines the virtual destructor through which stages are destroyed by interface pointer.
 */
#include "engine/measure/LogAStages.h"

namespace quadrel {

LogAStages::~LogAStages() = default;

}  // namespace quadrel
