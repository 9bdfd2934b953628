#pragma once
// The second engine: renders a Cartesian volume cut out of the first
// engine's view and lets the user cut it with a mask drawn on its 3D image.
// It shares the first engine's fields and operations and replaces its
// virtual ones. The message entry keeps at most one, created and destroyed
// by ECM_SECOND_ENGINE. Its cut mask, axis-walk renderers and volume
// hand-over arrive with the second-engine rendering; for now it holds its
// own document, gray map and volume filter.

#include <cstdint>

#include "engine/core/VolumeEngine.h"

namespace quadrel {

class SecondVolumeEngine final : public VolumeEngine {
public:
    SecondVolumeEngine() = default;
    // Runs Exit.
    ~SecondVolumeEngine() override;
    SecondVolumeEngine(const SecondVolumeEngine&) = delete;
    SecondVolumeEngine& operator=(const SecondVolumeEngine&) = delete;

    // Always a fresh document, gray map and volume filter; ERR_OK.
    [[nodiscard]] uint32_t Init() override;
    // Deletes the document, view geometry, gray map, volume filter and
    // renderer; ERR_OK.
    [[nodiscard]] uint32_t Exit() override;
};

}  // namespace quadrel
