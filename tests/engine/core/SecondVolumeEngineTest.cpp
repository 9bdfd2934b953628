// The second engine at object level: its preparation's refusals, the plane
// matrices by source grid flag, and the orientation fix-up of the cut along
// a plane, one case per cell of the fix-up table, checked with a recording
// renderer against turns written here from their formulas.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/SecondVolumeEngine.h"
#include "engine/document/InfoBlock.h"
#include "engine/render/BoxVolume.h"
#include "engine/render/MaskView.h"
#include "engine/render/VolumeRendererBase.h"
#include "tests/engine/core/road/RoadSpies.h"

namespace quadrel {
namespace {

// Edge length of the cubic test volumes: a slice has 36 voxels and a volume 216. BoxHeader derives
// its sizes from the same constant, so header and data agree unless a test changes one of them.
constexpr int32_t kExtent = 6;
// A non-square 3D view: the mask is 5 cells wide and 3 high.
constexpr int32_t kMaskWidth = 5;
// Width times height is 15, the count written out literally where the table test copies the
// engine's mask. Changing either size means changing those copies too.
constexpr int32_t kMaskHeight = 3;

// One call of the cut slots.
struct CutCall {
    // Name of the renderer method that was called. One masked render logs both slots, so the tests
    // tell the entries apart by this name and by their order.
    std::string Slot;
    // First argument of CutAlongPlane. The table test expects the grid flag here, not the
    // orientation given with the header. RenderWithCut has no such argument and leaves 0.
    uint16_t Orientation = 0;
    int16_t Plane = 0;
    ViewMatrix Matrix{};
    std::vector<uint16_t> Cells;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t Erase = 0;
};

// Logs each cut call and answers ERR_OK without drawing, so a masked render runs through both
// slots. The log is held by reference because the engine takes ownership of the renderer while the
// test keeps reading the log, which must therefore outlive the engine.
class RecordingCutRenderer : public VolumeRendererBase {
public:
    explicit RecordingCutRenderer(FrameBlendState& frames, std::vector<CutCall>& log)
        : VolumeRendererBase(frames), log_(log)
    {
    }

    uint32_t RenderWithCut(uint32_t, uint8_t, MaskView mask, double, int32_t eraseFlag) override
    {
        log_.push_back(CutCall{"RenderWithCut", 0, 0, {}, Copy(mask), mask.width, mask.height,
                               eraseFlag});
        return ERR_OK;
    }

    uint32_t CutAlongPlane(uint16_t orientation, uint32_t, int16_t planeId,
                           const ViewMatrix& matrix, MaskView mask) override
    {
        log_.push_back(CutCall{"CutAlongPlane", orientation, planeId, matrix, Copy(mask),
                               mask.width, mask.height, 0});
        return ERR_OK;
    }

private:
    static std::vector<uint16_t> Copy(MaskView mask)
    {
        // The view only points at cells owned elsewhere, so they are copied during the call. A
        // turned mask need not exist any more when the test compares it.
        return {mask.cells, mask.cells + static_cast<size_t>(mask.width * mask.height)};
    }

