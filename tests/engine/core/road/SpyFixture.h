#pragma once
// A fixture with a recording renderer on the Cartesian rows, a recording
// volume filter in the engine and a recording orientation renderer, and a
// Cartesian volume handed over by pointer.

#include <array>
#include <string>
#include <vector>

#include "engine/core/EngineGlobals.h"
#include "engine/core/OrientationRendererMaker.h"
#include "tests/engine/core/road/RoadSpies.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel::test {

class SpyFixture : public EngineStateTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Clears the logs, creates the engine with the spy filter and hands over an nx x ny x nz
    // Cartesian volume of the data code (every buffer filled by `fill`);
    // `tweak` may change the header first.
    void HandOver(int32_t nx, int32_t ny, int32_t nz, int32_t dataCode,
                  const std::function<void(std::vector<uint8_t>&)>& tweak = {});
    // ECM_PREPARE_RENDER with the sub-code, then every view sized 16 x 16.
    uint32_t Prepare(uint32_t subCode);
    [[nodiscard]] std::vector<std::string> Slots() const;
    [[nodiscard]] std::vector<std::string> Routines() const;
    [[nodiscard]] const uint8_t* Buffer(size_t index) const { return buffers_[index].data(); }

    std::vector<SpyCall> calls_;
    std::vector<FilterCall> filterCalls_;
    std::vector<std::string> orientationCalls_;
    std::vector<uint8_t> header_;
    std::array<std::vector<uint8_t>, 3> buffers_;
};

}  // namespace quadrel::test
