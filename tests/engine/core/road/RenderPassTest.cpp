// The render pass and the smoothing choice, seen by a recording renderer and
// a recording volume filter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/VolumeEngine.h"
#include "tests/engine/core/road/SpyFixture.h"

namespace quadrel::test {
namespace {

using Strings = std::vector<std::string>;
// Preparation sub-code that smooths: it runs the filter routines and leaves work buffers behind,
// whereas ECC_PREPARE_AFTER_LOAD does neither.
constexpr uint32_t kReload = 0x20;

// Each test hands a volume over, prepares it, sends messages and then compares what the spies
// logged: calls_ for renderer slots, filterCalls_ for smoothing routines, orientationCalls_ for
// the orientation renderer. The logs keep growing, so a test with several cases clears the one it
// checks before the next case.
class RenderPass : public SpyFixture {};

// ECC_EXECUTE_ALL runs planes A, B and C and then the view. The first answer other than ERR_OK
// ends the pass and becomes the message's result.
TEST_F(RenderPass, AllPlanesStopAtTheFirstFailureAndSkipTheView)
{
    HandOver(16, 16, 16, DATA_CODE_GREY);
    ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
    SpyRenderer::FailingSlot = "RenderPlaneB";
    SpyRenderer::FailingAnswer = ERR_OUT_OF_RANGE;
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ALL, 1, 61).Result, ERR_OUT_OF_RANGE);
    // The refused call is logged too, so B is in the list, while C and the view are absent because
    // they were not reached.
    EXPECT_EQ(Slots(), (Strings{"RenderPlaneA", "RenderPlaneB"}));

    calls_.clear();
    // FailingSlot is static and outlives a single renderer, so it has to be emptied before the
    // pass that should succeed. FailingAnswer may stay set, as it has no effect without a slot
    // name.
    SpyRenderer::FailingSlot.clear();
    // Bit 16 is set on purpose: 0x10001 cut to its low 16 bits is 1, the value the loop below
    // expects in Flags.
    EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_ALL, 0x10001, 61).Result, ERR_OK);
    EXPECT_EQ(Slots(), (Strings{"RenderPlaneA", "RenderPlaneB", "RenderPlaneC", "RenderView"}));
    for (const SpyCall& call : calls_) {
        // The 16-bit word of P0, and the slice centre (16 - 1) x 0.5 for planes.
        EXPECT_EQ(call.Flags, 1u) << call.Slot;
        // One depth fits all three planes because the volume has 16 voxels along each side; the
        // view is not a slice and gets 0.
        EXPECT_EQ(call.Depth, call.Slot == "RenderView" ? 0.0f : 7.5f) << call.Slot;
    }
}

// The flag is set after the preparation and still takes effect, so the slot is chosen at each
// plane message and not when the renderer is made.
TEST_F(RenderPass, SlabFlagRoutesPlanesToTheSlabSlots)
{
    HandOver(16, 16, 16, DATA_CODE_GREY);
    ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
    VolumeEngineProbe::SetSlabFlag(*gEngine, true);
    // Sent as B, A, C so that the log can match only if each sub-code reaches its own slab slot; a
    // fixed A, B, C order would fail.
    for (const uint32_t subCode : {ECC_EXECUTE_B, ECC_EXECUTE_A, ECC_EXECUTE_C}) {
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, subCode, 0).Result, ERR_OK);
    }
    EXPECT_EQ(Slots(), (Strings{"RenderSlabPlaneB", "RenderSlabPlaneA", "RenderSlabPlaneC"}));
}

