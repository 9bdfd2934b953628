// libsweepcast.so with the real engine and the real speckle filter, on a
// phantom written through the engine: slices, tiles and the OH picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "denoll/denoll.h"
#include "sweepcast/msg2d.h"
#include "tests/virtualscan/integration/EngineSession.h"
#include "tests/virtualscan/integration/PhantomVolume.h"

namespace sweepcast::test {
namespace {

constexpr int kImageSide = kLargestImageSide;

double GetDouble(const std::vector<uint8_t>& block, size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

// The phantom's reference size is its largest extent / 256 in micrometres
// (64 voxels of 0.5 mm: 125), so a slice is 0.125 mm, a quarter voxel, along
// plane A's normal z; its value 20 + x + y + z rises by a quarter per slice.
constexpr double kVoxelsPerSlice = 0.25;

// The pixels of a side x side image in its middle half each way: inside the
// volume, below the marker rows.
std::vector<uint8_t> MiddleWindow(const std::vector<uint8_t>& image, size_t side)
{
    std::vector<uint8_t> window;
    for (size_t row = side / 4; row < 3 * side / 4; ++row) {
        for (size_t column = side / 4; column < 3 * side / 4; ++column) {
            window.push_back(image[row * side + column]);
        }
    }
    return window;
}

double Mean(const std::vector<uint8_t>& values)
{
    double sum = 0.0;
    for (const uint8_t value : values) {
        sum += value;
    }
    return sum / static_cast<double>(values.size());
}

class SweepcastEngineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        PhantomPath() = PhantomFilePath("sweepcast-phantom", ".qdr");
        ASSERT_EQ(PhantomVolume::Write(PhantomPath()), 1u);
    }

    static void TearDownTestSuite() { std::remove(PhantomPath().c_str()); }

    static std::string& PhantomPath()
    {
        static std::string path;
        return path;
    }

    void TearDown() override { Send(ICM_RELEASE_VIRTUALSCAN); }
};

TEST_F(SweepcastEngineTest, LoadsThePhantomAndReadsItsInformationBlocks)
{
    Load(PhantomPath());
    std::vector<uint8_t> scan(SCAN_INFO_BLOCK_BYTES, 0);
    ASSERT_EQ(Send(ICM_GET_INFO, ICC_SCAN_INFO, 0, 0, nullptr, scan.data()).Result, 1);
    EXPECT_EQ(GetDouble(scan, INFO_DATA_CODE), 50.0);
    EXPECT_EQ(GetDouble(scan, INFO_GRID_FLAG), 0.0);
    EXPECT_EQ(GetDouble(scan, INFO_EXTENT_X), PhantomVolume::kSide);
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES, 0);
    EXPECT_EQ(Send(ICM_GET_INFO, ICC_USER_INFO, 0, 0, nullptr, user.data()).Result, 1);
    EXPECT_EQ(GetDouble(user, USER_VALUE_HIGH), 255.0);
    EXPECT_EQ(Send(ICM_GET_INFO, ICC_USER2_INFO, 0, 0, nullptr, user.data()).Result, 1);

    int word = 0;
    const Reply pointer = Send(ICM_GET_INFO, ICC_VOLUME_POINTER, 0, 0, nullptr, &word);
    ASSERT_EQ(pointer.Result, 1);
    ASSERT_NE(pointer.Words.Ptr, &word);
    ASSERT_NE(pointer.Words.Ptr, nullptr);
    const auto* voxels = static_cast<const uint8_t*>(pointer.Words.Ptr);
    EXPECT_EQ(voxels[0], PhantomVolume::Voxel(0, 0, 0));
    const size_t side = PhantomVolume::kSide;
    EXPECT_EQ(voxels[(7 * side + 9) * side + 5], PhantomVolume::Voxel(5, 9, 7));
}

