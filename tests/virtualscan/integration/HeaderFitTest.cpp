// A volume header that no longer fits the loaded voxels, through
// libsweepcast.so with the real engine: every size field of a loaded
// Cartesian and acquisition phantom raised after the load makes ICM_INIT_MSV
// and ICM_EXECUTE answer 1110, and no slice lands in the caller's buffer; a
// header changed after a set-up is held to the voxels at the next one; and
// the header and angle messages refuse what a load refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "quadrel/msg3d.h"
#include "sweepcast/msg2d.h"
#include "tests/support/HeaderRaises.h"
#include "tests/support/HeaderTable.h"
#include "tests/support/LoadRefusals.h"
#include "tests/support/StoredFanScan.h"
#include "tests/virtualscan/integration/EngineSession.h"
#include "tests/virtualscan/integration/FanPhantom.h"
#include "tests/virtualscan/integration/PhantomVolume.h"

namespace sweepcast::test {
namespace {

constexpr int32_t kSide = 32;
constexpr uint8_t kUntouched = 0xA5;

double GetDouble(const std::vector<uint8_t>& block, size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, block.data() + offset, sizeof value);
    return value;
}

using quadrel::test::HeaderRaise;
using quadrel::test::kHeaderRaises;
using quadrel::test::SizeField;

struct Phantom {
    const char* Name;
    std::string Path;
    std::vector<SizeField> Fields;
};

class HeaderFitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Phantoms().push_back({"Cartesian phantom",
                              PhantomFilePath("header-fit-cartesian", ".qdr"),
                              {{"extent X", INFO_EXTENT_X},
                               {"extent Y", INFO_EXTENT_Y},
                               {"extent Z", INFO_EXTENT_Z},
                               {"slice stride", INFO_SLICE_BYTES},
                               {"voxel count", INFO_VOXEL_COUNT}}});
        Phantoms().push_back({"fan phantom",
                              PhantomFilePath("header-fit-fan", ".qdr"),
                              {{"samples per line", INFO_SAMPLES_PER_LINE},
                               {"line count", INFO_LINE_COUNT},
                               {"frame count", INFO_FRAME_COUNT},
                               {"frame stride", INFO_SLICE_BYTES},
                               {"voxel count", INFO_VOXEL_COUNT}}});
        ASSERT_EQ(PhantomVolume::Write(Phantoms()[0].Path, kSide), 1u);
        ASSERT_EQ(FanPhantom{}.Write(Phantoms()[1].Path), 1u);
    }

    static void TearDownTestSuite()
    {
        for (const Phantom& phantom : Phantoms()) {
            std::remove(phantom.Path.c_str());
        }
        Phantoms().clear();
    }

    static std::vector<Phantom>& Phantoms()
    {
        static std::vector<Phantom> phantoms;
        return phantoms;
    }

    void TearDown() override { Send(ICM_RELEASE_VIRTUALSCAN); }

    static std::vector<uint8_t> ScanInfo()
    {
        std::vector<uint8_t> block(SCAN_INFO_BLOCK_BYTES);
        EXPECT_EQ(Send(ICM_GET_INFO, ICC_SCAN_INFO, 0, 0, nullptr, block.data()).Result, 1);
        return block;
    }
};

TEST_F(HeaderFitTest, TheLoadedHeadersShowASlice)
{
    for (const Phantom& phantom : Phantoms()) {
        SCOPED_TRACE(phantom.Name);
        Load(phantom.Path);
        std::vector<uint8_t> header = ScanInfo();
        ASSERT_EQ(Send(ICM_SET_SCAN_INFO, 0, 0, 0, header.data()).Result, 1);
        PrepareView(kSide, kSide);
        std::vector<uint8_t> image(static_cast<size_t>(kLargestImageSide) * kLargestImageSide,
                                   kUntouched);
        EXPECT_EQ(Send(ICM_SLICE_CONTROL).Result, 1);
        EXPECT_EQ(Send(ICM_EXECUTE, ICC_PLANE_A).Result, 1);
        EXPECT_EQ(Send(ICM_GET_IMAGE, ICC_IMAGE_A, 0, 0, nullptr, image.data()).Result, 1);
        EXPECT_NE(image[0], kUntouched);
        Send(ICM_RELEASE_VIRTUALSCAN);
    }
}

