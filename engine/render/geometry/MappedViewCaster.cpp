/*
 * Casts rays through precomputed sample-map entries and turns what they gather into two 8-bit
 * images. RenderMappedRays sets up a MappedPass, whose Allocate must succeed before Run, because
 * Run uses the totals buffer and the attenuation table unchecked. Each ray is started, marched
 * along its column of entries and written to its pixel. Totals are the exception: rays leave raw
 * sums in a shared buffer, and a second sweep makes bytes of them once the largest sum is known.
 */
#include "engine/render/geometry/MappedViewCaster.h"

#include <cstddef>
#include <memory>
#include <new>

#include "engine/render/RowGrains.h"
#include "engine/render/geometry/AcquisitionCell.h"
#include "engine/render/geometry/AcquisitionRayEngine.h"
#include "engine/render/geometry/MappedSampling.h"
#include "engine/render/ray_accumulators.h"

namespace quadrel {

namespace {

// What a mode reads of each step.
struct MappedNeeds {
    bool greyComposite = false;
    bool extraComposite = false;
    bool maximum = false;
    bool minimum = false;
    bool total = false;
    bool greyAttenuated = false;
    bool extraAttenuated = false;

    explicit MappedNeeds(const MappedViewMode& mode)
    {
        using enum MappedQuantity;
        // The attenuated flags come first because the composite flags build on them: the
        // attenuated sum weights each opacity by its compositor's transmittance, so that
        // compositor must run even when its own image is not shown.
        greyAttenuated = ShowsQuantity(mode, GreyAttenuated);
        extraAttenuated = ShowsQuantity(mode, ExtraAttenuated);
        greyComposite = ShowsQuantity(mode, GreyComposite) ||
                        ShowsQuantity(mode, GreyCompositeFirst) || greyAttenuated;
        extraComposite = ShowsQuantity(mode, ExtraComposite) || extraAttenuated;
        maximum = ShowsQuantity(mode, Maximum);
        minimum = ShowsQuantity(mode, Minimum);
        total = ShowsQuantity(mode, Total);
    }

    // greyAttenuated needs no mention here, since it already implies greyComposite.
    [[nodiscard]] bool GreyValue() const { return greyComposite || maximum || minimum || total; }
    [[nodiscard]] bool Attenuated() const { return greyAttenuated || extraAttenuated; }
};

// The per-ray quantities of one pixel.
struct MappedRay {
    TransmittanceCompositor grey;
    TransmittanceCompositor extra;
    MaximumTracker maximum;
    MinimumPositiveTracker minimum;
    RaySum total;
    StepAttenuatedSum attenuated;
};

// While rays are cast, the tables and settings are only read, each ray gathers into its own
// MappedRay, and each pixel has its own index in the images and in work_. That lets row ranges run
// side by side without locks; keep new per-ray state out of the members.
class MappedPass {
public:
    MappedPass(const MappedViewInputs& in, const MappedViewMode& mode,
               MappedCompositeStart compositeStart)
        : in_(in), mode_(mode), needs_(mode), compositeStart_(compositeStart), totals_(255.0, true)
    {
    }

    // The buffers of the pass; false when one cannot be allocated.
    [[nodiscard]] bool Allocate()
    {
        if (needs_.total) {
            const size_t pixels = static_cast<size_t>(in_.width) * static_cast<size_t>(in_.height);
            // Zeroed and sized for the whole image, not just the box: WriteTotals scans every
            // pixel, and those no ray reaches must count as a sum of 0.
            work_.reset(new (std::nothrow) int32_t[pixels]());
            if (!work_) {
                return false;
            }
        }
        return !needs_.Attenuated() || attenuation_.Build(in_.box);
    }

    // Casts the rays of the box, view rows shared out by `rows`; the total modes
    // then scale by the pass maximum, found on the calling thread.
    void Run(const ParallelRows& rows)
    {
        const RenderBox& box = in_.box;
        // Box bounds are inclusive, hence the + 1: x0 = 10 and x1 = 19 make 10 columns. The 64-bit
        // type carries over into the entry index, where width x height x depth may exceed 32 bits.
        const auto width = int64_t{box.x1} - box.x0 + 1;
        const auto depth = int64_t{box.z1} - box.z0 + 1;
        rows.Run(box.y1 - box.y0 + 1, kViewRowGrain, [&](int32_t first, int32_t end) {
            for (int32_t y = box.y0 + first; y < box.y0 + end; ++y) {
                for (int32_t x = box.x0; x <= box.x1; ++x) {
                    // With width 10 and depth 50, the third pixel of the second box row is column
                    // 1 x 10 + 2 = 12, so its entries start at 600.
                    const int64_t column = (int64_t{y} - box.y0) * width + (int64_t{x} - box.x0);
                    const SampleMapEntry* entries = in_.entries + column * depth;
                    MappedRay ray;
                    StartRay(ray);
                    // The coarse start fits only this pair of quantities: it skips entries by
                    // opacity alone, which would falsify a maximum, a minimum, a total or the
                    // depth position of an attenuated sum.
                    if (mode_.primary == MappedQuantity::GreyComposite &&
                        mode_.companion == MappedQuantity::ExtraComposite &&
                        compositeStart_ == MappedCompositeStart::CoarseSearch) {
                        MarchAfterCoarseSearch(entries, depth, ray);
                    } else {
                        March(entries, depth, ray);
                    }
                    const size_t pixel = static_cast<size_t>(y) * static_cast<size_t>(in_.width) +
                                         static_cast<size_t>(x);
                    Write(mode_.primary, ray, in_.primary, pixel);
                    Write(mode_.companion, ray, in_.companion, pixel);
                }
            }
        });
        // Has to wait until all rows are done, as the scale depends on the sum of every ray.
        if (needs_.total) {
            WriteTotals();
        }
    }

private:
    void StartRay(MappedRay& ray) const
    {
        ray.grey.Start(in_.startTransmittance);
        ray.extra.Start(in_.startTransmittance);
        if (needs_.Attenuated()) {
            ray.attenuated.Start(attenuation_.Table(), attenuation_.Count(),
                                 attenuation_.FirstEntry());
        }
    }

