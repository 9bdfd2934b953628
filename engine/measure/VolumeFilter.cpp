#include "engine/measure/VolumeFilter.h"

namespace quadrel {

VolumeFilter::~VolumeFilter() = default;

}  // namespace quadrel
