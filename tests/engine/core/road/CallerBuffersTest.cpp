// What msg3d.h lets a caller free, freed at the first moment it may, then
// rendered, read back and saved through Msg3DPool: the slice images as soon
// as ECM_SET_SLICE_TABLE returns (the engine keeps copies), the voxels of
// ECM_SET_VOLUME once other voxels replaced them, a load or a clear took the
// document, or the engine was released. Under the sanitizers any read of
// the freed bytes fails the test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/document/LzoCodec.h"
#include "quadrel/msg3d.h"
#include "tests/engine/core/road/RoadTestSupport.h"
#include "tests/engine/files/VolumeFileTestSupport.h"
#include "tests/support/ByteBlocks.h"

namespace quadrel::test {
namespace {

constexpr int32_t kSide = 12;
constexpr size_t kVoxelBytes = static_cast<size_t>(kSide) * kSide * kSide;
constexpr int32_t kViewSide = 24;
constexpr int32_t kSamples = 24;
constexpr int32_t kLines = 10;
constexpr int32_t kFrames = 6;
constexpr size_t kFanBytes = static_cast<size_t>(kSamples) * kLines * kFrames;
constexpr int32_t kSliceRows = 8;
constexpr int32_t kSliceRowBytes = 10;
constexpr size_t kSliceBytes = static_cast<size_t>(kSliceRows) * kSliceRowBytes;

class CallerBuffersTest : public EngineStateTest {
protected:
    // A grey Cartesian volume.
    static std::vector<uint8_t> CubeHeader()
    {
        return CartesianHeader(kSide, kSide, kSide, DATA_CODE_GREY);
    }

    // A grey fan (the volumes whose header carries slices) with two slice
    // images of 8 x 10 bytes.
    static std::vector<uint8_t> FanHeader()
    {
        std::vector<uint8_t> header = AcquisitionHeader(kSamples, kLines, kFrames, DATA_CODE_GREY);
        PutDouble(header, INFO_SLICE_COUNT, 2.0);
        PutDouble(header, INFO_SLICE_ROWS, kSliceRows);
        PutDouble(header, INFO_SLICE_ROW_BYTES, kSliceRowBytes);
        return header;
    }

    static uint32_t SetHeader(const std::vector<uint8_t>& header)
    {
        return Msg3DCall(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0,
                         const_cast<uint8_t*>(header.data()))
            .Result;
    }

    static uint32_t SetVoxels(std::vector<uint8_t>& voxels)
    {
        return Msg3DCall(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, voxels.data()).Result;
    }

    // Prepares, sizes the views and renders plane A; the first code that is
    // not 1, or 1.
    uint32_t PrepareAndRender()
    {
        uint32_t status = Msg3DCall(ECM_PREPARE_RENDER, ECC_PREPARE_RELOAD).Result;
        for (int32_t index = 0; index < 4 && status == ERR_OK; ++index) {
            status = SetViewSize(index, kViewSide, kViewSide);
        }
        if (status == ERR_OK) {
            status = Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result;
        }
        if (status == ERR_OK) {
            status =
                Msg3DCall(ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, 0, nullptr, image_.data()).Result;
        }
        return status;
    }

    uint32_t Save(const std::string& name, int32_t mode)
    {
        std::string path = folder_.File(name);
        return Msg3DCall(ECM_FILE_SAVE, 0, mode, 0, 0, path.data()).Result;
    }

    uint32_t Load(const std::string& name)
    {
        std::string path = folder_.File(name);
        return Msg3DCall(ECM_FILE_LOAD, 0, 0, 0, 0, path.data()).Result;
    }

    // The engine's grey voxels, read through the address it answers.
    static std::vector<uint8_t> EngineVoxels(size_t count = kVoxelBytes)
    {
        const Msg3DReply reply = Msg3DCall(ECM_GET_INFO, ECC_INFO_VOLUME_DATA);
        if (reply.Result != ERR_OK) {
            return {};
        }
        const auto* voxels = static_cast<const uint8_t*>(reply.Ptr);
        return {voxels, voxels + count};
    }