    std::vector<CutCall>& log_;
};

std::shared_ptr<BoxVolume> Volume(uint8_t seed)
{
    std::shared_ptr<BoxVolume> volume =
        BoxVolume::Allocate(BoxVolume::Source::Box, {kExtent, kExtent, kExtent});
    for (size_t i = 0; i < volume->Bytes(); ++i) {
        // The cast wraps modulo 256. With seed 1 the bytes run 1, 8, 15 and so on; byte 36 is 253
        // and byte 37 is 260, stored as 4. Different seeds give volumes with different contents.
        volume->Data()[i] = static_cast<uint8_t>(seed + i * 7);
    }
    return volume;
}

ScanInfoBlock BoxHeader(double gridFlag, int32_t dataCode)
{
    ScanInfoBlock header;
    header.WriteDouble(INFO_FORMAT_MARKER, 1.0);
    header.WriteDouble(INFO_GRID_FLAG, gridFlag);
    // An acquisition header names one of the acquisition geometries, as
    // every acquisition header taken must.
    header.WriteDouble(INFO_GEOMETRY_CODE, gridFlag == 1.0 ? 1.0 : -1.0);
    header.WriteDouble(INFO_SAMPLING_KIND, 40.0);
    header.WriteDouble(INFO_DATA_CODE, dataCode);
    header.WriteDouble(INFO_EXTENT_X, kExtent);
    header.WriteDouble(INFO_EXTENT_Y, kExtent);
    header.WriteDouble(INFO_EXTENT_Z, kExtent);
    header.WriteDouble(INFO_SLICE_BYTES, kExtent * kExtent);
    // Slice bytes and voxel count are products of the extents, here 36 and 216. A test that
    // changes an extent afterwards has to rewrite the products that depend on it.
    header.WriteDouble(INFO_VOXEL_COUNT, kExtent * kExtent * kExtent);
    if (gridFlag == 1.0) {
        // A scan that covers the extent, as every acquisition header taken
        // must.
        for (const size_t count : {INFO_SAMPLES_PER_LINE, INFO_LINE_COUNT, INFO_FRAME_COUNT}) {
            header.WriteDouble(count, kExtent);
        }
    }
    return header;
}

// A second engine holding a 6^3 grey volume, prepared, the 3D view 5 x 3,
// the cut mask attached and holding distinct cells 1..15.
std::unique_ptr<SecondVolumeEngine> LoadedSecondEngine(uint16_t gridFlag, uint16_t orientation,
                                                       int32_t dataCode = DATA_CODE_GREY)
{
    auto engine = std::make_unique<SecondVolumeEngine>();
    // EXPECT is used throughout because the ASSERT macros return without a value and so cannot
    // stand in a function that returns the engine.
    EXPECT_EQ(engine->Init(), ERR_OK);
    // The header's own grid flag stays 0.0 whatever gridFlag is, since preparation refuses an
    // acquisition header. The flag under test travels only as a separate argument of
    // SetVolumeHeader, which lets the cases with flags 1 and 2 prepare as well.
    const ScanInfoBlock header = BoxHeader(0.0, dataCode);
    EXPECT_EQ(engine->SetVolumeHeader(header.Bytes(), gridFlag, orientation), ERR_OK);
    EXPECT_EQ(engine->SetVolumeData(Volume(1), Volume(2)), ERR_OK);
    // Preparation answers ERR_NULL_OBJECT for a grey and colour header without its colour volume,
    // so this has to come before PrepareRenderer.
    if (dataCode != DATA_CODE_GREY) {
        EXPECT_EQ(engine->SetVolumeData2(Volume(3)), ERR_OK);
    }
    EXPECT_EQ(engine->PrepareRenderer(0), ERR_OK);
    EXPECT_EQ(engine->SetViewSize(PLANE_A, 8, 7), ERR_OK);
    EXPECT_EQ(engine->SetViewSize(PLANE_B, 9, 6), ERR_OK);
    EXPECT_EQ(engine->SetViewSize(PLANE_C, 10, 5), ERR_OK);
    EXPECT_EQ(engine->SetViewSize(PLANE_3D, kMaskWidth, kMaskHeight), ERR_OK);
    EXPECT_EQ(engine->AttachCutMask(), ERR_OK);
    std::vector<uint16_t> cells(kMaskWidth * kMaskHeight);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Every cell gets its own non-zero value, so a single misplaced cell shows up in a
        // comparison and none can pass for an empty one.
        cells[i] = static_cast<uint16_t>(i + 1);
    }
    EXPECT_EQ(engine->CutBeginStroke(0, 0), ERR_OK);
    // Only a pointer is passed, so the buffer must hold the full 15 cells of the 3D view's mask.
    EXPECT_EQ(engine->CutEndStroke(0, 0, cells.data()), ERR_OK);
    return engine;
}

// The turns from their formulas, (r, c) = row r, column c of w x h cells.
struct Image {
    std::vector<uint16_t> Cells;
    int32_t Width;
    int32_t Height;
};

Image Turned(const Image& in, char step)
{
    const int32_t w = in.Width;
    const int32_t h = in.Height;
    // A quarter turn and a transpose exchange the sides, so 5 x 3 becomes 3 x 5; the two flips
    // keep them.
    const bool swaps = step == 'Q' || step == 'T';
    Image out{std::vector<uint16_t>(in.Cells.size()), swaps ? h : w, swaps ? w : h};
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            int32_t row = r;
            int32_t column = c;
            switch (step) {
                case 'Q':  // new (c, h - 1 - r): a quarter turn clockwise
                    row = c;
                    column = h - 1 - r;
                    break;
                case 'T':  // new (c, r)
                    row = c;
                    column = r;
                    break;
                case 'V':  // new (h - 1 - r, c)
                    row = h - 1 - r;
                    break;
                default:  // 'M': new (r, w - 1 - c)
                    column = w - 1 - c;
                    break;
            }
            // Target and source use different strides once the sides are exchanged. For Q, value
            // 12 at row 2, column 1 is read from index 2 * 5 + 1 = 11 and goes to row 1, column 0,
            // index 1 * 3 + 0 = 3.
            out.Cells[static_cast<size_t>(row * out.Width + column)] =
                in.Cells[static_cast<size_t>(r * w + c)];
        }
    }
    return out;
}

