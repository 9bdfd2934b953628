#pragma once
// The frame-recording and frame-blending state of one engine: the four frame
// tables (the document's picture tables A-D), the frame count and index, the
// record mode and the turn angle. The engine owns one and hands it to the renderer
// it creates, which resets it; a renderer of another engine never touches it. The
// tables stay the document's; the state only points at them, so the engine keeps
// the document alive while the state refers to it.

#include <cstdint>

#include "engine/document/PackedBlockTable.h"

namespace quadrel {

class FrameBlendState {
public:
    // Record mode that records nothing.
    static constexpr int32_t kRecordingOff = 100;
    // Frame index after a reset; it lies past every table, so nothing records.
    static constexpr int32_t kResetFrameIndex = 362;

    // Frame count 0, record mode off, frame index 362, no turn. The tables stay.
    void Reset();
    // Reset, and the four tables forgotten: their document is going away.
    void DropTables();

    // Table A receives primary images, table B companion images.
    void SetBlendTableGreyA(PictureTable* table) { greyA_ = table; }
    void SetBlendTableGreyB(PictureTable* table) { greyB_ = table; }
    void SetBlendTableColorA(PictureTable* table) { colorA_ = table; }
    void SetBlendTableColorB(PictureTable* table) { colorB_ = table; }

    // 1; 1111 for a frame count below 0 or above the tables' 361 entries (nothing
    // changes then).
    [[nodiscard]] uint32_t SetBlendState(int32_t frameCount, int32_t recordMode, int32_t turnAngle);
    // Stores any index; only 0 <= index < frame count records or blends. Returns 1.
    [[nodiscard]] uint32_t SetBlendFrameIndex(int32_t index);
    // Record mode off. Returns 1.
    [[nodiscard]] uint32_t ResetBlendWeight();

    [[nodiscard]] int32_t FrameIndex() const { return frameIndex_; }
    [[nodiscard]] int32_t FrameCount() const { return frameCount_; }
    [[nodiscard]] int32_t RecordMode() const { return recordMode_; }
    [[nodiscard]] int32_t TurnAngle() const { return turnAngle_; }
    [[nodiscard]] PictureTable* GreyA() const { return greyA_; }
    [[nodiscard]] PictureTable* GreyB() const { return greyB_; }
    [[nodiscard]] PictureTable* ColorA() const { return colorA_; }
    [[nodiscard]] PictureTable* ColorB() const { return colorB_; }

    // True when a fetched 3D image is to be stored: record mode on, frame count
    // not 0 and 0 <= frame index < frame count.
    [[nodiscard]] bool Recording() const;
    // True when `index` names a frame of the current count.
    [[nodiscard]] bool HoldsIndex(int32_t index) const;

private:
    int32_t frameIndex_ = kResetFrameIndex;
    int32_t frameCount_ = 0;
    int32_t recordMode_ = kRecordingOff;
    int32_t turnAngle_ = 0;
    PictureTable* greyA_ = nullptr;
    PictureTable* greyB_ = nullptr;
    PictureTable* colorA_ = nullptr;
    PictureTable* colorB_ = nullptr;
};

}  // namespace quadrel