// With a colour channel present, selector 60 goes to RenderGreyChannel, 61 and 62 go to
// RenderView, and 0 or 63 is refused. A grey-only volume ignores the selector, which is why 63
// succeeds there.
TEST_F(RenderPass, ColourSelectors)
{
    // An empty Slots list means that the message was refused before any renderer slot was called.
    struct Case {
        int32_t DataCode;
        int32_t Selector;
        uint32_t Result;
        Strings Slots;
    };
    const std::vector<Case> cases{
        {DATA_CODE_GREY_COLOR, 60, ERR_OK, {"RenderGreyChannel"}},
        {DATA_CODE_GREY_COLOR, 61, ERR_OK, {"RenderView"}},
        {DATA_CODE_GREY_SIGNED, 62, ERR_OK, {"RenderView"}},
        {DATA_CODE_GREY_SIGNED, 60, ERR_OK, {"RenderGreyChannel"}},
        {DATA_CODE_GREY_COLOR, 63, ERR_BAD_COLOR_SELECTOR, {}},
        {DATA_CODE_GREY_SIGNED, 0, ERR_BAD_COLOR_SELECTOR, {}},
        {DATA_CODE_GREY, 63, ERR_OK, {"RenderView"}},
    };
    for (const Case& selectorCase : cases) {
        SCOPED_TRACE(selectorCase.Selector);
        // Without this the slots of earlier rows would still be in the log and the comparison
        // would fail from the second row on.
        calls_.clear();
        HandOver(16, 16, 16, selectorCase.DataCode);
        ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
        EXPECT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, selectorCase.Selector).Result,
                  selectorCase.Result);
        EXPECT_EQ(Slots(), selectorCase.Slots);
    }
}

// Planes read the document's unsmoothed buffers, the view the smoothed ones:
// a single bright voxel is 255 in the planes' grey volume and smoothed down
// in the view's.
TEST_F(RenderPass, InputsByDataCodeAfterSmoothing)
{
    for (const int32_t code : {DATA_CODE_GREY, DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        SCOPED_TRACE(code);
        calls_.clear();
        HandOver(8, 8, 8, code);
        // Voxel (4, 4, 4) of the 8 x 8 x 8 volume: 4 + 8 x (4 + 32) = 292. At the centre even a
        // 5-wide neighbourhood, 2 to 6 on each axis, stays inside the volume.
        const size_t bright = 4 + 8 * (4 + 8 * 4);
        // The voxels are changed after the handover but before Prepare, because smoothing runs
        // inside Prepare and has to see the single bright voxel.
        std::fill(buffers_[0].begin(), buffers_[0].end(), 0);
        buffers_[0][bright] = 255;
        ASSERT_EQ(Prepare(kReload), ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result, ERR_OK);
        // Selector 61 is accepted for both colour codes and ignored for the grey one, so the same
        // message serves all three.
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 61).Result, ERR_OK);
        // Guards the two index accesses below; the plane was rendered first, so it is entry 0.
        ASSERT_EQ(calls_.size(), 2u);
        const SpyCall& plane = calls_[0];
        const SpyCall& view = calls_[1];
        EXPECT_EQ(plane.Grey, Buffer(0));
        EXPECT_EQ(plane.Grey[bright], 255);
        EXPECT_NE(view.Grey, Buffer(0));
        EXPECT_LT(view.Grey[bright], 255);
        EXPECT_GT(view.Grey[bright], 0);
        // The extra volume is work buffer 1 for both.
        EXPECT_EQ(plane.Extra, view.Extra);
        EXPECT_NE(view.Extra, view.Grey);
        // For this code the first colour channel is the smoothed one: the view gets a copy of it,
        // the plane the document's own.
        if (code == DATA_CODE_GREY_COLOR) {
            EXPECT_EQ(plane.Colour, Buffer(1));
            EXPECT_NE(view.Colour, Buffer(1));
        }
        // Here only the second colour channel is smoothed. The first reaches plane and view alike
        // as the document's buffer, so a change that smoothed channel 1 for this code would fail
        // here.
        if (code == DATA_CODE_GREY_SIGNED) {
            EXPECT_EQ(plane.Colour, Buffer(1));
            EXPECT_EQ(plane.SecondColour, Buffer(2));
            EXPECT_EQ(view.Colour, Buffer(1));
            EXPECT_NE(view.SecondColour, Buffer(2));
        }
    }
}