// The fix-up table: per grid flag and orientation, the cells for planes 70,
// 71, 72 as "steps>plane" ("TV>70": T, then V, plane 70).
struct TableRow {
    uint16_t GridFlag;
    uint16_t Orientation;
    // Indexed by plane - PLANE_A. Nothing before the arrow means the mask is passed on unturned.
    std::array<std::string_view, 3> Cells;
};

// Within each row the three target planes are a permutation of 70, 71 and 72, so no two requested
// planes land on the same one. The rows for grid flag 2 repeat those of flag 0 with the same
// orientation.
constexpr std::array<TableRow, 16> kTable{{
    {0, 1, {"M>71", ">70", "Q>72"}},
    {0, 4, {"M>71", ">70", "Q>72"}},
    {0, 2, {"T>71", "V>72", "Q>70"}},
    {0, 5, {"T>71", "V>72", "Q>70"}},
    {0, 0, {">70", ">71", ">72"}},
    {0, 3, {">70", ">71", ">72"}},
    {0, 9, {">70", ">71", ">72"}},
    {1, 0, {"TV>70", "QM>72", "V>71"}},
    {1, 1, {"TV>72", "TV>70", "QV>71"}},
    {1, 2, {">72", ">71", ">70"}},
    {1, 3, {"QV>70", "TM>72", ">71"}},
    {1, 4, {"Q>72", "QV>70", "Q>71"}},
    {1, 5, {"MV>72", "V>71", "M>70"}},
    {1, 6, {">70", ">71", ">72"}},
    {2, 1, {"M>71", ">70", "Q>72"}},
    {2, 2, {"T>71", "V>72", "Q>70"}},
}};

// The plane walk gets a turned copy of the mask; the caller's mask is never turned in
// place, and the 3D render reads it as drawn.
TEST(SecondVolumeEngineFixUp, EveryCellOfTheTableTurnsACopyAndMapsThePlane)
{
    // The matrices each plane gets without a fix-up.
    std::array<ViewMatrix, 3> planeMatrix{};
    {
        std::vector<CutCall> log;
        // Grid flag 0 with orientation 0 is a row that keeps every plane, so the matrix logged for
        // a plane is that plane's own and can serve as the reference below.
        auto engine = LoadedSecondEngine(0, 0);
        ASSERT_EQ(engine->BuildPlaneMatrixA(true), ERR_OK);
        ASSERT_EQ(engine->BuildPlaneMatrixB(true), ERR_OK);
        ASSERT_EQ(engine->BuildPlaneMatrixC(true), ERR_OK);
        FrameBlendState frames;
        VolumeEngineProbe::ReplaceRenderer(*engine,
                                           std::make_unique<RecordingCutRenderer>(frames, log));
        for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
            ASSERT_EQ(engine->RenderMaskedView(1, plane, COLOR_SELECT_BOTH_1), ERR_OK);
            ASSERT_EQ(log.size(), 2u);
            planeMatrix[static_cast<size_t>(plane - PLANE_A)] = log[0].Matrix;
            // Each render adds two entries; clearing keeps the next plane's CutAlongPlane call at
            // index 0.
            log.clear();
        }
        // Were neighbouring planes to share a matrix, the matrix check below could not notice a
        // cut sent to the wrong one.
        EXPECT_NE(planeMatrix[0], planeMatrix[1]);
        EXPECT_NE(planeMatrix[1], planeMatrix[2]);
    }
    for (const TableRow& row : kTable) {
        for (int16_t plane = PLANE_A; plane <= PLANE_C; ++plane) {
            const std::string_view cell = row.Cells[static_cast<size_t>(plane - PLANE_A)];
            SCOPED_TRACE("grid " + std::to_string(row.GridFlag) + " orientation " +
                         std::to_string(row.Orientation) + " plane " + std::to_string(plane) +
                         " " + std::string(cell));
            std::vector<CutCall> log;
            auto engine = LoadedSecondEngine(row.GridFlag, row.Orientation);
            ASSERT_EQ(engine->BuildPlaneMatrixA(true), ERR_OK);
            ASSERT_EQ(engine->BuildPlaneMatrixB(true), ERR_OK);
            ASSERT_EQ(engine->BuildPlaneMatrixC(true), ERR_OK);
            // Copied before the render, so the comparison at the end can show that the engine's
            // own mask did not change.
            const std::vector<uint16_t> users(engine->Mask()->GetMask(),
                                              engine->Mask()->GetMask() + 15);
            FrameBlendState frames;
            VolumeEngineProbe::ReplaceRenderer(
                *engine, std::make_unique<RecordingCutRenderer>(frames, log));
            ASSERT_EQ(engine->RenderMaskedView(1, plane, COLOR_SELECT_BOTH_1), ERR_OK);

            Image expected{users, kMaskWidth, kMaskHeight};
            const size_t arrow = cell.find('>');
            // Steps apply from left to right. For "TV>70", T yields 3 x 5 cells with first row 1 6
            // 11, then V reverses the rows and the first becomes 5 10 15. For ">70" the arrow is
            // at 0 and the loop does not run.
            for (const char step : cell.substr(0, arrow)) {
                expected = Turned(expected, step);
            }
            const int16_t mapped = static_cast<int16_t>(std::stoi(std::string(cell.substr(arrow + 1))));
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0].Slot, "CutAlongPlane");
            // The slot receives the grid flag; the row's orientation shows only through the turned
            // cells and the mapped plane.
            EXPECT_EQ(log[0].Orientation, row.GridFlag);
            EXPECT_EQ(log[0].Plane, mapped);
            // The matrix belongs to the mapped plane, not the requested one: "M>71" asked for
            // plane 70 must carry planeMatrix[1].
            EXPECT_EQ(log[0].Matrix, planeMatrix[static_cast<size_t>(mapped - PLANE_A)]);
            EXPECT_EQ(log[0].Cells, expected.Cells);
            EXPECT_EQ(log[0].Width, expected.Width);
            EXPECT_EQ(log[0].Height, expected.Height);
            // The render reads the user's mask, which stays as drawn.
            EXPECT_EQ(log[1].Slot, "RenderWithCut");
            EXPECT_EQ(log[1].Cells, users);
            EXPECT_EQ(std::vector<uint16_t>(engine->Mask()->GetMask(),
                                            engine->Mask()->GetMask() + 15),
                      users);
        }
    }
}

