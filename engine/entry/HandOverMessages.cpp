/*
 * Moves a box extraction or a slice stack from the engine to the second engine in two phases.
 * GatherParts and CheckHandOver first collect and judge everything in a local HandOverParts; then
 * HandOver stores the header, passes the volumes, prepares the renderer and replays the settings
 * kept in DispatchMemo. Both handlers share that path and differ in one flag.
 */
#include "engine/entry/HandOverMessages.h"

#include <algorithm>
#include <array>
#include <memory>

#include "engine/core/EngineGlobals.h"
#include "engine/core/SecondVolumeEngine.h"
#include "engine/core/VolumeEngine.h"
#include "engine/document/InfoBlock.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/render/BoxVolume.h"

namespace quadrel {

namespace {

// The orientation index a slice stack is handed over with.
constexpr uint16_t kSliceStackOrientation = 2;
// CreateSecondEngine makes the engine keep its view in this slot, so a box hand-over can restore
// it from here.
constexpr int16_t kSecondSnapshotSlot = 2;

// What the engine hands over, gathered and checked before the second engine
// changes.
struct HandOverParts {
    std::array<uint8_t, SCAN_INFO_BLOCK_BYTES> Header{};
    uint16_t GridFlag = 0;
    uint16_t Orientation = 0;
    int32_t DataCode = 0;
    // Slots 0 and 1 are fetched for each data code, slot 2 for both grey codes and slot 3 for
    // DATA_CODE_GREY_SIGNED; a slot not fetched stays null, which HandOver tests.
    std::array<std::shared_ptr<BoxVolume>, 4> Volumes;
};

// Stops at the first failing step and returns its status; parts may then be half filled, so the
// caller must drop it.
uint32_t GatherParts(const VolumeEngine& engine, bool sliceStack, HandOverParts& parts)
{
    uint16_t presetIndex = 0;
    uint32_t status = sliceStack
                          ? engine.BuildSliceStackHeader(parts.Header.data(), parts.GridFlag,
                                                         presetIndex)
                          : engine.BuildBoxHeader(parts.Header.data(), parts.GridFlag,
                                                  presetIndex);
    if (status != ERR_OK) {
        return status;
    }
    parts.Orientation = sliceStack ? kSliceStackOrientation : presetIndex;
    ScanInfoBlock header;
    header.CopyFrom(parts.Header.data());
    // A data code that cannot be converted counts as 0 instead of ending the hand-over here.
    parts.DataCode = TruncToInt32(header.ReadDouble(INFO_DATA_CODE)).value_or(0);
    status = engine.GetBoxVolumes(parts.Volumes[0], parts.Volumes[1]);
    if (status == ERR_OK &&
        (parts.DataCode == DATA_CODE_GREY_COLOR || parts.DataCode == DATA_CODE_GREY_SIGNED)) {
        status = engine.GetBoxVolume3(parts.Volumes[2]);
    }
    if (status == ERR_OK && parts.DataCode == DATA_CODE_GREY_SIGNED) {
        status = engine.GetBoxVolume4(parts.Volumes[3]);
    }
    return status;
}

// The settings the entry remembered from before the second engine.
void ReplaySettings(SecondVolumeEngine& second, bool withGamma)
{
    static_cast<void>(second.SetGrayWindow(DispatchMemo.GrayLow, DispatchMemo.GrayHigh));
    if (withGamma) {
        static_cast<void>(second.SetGamma(DispatchMemo.Gamma));
    }
    // The rebuild comes after the setters so that it follows the new window and gamma.
    static_cast<void>(second.RebuildGrayTables());
}

void ReplayView(SecondVolumeEngine& second)
{
    for (size_t plane = 0; plane < DispatchMemo.ViewSize.size(); ++plane) {
        const ViewSizeMemo& size = DispatchMemo.ViewSize[plane];
        // The memo's index is an offset from PLANE_A: entry 0 is PLANE_A, entry 1 is PLANE_A + 1.
        static_cast<void>(
            second.SetViewSize(PLANE_A + static_cast<int32_t>(plane), size.Width, size.Height));
    }
    static_cast<void>(second.SetRenderMode(static_cast<uint16_t>(DispatchMemo.RenderMode)));
    static_cast<void>(second.SetImageMix(DispatchMemo.ImageMix));
}

uint32_t HandOver(bool sliceStack)
{
    VolumeEngine& engine = *gEngine;
    SecondVolumeEngine& second = *gSecondVolumeEngine;
    HandOverParts parts;
    uint32_t gathered = GatherParts(engine, sliceStack, parts);
    if (gathered == ERR_OK) {
        // The header rule before the second engine takes anything.
        ScanInfoBlock header;
        header.CopyFrom(parts.Header.data());
        gathered = SecondVolumeEngine::CheckHandOver(header, parts.Volumes);
    }
    if (gathered != ERR_OK) {
        return gathered;
    }
    // parts ends with this call, while the scratch buffer stays until the second engine is ended,
    // so SetVolumeHeader gets the buffer's address. Both hold SCAN_INFO_BLOCK_BYTES, so the copy
    // fits exactly.
    std::copy(parts.Header.begin(), parts.Header.end(), gScratchBuffer.get());
    DispatchMemo.SecondGridFlag = static_cast<int16_t>(parts.GridFlag);
    DispatchMemo.SecondOrientation = static_cast<int16_t>(parts.Orientation);
    static_cast<void>(
        second.SetVolumeHeader(gScratchBuffer.get(), parts.GridFlag, parts.Orientation));
    static_cast<void>(second.SetVolumeData(parts.Volumes[0], parts.Volumes[1]));
    if (parts.Volumes[2]) {
        static_cast<void>(second.SetVolumeData2(parts.Volumes[2]));
    }
    if (parts.Volumes[3]) {
        static_cast<void>(second.SetVolumeSlices(parts.Volumes[3]));
    }
    const uint32_t status = second.PrepareRenderer(0);
    // The view is restored even when the preparation failed, because the status is tested further
    // down.
    if (!sliceStack) {
        static_cast<void>(engine.RestoreViewSnapshot(kSecondSnapshotSlot, true));
    }
    ReplaySettings(second, !sliceStack);
    // After a failed preparation the gray settings are already replayed, but view sizes, render
    // mode and image mix are not.
    if (status != ERR_OK) {
        return status;
    }
    ReplayView(second);
    return status;
}

}  // namespace

uint32_t SecondEngineLoadMessage(const Msg3DRequest&, Msg3DReply&)
{
    return HandOver(false);
}

uint32_t SecondEngineLoadFullMessage(const Msg3DRequest&, Msg3DReply&)
{
    return HandOver(true);
}

}  // namespace quadrel
