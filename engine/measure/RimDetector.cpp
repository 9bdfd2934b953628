/*
 * Turns a mask into a single cleaned region around the image centre, using union-find labelling on
 * pixel indices. Run copies the mask into region_, and the stages then edit that one 0/1 image in
 * place. LabelValue writes labels_ and parents_, and ResolveLabels flattens them into resolved_,
 * which the size filter and the final selection read. Those results describe region_ only until
 * the next edit, so labelling has to be repeated after a change. The tables are members reused by
 * every call, so one detector cannot serve two runs at once.
 */
#include "engine/measure/RimDetector.h"

#include <algorithm>
#include <numeric>

#include "engine/exceptions/qexException.h"
#include "engine/maths/CheckedConversion.h"
#include "engine/measure/MeasureLog.h"

namespace quadrel {

namespace {

constexpr size_t kStride = static_cast<size_t>(RimDetector::kSide);
constexpr size_t kCount = static_cast<size_t>(RimDetector::kPixels);
constexpr uint8_t kRegionMark = 255;
constexpr size_t kCentre = 128 * kStride + 128;

// The working size of the cleaning stages, from the detector's constants 64.0 and 2.0.
int32_t WorkingSize()
{
    return TruncToInt32(64.0 / 2.0).value_or(0);
}

}  // namespace

RimDetector::RimDetector()
    : parents_(kCount), labels_(kCount, kNoLabel), resolved_(kCount, kNoLabel),
      next_(kCount, kEndOfList), region_(kCount, 0)
{
    // Every label starts as its own root, so FindRoot gives an answer even before the first
    // labelling.
    std::iota(parents_.begin(), parents_.end(), 0);
}

int32_t RimDetector::FindRoot(int32_t label)
{
    if (label < 0 || label >= kPixels) {
        return kNoLabel;
    }
    int32_t root = label;
    // A parent outside the table ends the walk where it stands.
    while (parents_[static_cast<size_t>(root)] != root) {
        const int32_t parent = parents_[static_cast<size_t>(root)];
        if (parent < 0 || parent >= kPixels) {
            break;
        }
        root = parent;
    }
    // Second walk, for path compression: with parents 9 -> 5 -> 2, both 9 and 5 end up pointing at
    // 2. The root's own entry is not touched, even when the first walk stopped at a parent outside
    // the table.
    while (label != root) {
        const int32_t parent = parents_[static_cast<size_t>(label)];
        parents_[static_cast<size_t>(label)] = root;
        label = parent;
    }
    return root;
}

void RimDetector::ResolveLabels()
{
    std::fill(resolved_.begin(), resolved_.end(), kNoLabel);
    for (size_t pixel = 0; pixel < kCount; ++pixel) {
        const int32_t label = labels_[pixel];
        if (label >= 0 && label < kPixels) {
            resolved_[pixel] = FindRoot(label);
        }
    }
}

void RimDetector::AppendToList(int32_t& head, int32_t entry)
{
    if (entry < 0 || entry >= kPixels) {
        throw qex::qexOutOfRange();
    }
    // Clears whatever link an earlier use of the table left here; without this the new tail could
    // lead into an old chain.
    next_[static_cast<size_t>(entry)] = kEndOfList;
    if (head == kEndOfList) {
        head = entry;
        return;
    }
    int32_t last = head;
    while (next_[static_cast<size_t>(last)] != kEndOfList) {
        last = next_[static_cast<size_t>(last)];
    }
    next_[static_cast<size_t>(last)] = entry;
}

void RimDetector::LabelValue(bool regionValue)
{
    // Each new component takes its first pixel's index as label; a pixel joining two
    // labelled neighbours merges their roots into the smaller.
    std::iota(parents_.begin(), parents_.end(), 0);
    for (size_t pixel = 0; pixel < kCount; ++pixel) {
        if ((region_[pixel] != 0) != regionValue) {
            labels_[pixel] = kNoLabel;
            continue;
        }
        // Column 0 has no left neighbour: pixel 256 starts row 1, while pixel 255 ends row 0.
        const size_t column = pixel % kStride;
        const int32_t left = column > 0 ? labels_[pixel - 1] : kNoLabel;
        const int32_t up = pixel >= kStride ? labels_[pixel - kStride] : kNoLabel;
        if (left == kNoLabel && up == kNoLabel) {
            labels_[pixel] = static_cast<int32_t>(pixel);
            continue;
        }
        if (left == kNoLabel || up == kNoLabel) {
            labels_[pixel] = left == kNoLabel ? up : left;
            continue;
        }
        const int32_t a = FindRoot(left);
        const int32_t b = FindRoot(up);
        // Linking the larger root to the smaller keeps the root at the component's lowest pixel
        // index. Say pixels 1 and 3 are set in row 0 and 257 to 259 below them: 1 and 3 get their
        // own labels, 257 and 258 take label 1, and at 259 the roots 1 and 3 meet, so parents_[3]
        // becomes 1.
        parents_[static_cast<size_t>(std::max(a, b))] = std::min(a, b);
        labels_[pixel] = std::min(a, b);
    }
    // Labels given before a merge still name the old root, so they are resolved only once the scan
    // is complete.
    ResolveLabels();
}

void RimDetector::Relabel()
{
    LabelValue(true);
}

void RimDetector::DropSmallComponents(bool regionValue, int32_t workingSize)
{
    LabelValue(regionValue);
    // The extra slot counts the pixels of the other value, whose resolved label kNoLabel equals
    // kCount.
    std::vector<int32_t> sizes(kCount + 1, 0);
    for (size_t pixel = 0; pixel < kCount; ++pixel) {
        ++sizes[static_cast<size_t>(resolved_[pixel])];
    }
    // The pixels of each small component are chained from its root's head, then flipped.
    std::vector<int32_t> heads(kCount, kEndOfList);
    for (size_t pixel = 0; pixel < kCount; ++pixel) {
        const int32_t root = resolved_[pixel];
        // The test is strict: with a working size of 32, a component of 31 pixels is flipped and
        // one of 32 stays. It also keeps the chains short, which matters because each append walks
        // its whole chain.
        if (root != kNoLabel && sizes[static_cast<size_t>(root)] < workingSize) {
            AppendToList(heads[static_cast<size_t>(root)], static_cast<int32_t>(pixel));
        }
    }
    for (const int32_t head : heads) {
        for (int32_t entry = head; entry != kEndOfList; entry = next_[static_cast<size_t>(entry)]) {
            region_[static_cast<size_t>(entry)] = regionValue ? 0 : 1;
        }
    }
}

bool RimDetector::Majority()
{
    // Votes come from a copy, so pixels already rewritten in this pass do not influence later
    // ones.
    const std::vector<uint8_t> before = region_;
    bool changed = false;
    for (size_t y = 0; y < kStride; ++y) {
        for (size_t x = 0; x < kStride; ++x) {
            int votes = 0;
            for (size_t row = y > 0 ? y - 1 : 0; row <= std::min(y + 1, kStride - 1); ++row) {
                for (size_t column = x > 0 ? x - 1 : 0; column <= std::min(x + 1, kStride - 1);
                     ++column) {
                    votes += before[row * kStride + column];
                }
            }
            // The threshold stays at five where the window is clipped by the image edge. A corner
            // window has only four pixels, so a corner always becomes 0.
            const uint8_t value = votes >= 5 ? 1 : 0;
            changed = changed || value != before[y * kStride + x];
            region_[y * kStride + x] = value;
        }
    }
    return changed;
}

bool RimDetector::Grow(std::span<const uint8_t> edge, int32_t referenceLevel)
{
    // Testing against the copy limits a pass to one pixel of growth in each direction; reading
    // region_ directly would let growth run along the scan within a single pass.
    const std::vector<uint8_t> before = region_;
    bool grown = false;
    for (size_t pixel = 0; pixel < kCount; ++pixel) {
        if (before[pixel] != 0 || edge[pixel] >= referenceLevel) {
            continue;
        }
        const size_t x = pixel % kStride;
        const bool touches = (x > 0 && before[pixel - 1] != 0) ||
                             (x + 1 < kStride && before[pixel + 1] != 0) ||
                             (pixel >= kStride && before[pixel - kStride] != 0) ||
                             (pixel + kStride < kCount && before[pixel + kStride] != 0);
        if (touches) {
            region_[pixel] = 1;
            grown = true;
        }
    }
    return grown;
}

void RimDetector::RimTrace()
{
    // A rim pixel is a region pixel with a 4-neighbour outside the region or the image.
    for (size_t pixel = 0; pixel < kCount; ++pixel) {
        if (region_[pixel] == 0) {
            continue;
        }
        const size_t x = pixel % kStride;
        // The border tests come first so that the neighbour reads after them stay inside the
        // image.
        if (x == 0 || x + 1 == kStride || pixel < kStride || pixel + kStride >= kCount ||
            region_[pixel - 1] == 0 || region_[pixel + 1] == 0 || region_[pixel - kStride] == 0 ||
            region_[pixel + kStride] == 0) {
            // One rim pixel is enough. The first region pixel in scan order always qualifies, as
            // nothing above it is set, so the exception below is raised only for an empty region.
            return;
        }
    }
    throw qex::qexException(MEASURE_LOG_RECORD());
}

void RimDetector::Run(std::span<const uint8_t> mask, std::span<const uint8_t> edge,
                      std::span<uint8_t> output, int32_t referenceLevel)
{
    if (mask.size() < kCount || edge.size() < kCount || output.size() < kCount) {
        throw qex::qexInvalidArgument();
    }
    const int32_t workingSize = WorkingSize();
    for (size_t pixel = 0; pixel < kCount; ++pixel) {
        // The mask is fully read here and output is written only in the last loop, which is what
        // lets both be the same image. An exception from the rim trace therefore leaves output
        // unchanged.
        region_[pixel] = mask[pixel] == kRegionMark ? 1 : 0;
    }
    DropSmallComponents(true, workingSize);
    DropSmallComponents(false, workingSize);
    static_cast<void>(Majority());
    Relabel();
    RimTrace();
    Relabel();
    // The rim search is the first growth pass, the refinement loop the passes after it.
    static_cast<void>(Grow(edge, referenceLevel));
    for (int32_t pass = 0; pass < kLongestLoop; ++pass) {
        const bool grown = Grow(edge, referenceLevel);
        Relabel();
        if (!grown) {
            break;
        }
    }
    for (int32_t pass = 0; pass < kLongestLoop; ++pass) {
        const bool changed = Majority();
        Relabel();
        if (!changed) {
            break;
        }
    }
    // Each smoothing pass ends with a relabelling, so resolved_ matches the final region here.
    const int32_t centreRoot = resolved_[kCentre];
    for (size_t pixel = 0; pixel < kCount; ++pixel) {
        // Without the kNoLabel test, a centre in the background would match every other background
        // pixel and mark them 255.
        output[pixel] = centreRoot != kNoLabel && resolved_[pixel] == centreRoot ? kRegionMark : 0;
    }
}

}  // namespace quadrel