// Sweepcast keeps no copy of the engine's voxel address: after the volume is
// loaded again (a new document; the old one and its voxels are freed) the
// address it answers is the new document's, and it reads the volume.
TEST_F(SweepcastEngineTest, VolumePointerAfterAReloadIsTheNewDocuments)
{
    Load(PhantomPath());
    int word = 0;
    const Reply first = Send(ICM_GET_INFO, ICC_VOLUME_POINTER, 0, 0, nullptr, &word);
    ASSERT_EQ(first.Result, 1);
    ASSERT_EQ(Send(ICM_FILE_LOAD, 0, 0, 0, const_cast<char*>(PhantomPath().c_str())).Result, 1);
    const Reply second = Send(ICM_GET_INFO, ICC_VOLUME_POINTER, 0, 0, nullptr, &word);
    ASSERT_EQ(second.Result, 1);
    EXPECT_NE(second.Words.Ptr, first.Words.Ptr);
    const auto* voxels = static_cast<const uint8_t*>(second.Words.Ptr);
    const size_t side = PhantomVolume::kSide;
    EXPECT_EQ(voxels[(7 * side + 9) * side + 5], PhantomVolume::Voxel(5, 9, 7));
}

// ICM_FILE_SAVE saves in the mode that keeps everything: the file loads
// back, through Sweepcast, as the same volume with the same header.
TEST_F(SweepcastEngineTest, SavedVolumeLoadsBackTheSame)
{
    Load(PhantomPath());
    constexpr size_t count = static_cast<size_t>(PhantomVolume::kSide) * PhantomVolume::kSide *
                             PhantomVolume::kSide;
    const auto volume = [] {
        int word = 0;
        const Reply pointer = Send(ICM_GET_INFO, ICC_VOLUME_POINTER, 0, 0, nullptr, &word);
        EXPECT_EQ(pointer.Result, 1);
        const auto* voxels = static_cast<const uint8_t*>(pointer.Words.Ptr);
        return pointer.Result == 1 ? std::vector<uint8_t>(voxels, voxels + count)
                                   : std::vector<uint8_t>{};
    };
    const auto header = [] {
        std::vector<uint8_t> scan(SCAN_INFO_BLOCK_BYTES, 0);
        EXPECT_EQ(Send(ICM_GET_INFO, ICC_SCAN_INFO, 0, 0, nullptr, scan.data()).Result, 1);
        return scan;
    };
    const std::vector<uint8_t> voxels = volume();
    ASSERT_EQ(voxels, PhantomVolume::Voxels(PhantomVolume::kSide));

    std::string saved = PhantomFilePath("sweepcast-saved", ".qdr");
    ASSERT_EQ(Send(ICM_FILE_SAVE, 0, 0, 0, saved.data()).Result, 1);
    const std::vector<uint8_t> savedHeader = header();
    EXPECT_EQ(GetDouble(savedHeader, INFO_SAVE_MODE), SAVE_MODE_ALL);
    ASSERT_EQ(Send(ICM_FILE_LOAD, 0, 0, 0, saved.data()).Result, 1);
    std::remove(saved.c_str());
    EXPECT_EQ(volume(), voxels);
    EXPECT_EQ(header(), savedHeader);
}

// Voxels handed over by pointer are the caller's to free once other voxels
// replaced them (msg2d.h): the next preparation and slice read only the new
// ones, a uniform volume of 90.
TEST_F(SweepcastEngineTest, ReplacedVoxelsMayBeFreed)
{
    Load(PhantomPath());
    const size_t count = static_cast<size_t>(PhantomVolume::kSide) * PhantomVolume::kSide *
                         PhantomVolume::kSide;
    auto first = std::make_unique<std::vector<uint8_t>>(count, 40);
    std::vector<uint8_t> second(count, 90);
    ASSERT_EQ(Send(ICM_SET_VOLUME, ICC_VOLUME_DATA, 0, 0, first->data()).Result, 1);
    ASSERT_EQ(Send(ICM_SET_VOLUME, ICC_VOLUME_DATA, 0, 0, second.data()).Result, 1);
    first.reset();
    PrepareView(128, 128);
    if (HasFatalFailure()) {
        return;
    }
    for (const uint8_t pixel : MiddleWindow(Slice(0, 128, 128), 128)) {
        ASSERT_NEAR(pixel, 90, 1);
    }
}