TEST_F(HeaderFitTest, EverySizeFieldRaisedAfterTheLoadShowsNothing)
{
    size_t cases = 0;
    for (const Phantom& phantom : Phantoms()) {
        for (const SizeField& field : phantom.Fields) {
            for (const HeaderRaise& raise : kHeaderRaises) {
                SCOPED_TRACE(std::string(phantom.Name) + ", " + field.Name + " " + raise.Name);
                Load(phantom.Path);
                const std::vector<uint8_t> loaded = ScanInfo();
                std::vector<uint8_t> header = loaded;
                const double raised = raise.Apply(GetDouble(header, field.Offset));
                std::memcpy(header.data() + field.Offset, &raised, sizeof raised);
                ++cases;
                // Sizes that no longer hold together by themselves are
                // refused at once, as a load refuses them.
                const int32_t taken = Send(ICM_SET_SCAN_INFO, 0, 0, 0, header.data()).Result;
                if (taken != 1) {
                    EXPECT_EQ(taken, static_cast<int32_t>(ERR_BAD_SIZE));
                    EXPECT_EQ(ScanInfo(), loaded);
                    Send(ICM_RELEASE_VIRTUALSCAN);
                    continue;
                }
                EXPECT_EQ(Send(ICM_INIT_MSV).Result, ERR_BAD_SIZE);
                std::vector<uint8_t> image(
                    static_cast<size_t>(kLargestImageSide) * kLargestImageSide, kUntouched);
                EXPECT_EQ(Send(ICM_EXECUTE, ICC_PLANE_A).Result, ERR_BAD_SIZE);
                EXPECT_NE(Send(ICM_GET_IMAGE, ICC_IMAGE_A, 0, 0, nullptr, image.data()).Result, 1);
                EXPECT_EQ(image, std::vector<uint8_t>(image.size(), kUntouched));
                Send(ICM_RELEASE_VIRTUALSCAN);
            }
        }
    }
    EXPECT_EQ(cases, 40U);
}

// The stride and voxel count grown so that the header's sizes hold together
// by themselves: row x rows bytes to a slice, slices x stride to the volume
// (+248/+256/+264 on a Cartesian grid, +480/+472/+464 on an acquisition one).
void GrowToHoldTogether(std::vector<uint8_t>& header)
{
    const bool acquisition = GetDouble(header, INFO_GRID_FLAG) == 1.0;
    const double row = GetDouble(header, acquisition ? INFO_SAMPLES_PER_LINE : INFO_EXTENT_X);
    const double rows = GetDouble(header, acquisition ? INFO_LINE_COUNT : INFO_EXTENT_Y);
    const double slices = GetDouble(header, acquisition ? INFO_FRAME_COUNT : INFO_EXTENT_Z);
    const double stride = std::max(GetDouble(header, INFO_SLICE_BYTES), row * rows);
    const double count = std::max(GetDouble(header, INFO_VOXEL_COUNT), stride * slices);
    std::memcpy(header.data() + INFO_SLICE_BYTES, &stride, sizeof stride);
    std::memcpy(header.data() + INFO_VOXEL_COUNT, &count, sizeof count);
}

