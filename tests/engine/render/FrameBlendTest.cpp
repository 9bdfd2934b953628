// Frame recording into the document's picture tables, frame blending, the
// turns, and the refusals where recording or blending would overrun a table.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/engine/render/RenderTestSupport.h"
#include "tests/reference/ResampleReference.h"

namespace quadrel {
namespace {

using render_test::ExposedCartesianRenderer;
using Image = std::vector<uint8_t>;

// Each test calls SetUpRenderer itself, since it is not the SetUp hook of gtest. The blend state
// and the tables are declared before the renderer, so they are destroyed after it and outlive the
// references to them.
class FrameBlendTest : public ::testing::Test {
protected:
    // A renderer with a side x side 3D image (display side x side unless told),
    // primary pixels i and companion pixels 200 - i, and the four tables attached.
    void SetUpRenderer(int32_t side, int32_t displaySide = 0)
    {
        // Constructing a renderer resets the blend state it is given, so tests set the count,
        // mode, angle and frame index after this call, not before.
        renderer_ = std::make_unique<ExposedCartesianRenderer>(frames_);
        const int32_t display = displaySide > 0 ? displaySide : side;
        // The display size comes first and the image size second: SetUpRenderer(6, 13) gives a 6 x
        // 6 image shown at 13 x 13. The size must be set before FillView, which takes its pixel
        // count from it.
        ASSERT_EQ(renderer_->SetPlaneImageSize(PLANE_3D, display, display, side, side), ERR_OK);
        FillView(0);
        frames_.SetBlendTableGreyA(&greyA_);
        frames_.SetBlendTableGreyB(&greyB_);
        frames_.SetBlendTableColorA(&colorA_);
        frames_.SetBlendTableColorB(&colorB_);
    }

    void FillView(int32_t shift)
    {
        const size_t pixels = static_cast<size_t>(renderer_->PixelCount(3));
        for (size_t i = 0; i < pixels; ++i) {
            renderer_->Primary()[i] = static_cast<uint8_t>(i + shift);
            // The two images add up to 200 at each pixel and differ at all the sizes used here, so
            // swapped tables would show. Pixel 0 is 0 in one and 200 in the other.
            renderer_->Companion()[i] = static_cast<uint8_t>(200 - i - shift);
        }
    }

    // Fetching is what triggers recording: GetPlaneImage also stores the primary and companion
    // images in the grey tables at the current frame index. The buffer has the display size, while
    // the records keep the image size.
    Image Fetch()
    {
        Image out(static_cast<size_t>(renderer_->Plane(3).displayWidth) *
                  static_cast<size_t>(renderer_->Plane(3).displayHeight));
        EXPECT_EQ(renderer_->GetPlaneImage(PLANE_3D, 0, out.data()), ERR_OK);
        return out;
    }

    // Returns a copy, so it stays valid when the entry is recorded again. An entry that was never
    // written gives an empty image.
    static Image Stored(const PictureTable& table, size_t index)
    {
        const PackedBlock& record = table.Entries()[index];
        if (record.Data == nullptr) {
            return {};
        }
        return Image(record.Data, record.Data + static_cast<size_t>(record.UnpackedLength));
    }

