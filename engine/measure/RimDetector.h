#pragma once
// The rim detector of the automatic breast outline: on a 256 x 256 mask (255
// region, 0 background, row stride 256) it labels the region's 4-connected
// components, cleans and smooths them, grows them along the edge image and
// keeps the component that holds the image centre (row 128, column 128).
//
// Stages, in order (their least forms, stated in docs/architecture.md):
// seeds (the 255 pixels); labelling (FindRoot over 4-neighbours) and merging
// (ResolveLabels); cleaning 1 drops region components smaller than the working
// size 64 / 2 pixels, cleaning 2 background components (holes) smaller than it;
// rim smoothing, a 3 x 3 majority; relabelling; the rim trace, which gives up on a
// region without any rim pixel (debug-log record, qexException); relabelling; the
// rim search and the refinement loop, each pass growing the region into the
// 4-neighbours whose edge value is below the reference level; the final adjustment
// loop, 3 x 3 majorities. Each loop ends after a pass that changes nothing, at the
// latest after 32 passes. The tables are owned vectors (no 6.7 MB block).

#include <cstdint>
#include <span>
#include <vector>

namespace quadrel {

class RimDetector {
public:
    static constexpr int32_t kSide = 256;
    static constexpr int32_t kPixels = kSide * kSide;
    // The label of a pixel outside the region, and the root FindRoot gives for a label
    // outside the table.
    static constexpr int32_t kNoLabel = kPixels;
    static constexpr int32_t kEndOfList = -1;
    static constexpr int32_t kLongestLoop = 32;

    RimDetector();

    // mask and output may be the same image (both at least 65,536 bytes, else
    // qexInvalidArgument). output becomes 255 on the region holding the centre and 0
    // elsewhere; all 0 when the centre lies outside every region.
    void Run(std::span<const uint8_t> mask, std::span<const uint8_t> edge,
             std::span<uint8_t> output, int32_t referenceLevel);

    // Follows the parent table from the label to its root and points every entry on the way
    // straight at the root.
    [[nodiscard]] int32_t FindRoot(int32_t label);
    // Presets the resolved table to kNoLabel, then stores the root of every labelled pixel's
    // label in row order; unlabelled pixels keep kNoLabel.
    void ResolveLabels();
    // Appends entry to the list starting at head by walking the next chain to its -1 end; a
    // head of -1 takes the entry itself.
    void AppendToList(int32_t& head, int32_t entry);

    // The tables, for tests and the stages: the parent of each label, the label of each
    // pixel, the resolved root of each pixel and the next entry of each list entry.
    [[nodiscard]] std::span<int32_t> Parents() { return parents_; }
    [[nodiscard]] std::span<int32_t> PixelLabels() { return labels_; }
    [[nodiscard]] std::span<const int32_t> Resolved() const { return resolved_; }
    [[nodiscard]] std::span<int32_t> Next() { return next_; }

private:
    // Labels the region's 4-connected components and resolves them.
    void Relabel();
    // Labels the pixels of one value (region or background) and resolves them.
    void LabelValue(bool regionValue);
    // Flips the components of one value smaller than the working size to the other value.
    void DropSmallComponents(bool regionValue, int32_t workingSize);
    // One 3 x 3 majority pass; true when a pixel changed.
    bool Majority();
    // One growth pass into 4-neighbours whose edge value is below the level; true when the
    // region grew.
    bool Grow(std::span<const uint8_t> edge, int32_t referenceLevel);
    void RimTrace();

    std::vector<int32_t> parents_;
    std::vector<int32_t> labels_;
    std::vector<int32_t> resolved_;
    std::vector<int32_t> next_;
    // 1 on region pixels.
    std::vector<uint8_t> region_;
};

}  // namespace quadrel