    ScratchFolder folder_;
    std::vector<uint8_t> image_ = std::vector<uint8_t>(576 * 576 * 3);
};

// One plain and one packed image, built, handed over and freed inside the
// block: the save in mode 32 and the reloaded images read only the engine's
// copies.
TEST_F(CallerBuffersTest, SliceImagesMayBeFreedWhenTheTableIsSet)
{
    const std::vector<uint8_t> plain = NoiseBytes(kSliceBytes, 1);
    const std::vector<uint8_t> runs = RunBytes(kSliceBytes, 2);
    std::vector<uint8_t> voxels = NoiseBytes(kFanBytes, 3);
    std::vector<double> lineAngles = Ramp(kLines, 1.2, 0.07);
    std::vector<double> frameAngles = Ramp(kFrames, 1.3, 0.09);
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(SetHeader(FanHeader()), ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST, kLines, 0, 0,
                        lineAngles.data())
                  .Result,
              ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND, kFrames, 0, 0,
                        frameAngles.data())
                  .Result,
              ERR_OK);
    ASSERT_EQ(SetVoxels(voxels), ERR_OK);
    {
        auto first = std::make_unique<std::vector<uint8_t>>(plain);
        auto second = std::make_unique<std::vector<uint8_t>>();
        LzoCodec codec;
        ASSERT_TRUE(codec.Pack(runs, *second));
        ASSERT_LT(second->size(), kSliceBytes);
        std::vector<PackedBlock> entries = {
            {static_cast<double>(kSliceBytes), static_cast<double>(kSliceBytes), first->data()},
            {static_cast<double>(second->size()), static_cast<double>(kSliceBytes),
             second->data()}};
        ASSERT_EQ(Msg3DCall(ECM_SET_SLICE_TABLE, 0, 0, 0, 0, entries.data()).Result, ERR_OK);
    }
    ASSERT_EQ(Save("slices.qdr", SAVE_MODE_SLICES), ERR_OK);

    ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
    ASSERT_EQ(Load("slices.qdr"), ERR_OK);
    for (const auto& [index, expected] : {std::pair{0, plain}, std::pair{1, runs}}) {
        SCOPED_TRACE(index);
        std::vector<uint8_t> image(kSliceBytes);
        EXPECT_EQ(Msg3DCall(ECM_IMPORT_VOLUME, ECC_IMPORT_SLICE, index, 0, 0, nullptr,
                            image.data())
                      .Result,
                  ERR_OK);
        EXPECT_EQ(image, expected);
    }
    EXPECT_EQ(EngineVoxels(kFanBytes), voxels);
}

// The voxels handed over first are freed right after the step that lets
// them go; then the engine prepares, renders, answers its voxel address and
// saves, each with its code.
TEST_F(CallerBuffersTest, VoxelsMayBeFreedOnceTheEngineLetsThemGo)
{
    enum class LetGo { OtherVoxels, Load, Clear, Release };
    struct Case {
        const char* Name;
        LetGo Step;
        uint32_t Render;
        uint32_t VoxelAddress;
        uint32_t Save;
    };
    const Case cases[] = {
        {"other voxels", LetGo::OtherVoxels, ERR_OK, ERR_OK, ERR_OK},
        {"a load", LetGo::Load, ERR_OK, ERR_OK, ERR_OK},
        {"a clear", LetGo::Clear, ERR_BAD_SIZE, ERR_NULL_OBJECT, ERR_BAD_SIZE},
        {"a release and a new engine", LetGo::Release, ERR_BAD_SIZE, ERR_NULL_OBJECT, ERR_BAD_SIZE},
    };
    const std::vector<uint8_t> header = CubeHeader();
    const std::vector<uint8_t> kept(kVoxelBytes, 77);
    WriteQdr(folder_.File("kept.qdr"), header, PlainUserBlock(0.0, 4), kept);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        static_cast<void>(Msg3DCall(ECM_RELEASE_ENGINE, 0));
        ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
        ASSERT_EQ(SetHeader(header), ERR_OK);
        auto first = std::make_unique<std::vector<uint8_t>>(NoiseBytes(kVoxelBytes, 5));
        ASSERT_EQ(SetVoxels(*first), ERR_OK);
        ASSERT_EQ(PrepareAndRender(), ERR_OK);

        std::vector<uint8_t> other = kept;
        switch (c.Step) {
        case LetGo::OtherVoxels:
            ASSERT_EQ(SetVoxels(other), ERR_OK);
            break;
        case LetGo::Load:
            ASSERT_EQ(Load("kept.qdr"), ERR_OK);
            break;
        case LetGo::Clear:
            ASSERT_EQ(Msg3DCall(ECM_FILE_CLEAR, 0).Result, ERR_OK);
            break;
        case LetGo::Release:
            ASSERT_EQ(Msg3DCall(ECM_RELEASE_ENGINE, 0).Result, ERR_OK);
            ASSERT_EQ(Msg3DCall(ECM_CREATE_ENGINE, 0).Result, ERR_OK);
            break;
        }
        first.reset();

        EXPECT_EQ(PrepareAndRender(), c.Render);
        if (c.Render == ERR_OK) {
            // The middle of plane A shows the voxels that stayed: all 77.
            const size_t middle = (kViewSide / 2) * kViewSide + kViewSide / 2;
            EXPECT_EQ(image_[middle], 77);
        }
        EXPECT_EQ(Msg3DCall(ECM_GET_INFO, ECC_INFO_VOLUME_DATA).Result, c.VoxelAddress);
        EXPECT_EQ(Save("saved.qdr", SAVE_MODE_VOLUME), c.Save);
        if (c.Save == ERR_OK) {
            ASSERT_EQ(Load("saved.qdr"), ERR_OK);
            EXPECT_EQ(EngineVoxels(), kept);
        }
    }
}

}  // namespace
}  // namespace quadrel::test