// A view set up and shown, then a header whose sizes hold together but no
// longer fit the voxels: the next set-up, either message, prepares again and
// refuses it, and nothing more is shown.
TEST_F(HeaderFitTest, ASetUpAfterTheHeaderChangedPreparesAgain)
{
    const std::array<uint32_t, 2> setUps{ICM_INIT_MSV, ICM_OBLIQUE_INIT};
    size_t cases = 0;
    for (const Phantom& phantom : Phantoms()) {
        for (const uint32_t setUp : setUps) {
            for (const SizeField& field : phantom.Fields) {
                SCOPED_TRACE(std::string(phantom.Name) + ", " + field.Name +
                             (setUp == ICM_INIT_MSV ? ", multi-slice" : ", oblique"));
                Load(phantom.Path);
                PrepareView(kSide, kSide);
                EXPECT_EQ(Send(ICM_EXECUTE, ICC_PLANE_A).Result, 1);
                std::vector<uint8_t> header = ScanInfo();
                const double doubled = GetDouble(header, field.Offset) * 2.0;
                std::memcpy(header.data() + field.Offset, &doubled, sizeof doubled);
                GrowToHoldTogether(header);
                EXPECT_EQ(Send(ICM_SET_SCAN_INFO, 0, 0, 0, header.data()).Result, 1);
                EXPECT_EQ(Send(setUp).Result, ERR_BAD_SIZE);
                EXPECT_EQ(Send(ICM_EXECUTE, ICC_PLANE_A).Result, ERR_BAD_SIZE);
                Send(ICM_RELEASE_VIRTUALSCAN);
                ++cases;
            }
        }
    }
    EXPECT_EQ(cases, 20U);
}

// The set-up messages refuse what a load refuses, with the load's code: the
// engine keeps the loaded fan's header, and the next set-up prepares it.
TEST_F(HeaderFitTest, WhatALoadRefusesNoSetUpMessageTakes)
{
    const Phantom& fan = Phantoms()[1];
    size_t cases = 0;
    for (const quadrel::test::RefusedHeaderChange& change : quadrel::test::kRefusedHeaderChanges) {
        SCOPED_TRACE(change.Name);
        Load(fan.Path);
        const std::vector<uint8_t> before = ScanInfo();
        std::vector<uint8_t> changed = before;
        const double value = change.Apply(GetDouble(before, change.Offset));
        std::memcpy(changed.data() + change.Offset, &value, sizeof value);
        EXPECT_EQ(Send(ICM_SET_SCAN_INFO, 0, 0, 0, changed.data()).Result,
                  static_cast<int32_t>(change.Result));
        EXPECT_EQ(ScanInfo(), before);
        EXPECT_EQ(Send(ICM_INIT_MSV).Result, 1);
        Send(ICM_RELEASE_VIRTUALSCAN);
        ++cases;
    }
    const FanPhantom shape;
    std::vector<double> ramp(static_cast<size_t>(shape.Lines));
    for (size_t i = 0; i < ramp.size(); ++i) {
        ramp[i] = 1.2 + shape.LineStep * static_cast<double>(i);
    }
    for (const int32_t table : {ICC_ANGLE_TABLE_FIRST, ICC_ANGLE_TABLE_SECOND}) {
        for (const quadrel::test::RefusedAngleTable& refused : quadrel::test::kRefusedAngleTables) {
            SCOPED_TRACE(refused.Name);
            Load(fan.Path);
            std::vector<double> sent = refused.Apply(ramp);
            EXPECT_EQ(
                Send(ICM_SET_ANGLE_TABLE, table, static_cast<int32_t>(sent.size()), 0, sent.data())
                    .Result,
                static_cast<int32_t>(ERR_LOAD_FAILED));
            EXPECT_EQ(Send(ICM_INIT_MSV).Result, 1);
            Send(ICM_RELEASE_VIRTUALSCAN);
            ++cases;
        }
    }
    EXPECT_EQ(cases, 22U);
}

