/*
 * Maps one model point to a voxel offset and three interpolation weights, in sixteenths of a
 * frame, line or sample step. ReferenceProbeMap picks a path by geometry; that path works out
 * depth, frame and line in fixed point, and Finish range-checks them and splits them into index
 * and weight. A refused point comes back as a default ReferencePoint, so callers test `inside`
 * before using the offset.
 */
#include "tests/reference/geometry/ProbeReference.h"

#include <cmath>

namespace quadrel::geometry_test {

namespace {

// One Newton step refines the quotient, so the last bits can differ from a plain 1.0f / q. Zero
// gives NaN, as infinity times 0 enters the step.
float Reciprocal(float q)
{
    const float r = 1.0f / q;
    return r + r - (q * r) * r;
}

ReferencePoint Finish(const ProbeReferenceInputs& in, int32_t frameEntry, int32_t lineEntry,
                      int32_t depth, float z)
{
    ReferencePoint out;
    // 37 sixteenths are index 2 with weight 5. The shift rounds down, so -1 stays negative and is
    // refused, where a division by 16 would give index 0.
    const int32_t f = frameEntry >> 4;
    const int32_t l = lineEntry >> 4;
    const int32_t d = depth >> 4;
    // Stopping one short of each count leaves a next neighbour to interpolate with. Line entries
    // come from an unsigned table and need no lower test; the negated comparison also refuses a
    // NaN z.
    if (f < 0 || f >= in.frameCount - 1 || l >= in.lineCount - 1 || d < 0 ||
        d >= in.sampleCount - 1 || !(z >= 0.0f)) {
        return out;
    }
    out.inside = true;
    out.offset = int64_t{f} * in.frameStride + int64_t{l} * in.sampleCount + d;
    out.frameWeight = frameEntry & 15;
    out.lineWeight = lineEntry & 15;
    out.sampleWeight = depth & 15;
    return out;
}

ReferencePoint TwoRadii(const ProbeReferenceInputs& in, float x, float y, float z)
{
    const float a = std::sqrt(y * y + z * z) - in.frameRadius;
    if (!(a > 0.0f)) {
        return {};
    }
    const float s = std::sqrt(a * a + x * x);
    // With a = 8, x = 6 and lineRadius = 6, s is 10: geometry 1 gives (10 - 6) * 16 = 64, sample
    // 4; geometry 4 gives 10 * (2 / 8) * 16 = 40, sample 2 with weight 8.
    const float d = in.geometry == 1 ? (s - in.lineRadius) * 16.0f
                                     : s * ((a - in.lineRadius) / a) * 16.0f;
    const float lineRatio = x * Reciprocal(a) * 1024.0f;
    const float frameRatio = y * Reciprocal(z) * 1024.0f;
    // Negative slopes wrap into the upper half of the table: -0.5 becomes -512, then index 65024.
    const auto lineIndex = static_cast<uint16_t>(static_cast<int16_t>(ReferenceConvert(lineRatio)));
    const auto frameIndex =
        static_cast<uint16_t>(static_cast<int16_t>(ReferenceConvert(frameRatio)));
    return Finish(in, in.frameLookup[frameIndex], in.lineLookup[lineIndex], ReferenceConvert(d), z);
}

ReferencePoint ParallelFrames(const ProbeReferenceInputs& in, float x, float y, float z)
{
    int32_t depth = 0;
    int32_t t = 0;
    if (in.geometry == 2) {
        const float rho = std::sqrt(x * x + z * z);
        depth = ReferenceConvert((rho - in.lineRadius) * 16.0f);
        t = ReferenceConvert(x * Reciprocal(z) * 1024.0f);
    } else {
        depth = ReferenceConvert((z - in.lineRadius) * 16.0f);
        const float lateral = (x + in.halfLineSpan) * 32.0f;
        t = ReferenceConvert(lateral);
        // From 32768 on, the int16_t cast below would wrap a position to the negative side of the
        // table.
        if (t < 0 || int64_t{t} >= int64_t{32} * in.largestExtent || lateral >= 32768.0f) {
            return {};
        }
    }
    const int32_t frame = ReferenceConvert((y + in.halfExtentY) * 16.0f);
    const int32_t line = in.lineLookup[static_cast<uint16_t>(static_cast<int16_t>(t))];
    return Finish(in, frame, line, depth, z);
}

}  // namespace

ReferencePoint ReferenceProbeMap(const ProbeReferenceInputs& in, float x, float y, float z)
{
    return in.geometry == 1 || in.geometry == 4 ? TwoRadii(in, x, y, z)
                                                : ParallelFrames(in, x, y, z);
}

}  // namespace quadrel::geometry_test