TEST_F(SweepcastEngineTest, BlocksWrittenThroughSweepcastReadBack)
{
    Load(PhantomPath());
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES, 0);
    for (size_t i = 0; i < user.size(); ++i) {
        user[i] = static_cast<uint8_t>(i * 13);
    }
    ASSERT_EQ(Send(ICM_SET_USER2_INFO, 0, 0, 0, user.data()).Result, 1);
    std::vector<uint8_t> back(USER_INFO_BLOCK_BYTES, 0);
    ASSERT_EQ(Send(ICM_GET_INFO, ICC_USER2_INFO, 0, 0, nullptr, back.data()).Result, 1);
    EXPECT_EQ(back, user);
    EXPECT_EQ(Send(ICM_SET_SCAN_INFO).Result, 1108) << "the engine refuses a null block";
}

TEST_F(SweepcastEngineTest, MissingFilePassesTheEngines1102)
{
    ASSERT_EQ(Send(ICM_CREATE_VIRTUALSCAN).Result, 1);
    std::string name = std::string(SWEEPCAST_TEST_FOLDER) + "/no-such-volume.qdr";
    EXPECT_EQ(Send(ICM_FILE_LOAD, 0, 0, 0, name.data()).Result, 1102);
}

TEST_F(SweepcastEngineTest, APostProcessedSliceLandsInTheCallersBuffer)
{
    Load(PhantomPath());
    PrepareView(256, 256);
    if (HasFatalFailure()) {
        return;
    }
    const std::vector<uint8_t> plain = Slice(0, 256, 256);
    EXPECT_GT(*std::max_element(plain.begin(), plain.end()), 0) << "blank image";
    // The marker at the top of the volume lies on the upper image lines
    // (rows are stored bottom-up): the brightest line is at or above H / 2.
    const auto brightestLine = [](const std::vector<uint8_t>& image) {
        size_t brightest = 0;
        int64_t brightestSum = -1;
        for (size_t line = 0; line < 256; ++line) {
            int64_t sum = 0;
            for (size_t x = 0; x < 256; ++x) {
                sum += image[line * 256 + x];
            }
            if (sum > brightestSum) {
                brightestSum = sum;
                brightest = line;
            }
        }
        return brightest;
    };
    EXPECT_GE(brightestLine(plain), 128u);
    // Slice 40 lies 10 voxels deeper along z: every pixel of the middle
    // window is 10 brighter than on slice 0, and the marker stays on its
    // lines (a section sliding along y would carry it 40 lines down).
    const std::vector<uint8_t> deeperSlice = Slice(40, 256, 256);
    EXPECT_EQ(brightestLine(deeperSlice), brightestLine(plain));
    const std::vector<uint8_t> middle = MiddleWindow(plain, 256);
    const std::vector<uint8_t> deeper = MiddleWindow(deeperSlice, 256);
    for (size_t i = 0; i < middle.size(); ++i) {
        ASSERT_NEAR(deeper[i] - middle[i], 40 * kVoxelsPerSlice, 1.0) << "pixel " << i;
    }

    // With speckle on for this slice the buffer is Denoll's output on the
    // unfiltered image.
    ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_SPECKREST, 1, 0).Result, 1);
    const std::vector<uint8_t> filtered = Slice(0, 256, 256);
    std::vector<uint8_t> expected(plain.size(), 0);
    const int32_t dims[3] = {256, 256, 1};
    const auto f = [](float value) { return std::bit_cast<uint32_t>(value); };
    const uint32_t params[15] = {500,  f(0.9f), f(0.7f), f(0.2f), f(0.2f), 1000, f(0.9f), f(0.7f),
                                 f(0.2f), f(0.2f), 2000, f(0.9f), f(0.5f), 0, 0};
    ASSERT_EQ(B_Image_Filter(plain.data(), expected.data(), dims, params), 1);
    EXPECT_EQ(filtered, expected);

    // Sharpen and auto contrast change the image.
    ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_SPECKREST, 0, 0).Result, 1);
    ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_SHARPEN, 1, 512).Result, 1);
    ASSERT_EQ(Send(ICM_SET_POST_PROCESSING, MI_POST_AUTOCONTRAST, 1).Result, 1);
    EXPECT_NE(Slice(0, 256, 256), plain);
}