// The header table's rows of the Cartesian grid and of geometry 1 (the
// stored fan, read from its scanner file) through the virtual scan's header
// and save messages, which hand the header and the save to the engine:
// refused with the row's code and nothing changed (the header, an old file),
// or taken and shown (the set-up, a slice of plane A with voxels in it; a
// saved file loads and shows alike).
class HeaderTableTest : public HeaderFitTest {
protected:
    static uint32_t TakenAndShown(const std::vector<uint8_t>& changed,
                                  const std::vector<uint8_t>& before)
    {
        std::vector<uint8_t> header = changed;
        const int32_t taken = Send(ICM_SET_SCAN_INFO, 0, 0, 0, header.data()).Result;
        if (taken != 1) {
            EXPECT_EQ(ScanInfo(), before);
            return static_cast<uint32_t>(taken);
        }
        return Shown();
    }

    static uint32_t Shown()
    {
        const int32_t setUp = Send(ICM_INIT_MSV).Result;
        if (setUp != 1) {
            return static_cast<uint32_t>(setUp);
        }
        PrepareView(kSide, kSide);
        const std::vector<uint8_t> image = Slice(0, kSide, kSide);
        EXPECT_TRUE(
            std::any_of(image.begin(), image.end(), [](uint8_t pixel) { return pixel != 0; }));
        return ERR_OK;
    }

    // ICM_SET_SCAN_INFO, then ICM_FILE_SAVE over an old file; a saved file
    // loaded by a fresh virtual scan.
    uint32_t SetAndSave(const std::vector<uint8_t>& changed, const std::vector<uint8_t>& before)
    {
        std::vector<uint8_t> header = changed;
        const int32_t taken = Send(ICM_SET_SCAN_INFO, 0, 0, 0, header.data()).Result;
        if (taken != 1) {
            EXPECT_EQ(ScanInfo(), before);
            return static_cast<uint32_t>(taken);
        }
        const std::string path = PhantomFilePath("header-table-saved", ".qdr");
        const std::string old = "old";
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        std::fputs(old.c_str(), file);
        std::fclose(file);
        std::string name = path;
        const int32_t saved = Send(ICM_FILE_SAVE, 0, 0, 0, name.data()).Result;
        uint32_t answer = static_cast<uint32_t>(saved);
        if (saved != 1) {
            char kept[8] = {};
            file = std::fopen(path.c_str(), "rb");
            EXPECT_EQ(std::fread(kept, 1, sizeof kept, file), old.size());
            std::fclose(file);
            EXPECT_EQ(std::string(kept), old);
        } else {
            Send(ICM_RELEASE_VIRTUALSCAN);
            Load(path);
            answer = Shown();
        }
        std::remove(path.c_str());
        return answer;
    }
};

TEST_F(HeaderTableTest, CartesianAndGeometry1RowsAnswerOnTheVirtualScansRoads)
{
    const std::string storedFan = PhantomFilePath("header-table-stored-fan", ".vol");
    {
        const std::vector<uint8_t> bytes = quadrel::test::StoredFanScan::Bytes();
        std::FILE* file = std::fopen(storedFan.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    size_t rows = 0;
    for (const quadrel::test::HeaderTableRow& row : quadrel::test::kHeaderTableRows) {
        if (row.Volume != quadrel::test::kCartesianVolume && row.Volume != 1) {
            continue;
        }
        const std::string& path = row.Volume == 1 ? storedFan : Phantoms()[0].Path;
        for (const bool save : {false, true}) {
            SCOPED_TRACE(std::string(row.Name) +
                         (save ? ", ICM_FILE_SAVE" : ", ICM_SET_SCAN_INFO"));
            Load(path);
            const std::vector<uint8_t> before = ScanInfo();
            std::vector<uint8_t> changed = before;
            const double value = row.Apply(GetDouble(before, row.Offset));
            std::memcpy(changed.data() + row.Offset, &value, sizeof value);
            EXPECT_EQ(save ? SetAndSave(changed, before) : TakenAndShown(changed, before),
                      row.Result);
            Send(ICM_RELEASE_VIRTUALSCAN);
        }
        ++rows;
    }
    std::remove(storedFan.c_str());
    std::printf("header table through the virtual scan: %zu rows x 2 roads\n", rows);
}

}  // namespace
}  // namespace sweepcast::test