    [[nodiscard]] int32_t Sample(const uint8_t* volume, const SampleMapEntry& entry) const
    {
        return MappedSample(volume, entry, in_.samplesPerLine, in_.frameStride);
    }

    // One flagged entry with its grey and extra samples into every quantity the
    // mode reads; the extra one only while its transmittance lasts.
    void Take(int32_t grey, int32_t extra, MappedRay& ray) const
    {
        if (needs_.greyComposite) {
            const int32_t opacity = in_.opacity[grey];
            // Taken before grey.Add, so the entry is weighted by the transmittance that reaches
            // it, not by what it leaves behind.
            if (needs_.greyAttenuated) {
                ray.attenuated.Add(opacity, ray.grey.transmittance);
            }
            ray.grey.Add(opacity, grey);
        }
        if (needs_.maximum) {
            ray.maximum.Add(grey);
        }
        if (needs_.minimum) {
            ray.minimum.Add(grey);
        }
        if (needs_.total) {
            ray.total.Add(grey);
        }
        // Repeats the callers' test because MarchGroups fetches ahead: if the second entry of a
        // group uses up the transmittance, the samples already read for the third and fourth are
        // dropped here.
        if (needs_.extraComposite && ray.extra.transmittance > 0) {
            const int32_t opacity = in_.opacity[extra];
            if (needs_.extraAttenuated) {
                ray.attenuated.Add(opacity, ray.extra.transmittance);
            }
            ray.extra.Add(opacity, extra);
        }
    }

    [[nodiscard]] bool Ended(const MappedRay& ray) const
    {
        // With grey at 0 and extra at 200, GreySpent stops the ray while BothSpent goes on until
        // extra reaches 0 too.
        switch (mode_.end) {
            case MappedRayEnd::GreySpent:
                return ray.grey.transmittance == 0;
            case MappedRayEnd::BothSpent:
                return ray.grey.transmittance == 0 && ray.extra.transmittance == 0;
            default:
                return false;
        }
    }

    // A ray that may end early samples entry by entry; one that runs through
    // the box samples four entries at a time, then steps through them.
    void March(const SampleMapEntry* entries, int64_t depth, MappedRay& ray) const
    {
        // Fetching in groups could read up to three samples past the end of a ray that stops
        // early; a ray that never stops wastes none.
        if (mode_.end != MappedRayEnd::Never) {
            MarchEntries(entries, depth, ray);
        } else {
            MarchGroups(entries, depth, ray);
        }
    }

    void MarchEntries(const SampleMapEntry* entries, int64_t depth, MappedRay& ray) const
    {
        for (int64_t z = 0; z < depth; ++z) {
            const SampleMapEntry& entry = entries[z];
            if (entry.flag == 1) {
                const int32_t grey = needs_.GreyValue() ? Sample(in_.grey, entry) : 0;
                // The 0 is only a filler that Take ignores. A mode without an extra quantity never
                // reads in_.extra.
                const int32_t extra = needs_.extraComposite && ray.extra.transmittance > 0
                                          ? Sample(in_.extra, entry)
                                          : 0;
                Take(grey, extra, ray);
            }
            // Advances on unflagged entries as well, so that the depth weight follows the position
            // in the box and not the number of samples taken.
            ray.attenuated.Advance();
            if (Ended(ray)) {
                return;
            }
        }
    }

