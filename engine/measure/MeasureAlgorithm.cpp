/*
 * Gives the measurement interface's virtual destructor its single out-of-line definition.
 */
#include "engine/measure/MeasureAlgorithm.h"

namespace quadrel {

MeasureAlgorithm::~MeasureAlgorithm() = default;

}  // namespace quadrel