TEST(SecondVolumeEngineFixUp, GridFlagOneSwapsTheMatricesOfPlanesAAndC)
{
    std::vector<CutCall> log;
    // Orientation 6 keeps every plane.
    auto engine = LoadedSecondEngine(1, 6);
    // Only one matrix is built, so the plane that renders afterwards reveals where it was stored:
    // under flag 1 that is plane C.
    ASSERT_EQ(engine->BuildPlaneMatrixA(true), ERR_OK);
    FrameBlendState frames;
    VolumeEngineProbe::ReplaceRenderer(*engine,
                                       std::make_unique<RecordingCutRenderer>(frames, log));
    // ERR_ALREADY_EXISTS is the answer for a plane that has no matrix yet. It comes before either
    // renderer slot is called, as the empty log confirms.
    EXPECT_EQ(engine->RenderMaskedView(1, PLANE_A, COLOR_SELECT_BOTH_1), ERR_ALREADY_EXISTS);
    EXPECT_EQ(engine->RenderMaskedView(1, PLANE_B, COLOR_SELECT_BOTH_1), ERR_ALREADY_EXISTS);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(engine->RenderMaskedView(1, PLANE_C, COLOR_SELECT_BOTH_1), ERR_OK);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].Plane, PLANE_C);
    ASSERT_EQ(engine->BuildPlaneMatrixC(true), ERR_OK);
    EXPECT_EQ(engine->RenderMaskedView(1, PLANE_A, COLOR_SELECT_BOTH_1), ERR_OK);
}

TEST(SecondVolumeEngineFixUp, SelectorAndPlaneRefusalsComeBeforeTheCut)
{
    std::vector<CutCall> log;
    auto engine = LoadedSecondEngine(0, 0, DATA_CODE_GREY_COLOR);
    ASSERT_EQ(engine->BuildPlaneMatrixA(true), ERR_OK);
    FrameBlendState frames;
    VolumeEngineProbe::ReplaceRenderer(*engine,
                                       std::make_unique<RecordingCutRenderer>(frames, log));
    // Plane A has its matrix, so only the selector can cause this refusal; the next call has an
    // accepted selector and fails on the plane alone.
    EXPECT_EQ(engine->RenderMaskedView(1, PLANE_A, 63), ERR_BAD_COLOR_SELECTOR);
    EXPECT_EQ(engine->RenderMaskedView(1, 74, COLOR_SELECT_BOTH_1), ERR_BAD_INDEX);
    EXPECT_TRUE(log.empty());
}