    FrameBlendState frames_;
    PictureTable greyA_;
    PictureTable greyB_;
    PictureTable colorA_;
    PictureTable colorB_;
    std::unique_ptr<ExposedCartesianRenderer> renderer_;
};

TEST_F(FrameBlendTest, RecordsOnlyWhileOnAndInsideTheCount)
{
    SetUpRenderer(3);
    // Defaults (mode 100): nothing is recorded.
    Fetch();
    EXPECT_EQ(greyA_.Entries()[0].Data, nullptr);

    struct Case {
        int32_t count;
        int32_t mode;
        int32_t index;
        bool records;
    };
    // An index is recorded when it lies in 0 to count - 1 and the mode is on. With count 360,
    // index 359 is the last one accepted and 360 is refused; count 361 makes 360 valid, which is
    // the last table entry.
    const Case cases[] = {
        {360, 1, 359, true},
        {360, 1, 360, false},
        {360, 1, -1, false},
        {0, 1, 0, false},
        {5, FrameBlendState::kRecordingOff, 2, false},
        {361, 1, 360, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Fresh tables for each case keep an earlier record from passing as a new one. The state
        // holds pointers to them, so each round attaches its own pair before it fetches.
        PictureTable a;
        PictureTable b;
        frames_.SetBlendTableGreyA(&a);
        frames_.SetBlendTableGreyB(&b);
        ASSERT_EQ(frames_.SetBlendState(c.count, c.mode, 0), ERR_OK);
        ASSERT_EQ(frames_.SetBlendFrameIndex(c.index), ERR_OK);
        Fetch();
        // The whole table is scanned, so a frame stored under a wrong index fails as well.
        for (size_t i = 0; i < PictureTable::Size; ++i) {
            const bool expected = c.records && static_cast<int32_t>(i) == c.index;
            EXPECT_EQ(a.Entries()[i].Data != nullptr, expected) << i;
        }
        if (c.records) {
            const auto index = static_cast<size_t>(c.index);
            EXPECT_EQ(Stored(a, index), Image(renderer_->Primary(), renderer_->Primary() + 9));
            EXPECT_EQ(Stored(b, index), Image(renderer_->Companion(), renderer_->Companion() + 9));
            // Both lengths are the 3 x 3 pixel count, because the frame is stored as it is,
            // without packing.
            EXPECT_EQ(a.Entries()[index].StoredLength, 9.0);
            EXPECT_EQ(a.Entries()[index].UnpackedLength, 9.0);
        }
    }
    // A count above the tables' 361 entries is refused and changes nothing.
    EXPECT_EQ(frames_.SetBlendState(362, 1, 0), ERR_OUT_OF_RANGE);
    EXPECT_EQ(frames_.SetBlendState(-1, 1, 0), ERR_OUT_OF_RANGE);
    // 361 is the count left by the last case above, so neither refused call replaced it.
    EXPECT_EQ(frames_.FrameCount(), 361);
}

TEST_F(FrameBlendTest, BlendsRecordedFrames)
{
    SetUpRenderer(4);
    ASSERT_EQ(frames_.SetBlendState(10, 1, 0), ERR_OK);
    ASSERT_EQ(frames_.SetBlendFrameIndex(6), ERR_OK);
    Fetch();
    const Image a = Stored(greyA_, 6);
    const Image b = Stored(greyB_, 6);
    struct Case {
        int32_t percent;
        int32_t weight;
    };
    // Percent 0 gives table A's image, 100 table B's, 30 the weight trunc(0.3 x 1024).
    const Case cases[] = {{0, 0}, {100, 1024}, {30, 307}, {99, 1013}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        Image out(16, 0xEE);
        EXPECT_EQ(renderer_->BlendGreyFrames(6, c.percent, out.data()), ERR_OK);
        for (size_t i = 0; i < 16; ++i) {
            // At 30 percent, pixel 0 has a = 0 and b = 200: 200 x 307 = 61400, shifted right by 10
            // gives 59. The shift drops the fraction, so results round down.
            EXPECT_EQ(out[i], (a[i] * (1024 - c.weight) + b[i] * c.weight) >> 10) << i;
        }
    }
    Image out(16, 0xEE);
    // At the two ends the weight is 0 or 1024 and the shift undoes it exactly, so the images must
    // match byte for byte.
    ASSERT_EQ(renderer_->BlendGreyFrames(6, 0, out.data()), ERR_OK);
    EXPECT_EQ(out, a);
    ASSERT_EQ(renderer_->BlendGreyFrames(6, 100, out.data()), ERR_OK);
    EXPECT_EQ(out, b);
}

TEST_F(FrameBlendTest, BlendingRefusesWhatWasNotRecorded)
{
    SetUpRenderer(4);
    ASSERT_EQ(frames_.SetBlendState(10, 1, 0), ERR_OK);
    ASSERT_EQ(frames_.SetBlendFrameIndex(2), ERR_OK);
    Fetch();
    struct Case {
        const char* name;
        int32_t index;
        int32_t percent;
        bool nullOut;
        uint32_t expected;
    };
    // Index 3 is inside the count of 10 but its entry is empty, which is a different error from an
    // index outside the count. Both 10 and 362 fail the count check, and 100 is the highest
    // percent allowed.
    const Case cases[] = {
        {"recorded", 2, 50, false, ERR_OK},
        {"never recorded", 3, 50, false, ERR_NO_SLICE_DATA},
        {"index at the count", 10, 50, false, ERR_BAD_INDEX},
        {"default index", 362, 50, false, ERR_BAD_INDEX},
        {"negative index", -1, 50, false, ERR_BAD_INDEX},
        {"percent above 100", 2, 101, false, ERR_OUT_OF_RANGE},
        {"negative percent", 2, -1, false, ERR_OUT_OF_RANGE},
        {"null output", 2, 50, true, ERR_NULL_OBJECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image out(16, 0xEE);
        EXPECT_EQ(renderer_->BlendGreyFrames(c.index, c.percent, c.nullOut ? nullptr : out.data()),
                  c.expected);
        if (c.expected != ERR_OK) {
            // A refusal must come before the first output pixel is written, so the fill value has
            // to survive.
            EXPECT_EQ(out, Image(16, 0xEE));
        }
    }
    // The colour tables were never written: 1120; without tables: 1108.
    Image out(16, 0xEE);
    EXPECT_EQ(renderer_->BlendColorFrames(2, 50, out.data()), ERR_NO_SLICE_DATA);
    // Detaching one table of the colour pair is enough for the null error, although the other is
    // still attached.
    frames_.SetBlendTableColorA(nullptr);
    EXPECT_EQ(renderer_->BlendColorFrames(2, 50, out.data()), ERR_NULL_OBJECT);
    EXPECT_EQ(out, Image(16, 0xEE));
}

TEST_F(FrameBlendTest, ALargerViewReallocatesTheRecord)
{
    SetUpRenderer(3);
    ASSERT_EQ(frames_.SetBlendState(4, 1, 0), ERR_OK);
    ASSERT_EQ(frames_.SetBlendFrameIndex(1), ERR_OK);
    Fetch();
    EXPECT_EQ(greyA_.Entries()[1].UnpackedLength, 9.0);
    // After the view grows, the record is read only at its own size: 1120.
    ASSERT_EQ(renderer_->SetPlaneImageSize(PLANE_3D, 5, 5, 5, 5), ERR_OK);
    Image out(25, 0);
    // The record holds 9 bytes while the view now needs 25. Blending has to refuse here, or it
    // would read past the end of the record.
    EXPECT_EQ(renderer_->BlendGreyFrames(1, 50, out.data()), ERR_NO_SLICE_DATA);
    // The shift makes the new frame differ from the old one, with pixel 0 now 3 instead of 0, so
    // stale bytes cannot pass for the new record.
    FillView(3);
    Fetch();
    EXPECT_EQ(greyA_.Entries()[1].UnpackedLength, 25.0);
    EXPECT_EQ(Stored(greyA_, 1), Image(renderer_->Primary(), renderer_->Primary() + 25));
    EXPECT_EQ(Stored(greyB_, 1), Image(renderer_->Companion(), renderer_->Companion() + 25));
    EXPECT_EQ(renderer_->BlendGreyFrames(1, 0, out.data()), ERR_OK);
    EXPECT_EQ(out, Stored(greyA_, 1));
}

TEST_F(FrameBlendTest, RecordingWithoutTablesWritesNothing)
{
    SetUpRenderer(3);
    frames_.SetBlendTableGreyB(nullptr);
    ASSERT_EQ(frames_.SetBlendState(4, 1, 0), ERR_OK);
    ASSERT_EQ(frames_.SetBlendFrameIndex(0), ERR_OK);
    Image out(9, 0xEE);
    // One missing table fails the whole fetch: the caller's image stays untouched, and table A
    // gets no half of a pair.
    EXPECT_EQ(renderer_->GetPlaneImage(PLANE_3D, 0, out.data()), ERR_NULL_OBJECT);
    EXPECT_EQ(out, Image(9, 0xEE));
    EXPECT_EQ(greyA_.Entries()[0].Data, nullptr);
}

TEST_F(FrameBlendTest, TurnsTheStoredPair)
{
    // Row-major 3 x 3: row r, column c holds 10 r + c.
    const Image source = {0, 1, 2, 10, 11, 12, 20, 21, 22};
    struct Case {
        int32_t angle;
        Image expected;
    };
    // Traced for 90: the value 2 at row 0, column 2 moves to row 0, column 0, and the 0 at the
    // origin moves to row 2, column 0. An angle that is not a quarter turn, such as 45, records
    // the frame unturned.
    const Case cases[] = {
        // 90: (r, c) goes to (2 - c, r).
        {90, {2, 12, 22, 1, 11, 21, 0, 10, 20}},
        // 180: (r, c) goes to (2 - r, 2 - c).
        {180, {22, 21, 20, 12, 11, 10, 2, 1, 0}},
        // 270: (r, c) goes to (c, 2 - r).
        {270, {20, 10, 0, 21, 11, 1, 22, 12, 2}},
        {45, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        // The tables still hold the previous case's turn in entry 1, so a fetch that recorded
        // nothing would fail the comparison.
        SetUpRenderer(3);
        std::copy(source.begin(), source.end(), renderer_->Primary());
        std::copy(source.begin(), source.end(), renderer_->Companion());
        ASSERT_EQ(frames_.SetBlendState(2, 1, c.angle), ERR_OK);
        ASSERT_EQ(frames_.SetBlendFrameIndex(1), ERR_OK);
        Fetch();
        EXPECT_EQ(Stored(greyA_, 1), c.expected);
        EXPECT_EQ(Stored(greyB_, 1), c.expected);
    }
    // A non-square pair stays as it is.
    FrameBlendState frames;
    CartesianRenderer50 wide(frames);
    ASSERT_EQ(wide.SetPlaneImageSize(PLANE_3D, 3, 2, 3, 2), ERR_OK);
    Image a = {1, 2, 3, 4, 5, 6};
    Image b = a;
    // A quarter turn of 3 x 2 pixels would need a 2 x 3 image, so the pair is left alone. The call
    // goes straight to the method, with no recording involved.
    wide.RotateFramePair(90, a.data(), b.data());
    EXPECT_EQ(a, (Image{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(b, a);
}

TEST_F(FrameBlendTest, BlendsIntoALargerDisplayByResampling)
{
    SetUpRenderer(6, 13);
    ASSERT_EQ(frames_.SetBlendState(3, 1, 0), ERR_OK);
    ASSERT_EQ(frames_.SetBlendFrameIndex(0), ERR_OK);
    Fetch();
    Image out(169, 0xEE);
    ASSERT_EQ(renderer_->BlendGreyFrames(0, 40, out.data()), ERR_OK);
    Image expected(169, 0);
    // The records stay 6 x 6 and the blend is resampled to 13 x 13 = 169 pixels. The reference
    // takes the 40 percent as the fraction 0.4.
    reference::BlendResampled(Stored(greyA_, 0).data(), Stored(greyB_, 0).data(), expected.data(),
                              6, 6, 13, 13, 0.4);
    EXPECT_EQ(out, expected);
}

TEST_F(FrameBlendTest, EachEngineKeepsItsOwnState)
{
    FrameBlendState first;
    FrameBlendState second;
    CartesianRenderer50 firstRenderer(first);
    ASSERT_EQ(first.SetBlendState(20, 1, 90), ERR_OK);
    ASSERT_EQ(first.SetBlendFrameIndex(4), ERR_OK);
    // The second engine's renderer resets only the second engine's state.
    CartesianRenderer50 secondRenderer(second);
    EXPECT_EQ(first.FrameCount(), 20);
    EXPECT_EQ(first.FrameIndex(), 4);
    EXPECT_EQ(first.TurnAngle(), 90);
    EXPECT_EQ(&firstRenderer.FrameBlend(), &first);
    EXPECT_EQ(&secondRenderer.FrameBlend(), &second);
    // Besides what its name says, this call turns recording off: the mode was set to 1 above.
    EXPECT_EQ(first.ResetBlendWeight(), ERR_OK);
    EXPECT_EQ(first.RecordMode(), FrameBlendState::kRecordingOff);
}

}  // namespace
}  // namespace quadrel