TEST_F(SweepcastEngineTest, APageOfTilesGoesThroughTheVolumeTileByTile)
{
    Load(PhantomPath());
    PrepareView(128, 128);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(Send(ICM_SET_LAYOUT_SIZE, 0, 24).Result, 1);
    const double middleMean = Mean(MiddleWindow(Slice(0, 128, 128), 128));
    for (int32_t tile = -12; tile < 12; ++tile) {
        const std::vector<uint8_t> image = Slice(tile, 128, 128);
        EXPECT_GT(*std::max_element(image.begin(), image.end()), 0) << "tile " << tile;
        // Tile t shows the volume t quarter voxels from the middle slice.
        EXPECT_NEAR(Mean(MiddleWindow(image, 128)) - middleMean, tile * kVoxelsPerSlice, 0.6)
            << "tile " << tile;
    }
}

// The 24-tile page of 128 x 128 tiles, as the program pages it, straight (the
// line path of axis-aligned planes) and turned (the general walk), is the same
// byte for byte whatever thread count the engine was made with: 1, 2, 3 and all
// (QUADREL_THREADS unset), each a fresh engine.
TEST_F(SweepcastEngineTest, APageOfTilesIsTheSameOnAnyThreadCount)
{
    const char* const kVariable = "QUADREL_THREADS";
    const char* const before = std::getenv(kVariable);
    const std::string kept = before != nullptr ? before : "";
    struct Turn {
        int32_t axis;
        int32_t degrees;
    };
    const std::vector<Turn> views[] = {{}, {{ICC_AXIS_Y, 35}, {ICC_AXIS_X, 20}}};
    std::vector<uint8_t> oneThread;
    for (const char* setting : {"1", "2", "3", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(setting != nullptr ? setting : "unset");
        if (setting != nullptr) {
            ASSERT_EQ(setenv(kVariable, setting, 1), 0);
        } else {
            ASSERT_EQ(unsetenv(kVariable), 0);
        }
        Load(PhantomPath());
        PrepareView(128, 128);
        if (HasFatalFailure()) {
            break;
        }
        ASSERT_EQ(Send(ICM_SET_LAYOUT_SIZE, 0, 24).Result, 1);
        std::vector<uint8_t> pages;
        for (const std::vector<Turn>& turns : views) {
            for (const Turn& turn : turns) {
                ASSERT_EQ(Send(ICM_SLICE_ROTATION, turn.axis, turn.degrees).Result, 1);
            }
            for (int32_t tile = -12; tile < 12; ++tile) {
                const std::vector<uint8_t> image = Slice(tile, 128, 128);
                pages.insert(pages.end(), image.begin(), image.end());
            }
        }
        Send(ICM_RELEASE_VIRTUALSCAN);
        if (oneThread.empty()) {
            oneThread = pages;
            // The pages show the phantom: most tile pixels are not 0.
            EXPECT_GT(std::count_if(pages.begin(), pages.end(), [](uint8_t v) { return v != 0; }),
                      static_cast<std::ptrdiff_t>(pages.size() / 2));
        } else {
            EXPECT_TRUE(pages == oneThread);
        }
    }
    if (before != nullptr) {
        setenv(kVariable, kept.c_str(), 1);
    } else {
        unsetenv(kVariable);
    }
}

TEST_F(SweepcastEngineTest, TheOhViewFillsTheCallersPicture)
{
    Load(PhantomPath());
    PrepareView(256, 256);
    if (HasFatalFailure()) {
        return;
    }
    ASSERT_EQ(Send(ICM_SLICE_CONTROL, 0, 0).Result, 1);
    ASSERT_EQ(Send(ICM_OH_RENDER_INIT, 0, kImageSide, kImageSide).Result, 1);
    const auto picture = [](int32_t slice) {
        std::vector<uint8_t> image(kImageSide * kImageSide * 3, 0);
        EXPECT_EQ(Send(ICM_SLICE_CONTROL, 0, slice).Result, 1);
        EXPECT_EQ(Send(ICM_OH_EXECUTE).Result, 1);
        EXPECT_EQ(Send(ICM_GET_OH_IMAGE, 0, 0, 0, nullptr, image.data()).Result, 1);
        return image;
    };
    const std::vector<uint8_t> first = picture(0);
    EXPECT_GT(*std::max_element(first.begin(), first.end()), 0);
    ASSERT_EQ(Send(ICM_SLICE_ORIENTATION, 0, 1).Result, 1);
    EXPECT_NE(picture(-20), picture(20));
    EXPECT_EQ(Send(ICM_OH_EXIT).Result, 1);
}

}  // namespace
}  // namespace sweepcast::test