// Without smoothing there are no work buffers: the extra volume reads as the
// grey one, and the colour channels are the document's own buffers.
TEST_F(RenderPass, InputsWithoutWorkBuffers)
{
    for (const int32_t code : {DATA_CODE_GREY, DATA_CODE_GREY_COLOR, DATA_CODE_GREY_SIGNED}) {
        SCOPED_TRACE(code);
        calls_.clear();
        HandOver(8, 8, 8, code);
        ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
        ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 61).Result, ERR_OK);
        ASSERT_EQ(calls_.size(), 1u);
        const SpyCall& view = calls_[0];
        EXPECT_EQ(view.Grey, Buffer(0));
        EXPECT_EQ(view.Extra, Buffer(0));
        // A new renderer starts with the gray map's opacity curve, not a zero table.
        EXPECT_GT(view.Opacity255, 0);
        if (code == DATA_CODE_GREY_COLOR) {
            EXPECT_EQ(view.Colour, Buffer(1));
        }
        // Both channels are the document's own here, unlike after a reload, where the view's
        // second channel is a smoothed one.
        if (code == DATA_CODE_GREY_SIGNED) {
            EXPECT_EQ(view.Colour, Buffer(1));
            EXPECT_EQ(view.SecondColour, Buffer(2));
        }
    }
}

// A row of 8 voxels takes the packed pair of routines, a row of 6 the Mean8 and Mean5x5x5 pair.
// Geometry -2 drops the first of the pair, and a colour code adds Mean3x3x3 after the grey
// routines.
TEST_F(RenderPass, SmoothingChoice)
{
    // ColourSource is read only when Mean3x3x3 runs, so its 0 in the grey rows has no meaning.
    struct Case {
        const char* Name;
        int32_t Nx;
        int32_t DataCode;
        double Geometry;
        Strings Routines;
        // Source buffer of the colour routine, when one runs.
        size_t ColourSource;
    };
    const std::vector<Case> cases{
        {"row of 8", 8, DATA_CODE_GREY, 0.0, {"PackedSmoothA", "PackedSmoothB"}, 0},
        {"row of 6", 6, DATA_CODE_GREY, 0.0, {"Mean8", "Mean5x5x5"}, 0},
        {"geometry -2, row of 8", 8, DATA_CODE_GREY, -2.0, {"PackedSmoothB"}, 0},
        {"geometry -2, row of 6", 6, DATA_CODE_GREY, -2.0, {"Mean5x5x5"}, 0},
        {"colour", 6, DATA_CODE_GREY_COLOR, 0.0, {"Mean8", "Mean5x5x5", "Mean3x3x3"}, 1},
        {"signed colour",
         8,
         DATA_CODE_GREY_SIGNED,
         0.0,
         {"PackedSmoothA", "PackedSmoothB", "Mean3x3x3"},
         2},
    };
    for (const Case& smoothingCase : cases) {
        SCOPED_TRACE(smoothingCase.Name);
        filterCalls_.clear();
        HandOver(smoothingCase.Nx, 8, 8, smoothingCase.DataCode, [&](std::vector<uint8_t>& header) {
            PutDouble(header, INFO_GEOMETRY_CODE, smoothingCase.Geometry);
        });
        ASSERT_EQ(Prepare(kReload), ERR_OK);
        EXPECT_EQ(Routines(), smoothingCase.Routines);
        // Both grey routines read buffer 0, so the second does not work on the first one's output;
        // the colour routine reads channel 1 or 2 according to the data code.
        for (const FilterCall& call : filterCalls_) {
            const bool colour = call.Routine == "Mean3x3x3";
            EXPECT_EQ(call.Source, Buffer(colour ? smoothingCase.ColourSource : 0));
        }
        // At geometry 0 the first two calls are the grey pair, and a shared destination would let
        // the second result overwrite the first. Geometry -2 has no pair to compare.
        if (filterCalls_.size() >= 2 && smoothingCase.Geometry == 0.0) {
            EXPECT_NE(filterCalls_[0].Destination, filterCalls_[1].Destination);
        }
    }
}

