/*
 * Puts recording doubles in place of the engine's Cartesian renderers, volume filter and
 * orientation renderer, then passes a patterned volume to the engine through Msg3DCall messages.
 * HandOver creates the engine and passes pointers to the header and the three buffers, which the
 * fixture owns. Prepare relies on that engine, so HandOver comes first. Slots and Routines then
 * reduce the logs to names in call order.
 */
#include "tests/engine/core/road/SpyFixture.h"

#include <memory>

#include "engine/core/VolumeEngine.h"

namespace quadrel::test {

void SpyFixture::SetUp()
{
    EngineStateTest::SetUp();
    RendererFactory& factory = RendererFactory::Instance();
    // The factory is one shared instance, so it is reset here and again in TearDown; otherwise
    // registrations would carry over between tests.
    factory.RestoreDefaults();
    for (const int32_t code : {DATA_CODE_GREY, DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        RegisterSpy(RendererKey{GridKind::Cartesian, 0, 0, code}, calls_);
    }
    // These are static members and keep their values from test to test unless cleared.
    SpyRenderer::FailingSlot.clear();
    SpyRenderer::FailingAnswer = ERR_OK;
    // The maker captures this fixture, so TearDown has to replace it before the fixture is
    // destroyed.
    SetOrientationRendererMaker([this] {
        return std::unique_ptr<OrientationRenderer>(std::make_unique<FakeOrientationRenderer>(
            orientationCalls_, OrientationRenderer::Vector{1.0, 2.0, 3.0}));
    });
}

void SpyFixture::TearDown()
{
    EngineStateTest::TearDown();
    SetOrientationRendererMaker({});
    RendererFactory::Instance().RestoreDefaults();
}

void SpyFixture::HandOver(int32_t nx, int32_t ny, int32_t nz, int32_t dataCode,
                          const std::function<void(std::vector<uint8_t>&)>& tweak)
{
    calls_.clear();
    filterCalls_.clear();
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    // The filter is swapped after the create message, because gEngine is used directly here.
    gEngine->ReplaceVolumeFilter(std::make_unique<SpyFilter>(filterCalls_));
    header_ = CartesianHeader(nx, ny, nz, dataCode);
    if (tweak) {
        tweak(header_);
    }
    // Casting the first factor makes the whole product size_t arithmetic, not int32_t.
    const size_t bytes = static_cast<size_t>(nx) * ny * nz;
    uint32_t seed = 5;
    // The buffers get seeds 5, 6 and 7.
    for (std::vector<uint8_t>& buffer : buffers_) {
        buffer.resize(bytes);
        FillPattern(buffer, seed++);
    }
    ASSERT_EQ(Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header_.data()).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, buffers_[0].data()).Result,
              ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA2, 0, 0, 0, buffers_[1].data()).Result,
              ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_SLICES, 0, 0, 0, buffers_[2].data()).Result,
              ERR_OK);
}

uint32_t SpyFixture::Prepare(uint32_t subCode)
{
    // The status is kept before the views are sized, so a failed prepare is still what the caller
    // gets.
    const uint32_t status = Msg3DCall(ECM_PREPARE_RENDER, subCode).Result;
    for (int32_t index = 0; index < 4; ++index) {
        static_cast<void>(SetViewSize(index, 16, 16));
    }
    return status;
}

std::vector<std::string> SpyFixture::Slots() const
{
    std::vector<std::string> slots;
    for (const SpyCall& call : calls_) {
        slots.push_back(call.Slot);
    }
    return slots;
}

std::vector<std::string> SpyFixture::Routines() const
{
    std::vector<std::string> routines;
    for (const FilterCall& call : filterCalls_) {
        routines.push_back(call.Routine);
    }
    return routines;
}

}  // namespace quadrel::test