// Runs every case twice, through the static hand-over check and through an engine fed step by
// step, and expects the same code from both.
TEST(SecondVolumeEngine, PreparationRefusals)
{
    struct Case {
        const char* Name;
        double GridFlag;
        int32_t DataCode;
        bool WithColour;
        uint32_t Expected;
    };
    const Case cases[] = {
        {"acquisition grid", 1.0, DATA_CODE_GREY, false, ERR_BAD_GEOMETRY_KIND},
        {"other data code", 0.0, 53, false, ERR_BAD_RENDER_MODE},
        {"colour volume missing", 0.0, DATA_CODE_GREY_COLOR, false, ERR_NULL_OBJECT},
        {"grey", 0.0, DATA_CODE_GREY, false, ERR_OK},
        {"grey and colour", 0.0, DATA_CODE_GREY_COLOR, true, ERR_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const ScanInfoBlock header = BoxHeader(c.GridFlag, c.DataCode);
        // The last two entries start out null. Index 2 is the colour volume, and leaving it null
        // is what produces the missing colour case.
        std::array<std::shared_ptr<BoxVolume>, 4> volumes{Volume(1), Volume(2)};
        if (c.WithColour) {
            volumes[2] = Volume(3);
        }
        // The hand-over's check answers before the second engine takes
        // anything; a header the header rule refuses even as offered (the
        // data code) is refused by the header message too.
        EXPECT_EQ(SecondVolumeEngine::CheckHandOver(header, volumes), c.Expected);
        SecondVolumeEngine engine;
        ASSERT_EQ(engine.Init(), ERR_OK);
        const uint32_t taken = engine.SetVolumeHeader(header.Bytes(), 0, 2);
        if (taken != ERR_OK) {
            EXPECT_EQ(taken, c.Expected);
            // Without an accepted header there is nothing to prepare, so the remaining steps are
            // skipped once the code has matched.
            continue;
        }
        ASSERT_EQ(engine.SetVolumeData(volumes[0], volumes[1]), ERR_OK);
        if (c.WithColour) {
            ASSERT_EQ(engine.SetVolumeData2(volumes[2]), ERR_OK);
        }
        EXPECT_EQ(engine.PrepareRenderer(0), c.Expected);
    }
    // A short volume is refused before any renderer reads it.
    SecondVolumeEngine engine;
    ASSERT_EQ(engine.Init(), ERR_OK);
    ScanInfoBlock header = BoxHeader(0.0, DATA_CODE_GREY);
    header.WriteDouble(INFO_EXTENT_Z, kExtent + 1);
    // The header now claims 7 slices, 252 voxels, while the volumes hold 216. Header and data are
    // each accepted on their own, and the mismatch surfaces only in PrepareRenderer.
    header.WriteDouble(INFO_VOXEL_COUNT, kExtent * kExtent * (kExtent + 1));
    ASSERT_EQ(engine.SetVolumeHeader(header.Bytes(), 0, 2), ERR_OK);
    ASSERT_EQ(engine.SetVolumeData(Volume(1), Volume(2)), ERR_OK);
    EXPECT_EQ(engine.PrepareRenderer(0), ERR_BAD_SIZE);
    // A null first volume is refused by the setter itself, without waiting for preparation.
    EXPECT_EQ(engine.SetVolumeData(nullptr, Volume(2)), ERR_NULL_OBJECT);
}

TEST(SecondVolumeEngine, ZoomIsNotRangeCheckedAndViewChangesKeepOnlyAHeldCut)
{
    auto engine = LoadedSecondEngine(0, 0);
    EXPECT_EQ(engine->SetZoomPercent(75), ERR_OK);
    EXPECT_EQ(engine->SetZoomPercent(1000), ERR_OK);
    ASSERT_EQ(engine->SetCutMode(67, 50), ERR_OK);
    EXPECT_EQ(engine->RotateView(0, 5.0), ERR_OK);
    EXPECT_EQ(engine->TranslateView(1, 3), ERR_OK);
    // Rotating and moving the view after SetCutMode leave the flag set, because the cut has not
    // been applied yet.
    EXPECT_TRUE(engine->CutChanged());
    ASSERT_EQ(engine->SetCutApply(1), ERR_OK);
    EXPECT_EQ(engine->SetZoomPercent(120), ERR_OK);
    // Once SetCutApply(1) has run, the flag reads false after a zoom, so the order of apply and
    // view change matters here.
    EXPECT_FALSE(engine->CutChanged());
}

}  // namespace
}  // namespace quadrel