// After the load's preparation (no smoothing) and a render, a reload smooths
// once and sets the smoothing flag; a further reload does not smooth again.
TEST_F(RenderPass, ReloadSmoothsOnceAfterTheLoadPreparation)
{
    HandOver(8, 8, 8, DATA_CODE_GREY);
    ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
    EXPECT_TRUE(filterCalls_.empty());
    EXPECT_FALSE(VolumeEngineProbe::Smoothing(*gEngine));
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_A, 1).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, kReload).Result, ERR_OK);
    EXPECT_EQ(Routines(), (Strings{"PackedSmoothA", "PackedSmoothB"}));
    EXPECT_TRUE(VolumeEngineProbe::Smoothing(*gEngine));
    // A light preparation: the orientation renderer keeps its frames.
    EXPECT_EQ(orientationCalls_.end()[-2], "SaveFrames");
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, kReload).Result, ERR_OK);
    // Still the two calls of the first reload; smoothing again would make it four.
    EXPECT_EQ(filterCalls_.size(), 2u);
}

// A camera left pending is applied by the next preparation: vectors, 3D mode and zoom are all in
// place when the message returns. The pending 150 becomes zoom 1.5, so it is divided by 100.
TEST_F(RenderPass, ReloadHandsAWaitingCameraOver)
{
    HandOver(8, 8, 8, DATA_CODE_GREY);
    ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
    VolumeEngineProbe::SetCameraPending(*gEngine, 150);
    // Emptied so that the last entry checked below can only come from the reload and not from the
    // first preparation.
    orientationCalls_.clear();
    ASSERT_EQ(Msg3DCall(ECM_PREPARE_RENDER, kReload).Result, ERR_OK);
    EXPECT_EQ(orientationCalls_.back(), "SetVectors (1, 0, 0)");
    EXPECT_EQ(VolumeEngineProbe::Mode3D(*gEngine), VIEW3D_MODE_NORMAL);
    EXPECT_DOUBLE_EQ(VolumeEngineProbe::Zoom(*gEngine), 1.5);
}

// Three states in turn: other sampling with work buffers answers ERR_BAD_INDEX, precomputed
// sampling without work buffers answers ERR_NULL_OBJECT, and only both together let a level
// through.
TEST_F(RenderPass, FilterLevelsNeedPrecomputedSamplingAndWorkBuffers)
{
    HandOver(8, 8, 8, DATA_CODE_GREY);
    ASSERT_EQ(Prepare(kReload), ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_FILTER_VOLUME, 16).Result, ERR_BAD_INDEX);

    const auto precomputed = [](std::vector<uint8_t>& header) {
        PutDouble(header, INFO_SAMPLING_KIND, SAMPLING_PRECOMPUTED);
    };
    HandOver(8, 8, 8, DATA_CODE_GREY, precomputed);
    ASSERT_EQ(Prepare(ECC_PREPARE_AFTER_LOAD), ERR_OK);
    EXPECT_EQ(Msg3DCall(ECM_FILTER_VOLUME, 16).Result, ERR_NULL_OBJECT);

    HandOver(8, 8, 8, DATA_CODE_GREY, precomputed);
    ASSERT_EQ(Prepare(kReload), ERR_OK);
    // With precomputed sampling the reload provides the work buffers but runs no filter itself;
    // the routines run when a level is asked for.
    EXPECT_TRUE(filterCalls_.empty());
    EXPECT_EQ(Msg3DCall(ECM_FILTER_VOLUME, 48).Result, ERR_OK);
    EXPECT_EQ(Routines(), (Strings{"PackedSmoothA", "Mean3x3x3"}));
    // Level 48 leaves the 3D view on work buffer 2, PackedSmoothA's output.
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1).Result, ERR_OK);
    EXPECT_EQ(calls_.back().Grey, filterCalls_[0].Destination);
    // Level 17 puts the view back on the unfiltered volume. The change shows only in what the next
    // render receives, hence the view message after each level.
    EXPECT_EQ(Msg3DCall(ECM_FILTER_VOLUME, 17).Result, ERR_OK);
    ASSERT_EQ(Msg3DCall(ECM_EXECUTE, ECC_EXECUTE_VIEW, 1).Result, ERR_OK);
    EXPECT_EQ(calls_.back().Grey, Buffer(0));
}

}  // namespace
}  // namespace quadrel::test