    void MarchGroups(const SampleMapEntry* entries, int64_t depth, MappedRay& ray) const
    {
        int32_t grey[4] = {};
        int32_t extra[4] = {};
        for (int64_t start = 0; start < depth; start += 4) {
            const SampleMapEntry* group = entries + start;
            // The last group may be short: depth 10 gives groups of 4, 4 and 2.
            const auto count = static_cast<size_t>(depth - start < 4 ? depth - start : 4);
            if (needs_.GreyValue()) {
                // The result can be ignored: false means the group has no flagged entry, so the
                // loop below takes none of the values left over from the group before.
                static_cast<void>(MappedSampleGroup(in_.grey, group, count, in_.samplesPerLine,
                                                    in_.frameStride, grey));
            }
            if (needs_.extraComposite && ray.extra.transmittance > 0) {
                static_cast<void>(MappedSampleGroup(in_.extra, group, count, in_.samplesPerLine,
                                                    in_.frameStride, extra));
            }
            for (size_t i = 0; i < count; ++i) {
                if (group[i].flag == 1) {
                    Take(grey[i], extra[i], ray);
                }
                ray.attenuated.Advance();
            }
        }
    }

    // Mode 0 of the geometry 1/4 class: every fourth entry until a flagged one
    // shows either volume with a non-zero opacity, then from the entry after the
    // previous coarse one (the first entry again on a hit there) one by one.
    void MarchAfterCoarseSearch(const SampleMapEntry* entries, int64_t depth, MappedRay& ray) const
    {
        int64_t z = 0;
        for (; z < depth; z += 4) {
            const SampleMapEntry& entry = entries[z];
            // The flag is tested first because an unflagged entry has no sample to fetch. Probing
            // leaves the ray's transmittance alone, so the march that follows still begins from
            // the start value.
            if (entry.flag == 1 && (in_.opacity[Sample(in_.grey, entry)] != 0 ||
                                    in_.opacity[Sample(in_.extra, entry)] != 0)) {
                break;
            }
        }
        // Without a hit the ray keeps its start state, and Write shows the curve value for that.
        if (z >= depth) {
            return;
        }
        // A hit at 8 restarts at 5, since probe 4 was already found empty but 5 to 7 were not
        // looked at; the remaining depth shrinks by the same 5.
        March(entries + (z == 0 ? 0 : z - 3), depth - (z == 0 ? 0 : z - 3), ray);
    }

    void Write(MappedQuantity quantity, MappedRay& ray, uint8_t* image, size_t pixel)
    {
        // The curve goes with the quantity, not with the image it lands in: GreyComposite reads
        // the companion curve even when it is the primary image, and GreyCompositeFirst is the
        // same composite through the primary curve.
        switch (quantity) {
            case MappedQuantity::GreyComposite:
                image[pixel] = in_.companionCurve[ray.grey.CurveIndex()];
                break;
            case MappedQuantity::GreyCompositeFirst:
                image[pixel] = in_.primaryCurve[ray.grey.CurveIndex()];
                break;
            case MappedQuantity::ExtraComposite:
                image[pixel] = in_.primaryCurve[ray.extra.CurveIndex()];
                break;
            case MappedQuantity::Maximum:
                // The mask keeps the index within 0 to 255.
                image[pixel] = curves_.maximum[static_cast<size_t>(ray.maximum.CurveIndex() & 255)];
                break;
            case MappedQuantity::Minimum:
                image[pixel] = curves_.minimum[static_cast<size_t>(ray.minimum.CurveIndex() & 255)];
                break;
            case MappedQuantity::Total:
                // Stores the raw sum only; the image byte follows in WriteTotals.
                work_[pixel] = ray.total.sum;
                break;
            case MappedQuantity::GreyAttenuated:
            case MappedQuantity::ExtraAttenuated:
                image[pixel] = curves_.attenuated[static_cast<size_t>(ray.attenuated.CurveIndex())];
                break;
        }
    }

    void WriteTotals()
    {
        uint8_t* image = mode_.primary == MappedQuantity::Total ? in_.primary : in_.companion;
        const size_t pixels = static_cast<size_t>(in_.width) * static_cast<size_t>(in_.height);
        // Two sweeps are needed: every sum must be raised into the maximum and Finish called
        // before the first CurveIndex, or early pixels would be scaled differently from late ones.
        for (size_t i = 0; i < pixels; ++i) {
            totals_.Raise(work_[i]);
        }
        totals_.Finish();
        for (size_t i = 0; i < pixels; ++i) {
            image[i] = curves_.sum[static_cast<size_t>(totals_.CurveIndex(work_[i]))];
        }
    }

    // A reference, so the inputs must outlive the pass.
    const MappedViewInputs& in_;
    MappedViewMode mode_;
    MappedNeeds needs_;
    MappedCompositeStart compositeStart_;
    GreyQuantityCurves curves_;
    BoxAttenuation attenuation_;
    // Stays null unless the mode shows a total.
    std::unique_ptr<int32_t[]> work_;
    SumNormaliser totals_;
};

}  // namespace

uint32_t RenderMappedRays(const MappedViewInputs& in, const MappedViewMode& mode,
                          MappedCompositeStart compositeStart, const ParallelRows& rows)
{
    MappedPass pass(in, mode, compositeStart);
    // Allocation comes before any ray is cast, so a failure returns before either image is
    // written.
    if (!pass.Allocate()) {
        return ERR_NULL_OBJECT;
    }
    pass.Run(rows);
    return ERR_OK;
}

}  // namespace quadrel
