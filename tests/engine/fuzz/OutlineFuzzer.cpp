// Fuzz target: the automatic outlines and the contour shell on small inputs.
// Byte 0 picks the routine (0 the contour search, followed by type 4's outline
// engine when it answers false; 1 the breast outline; 2 the shell; 3 type 4 as
// a measurement runs it, through the manager's set-up and one key angle, with
// the whole reference box from the bytes: its pair across the axis as well as
// the range); the next bytes give the sides, the range, the point count and the
// axis or state (for 3 then the pair across the axis, 16 bits each, and the
// key angle), and the rest fills the image cyclically (or, for the shell, gives
// the contour as signed 16-bit coordinate pairs). Every routine must end with
// its answer or a qex exception, never a crash or an overrun.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/exceptions/qexException.h"
#include "engine/measure/AutoBreastWork.h"
#include "engine/measure/AutoLogAWork.h"
#include "engine/measure/AutoOutlineRange.h"
#include "engine/measure/ContourShell.h"
#include "engine/measure/LeastBreastStages.h"
#include "engine/measure/LeastLogAStages.h"
#include "engine/measure/MeasureManager.h"
#include "engine/measure/ThresholdOutline.h"
#include "quadrel/msg3d.h"

namespace {

class Bytes {
public:
    explicit Bytes(std::span<const uint8_t> data) : data_(data) {}
    uint8_t Next() { return at_ < data_.size() ? data_[at_++] : 0; }
    int16_t Next16()
    {
        const uint16_t high = Next();
        return static_cast<int16_t>((high << 8) | Next());
    }
    [[nodiscard]] std::span<const uint8_t> Rest() const { return data_.subspan(std::min(at_, data_.size())); }

private:
    std::span<const uint8_t> data_;
    size_t at_ = 0;
};

std::vector<uint8_t> ImageOf(std::span<const uint8_t> fill, int32_t width, int32_t height)
{
    std::vector<uint8_t> image(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (size_t i = 0; i < image.size() && !fill.empty(); ++i) {
        image[i] = fill[i % fill.size()];
    }
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes bytes(std::span<const uint8_t>(data, size));
    const uint8_t routine = bytes.Next() % 4;
    // Sides up to 255 (the search needs more than 100, the breast outline at most 254).
    const int32_t width = bytes.Next();
    const int32_t height = bytes.Next();
    const int32_t start = bytes.Next16();
    const int32_t end = bytes.Next16();
    const int32_t points = bytes.Next();
    const uint8_t choice = bytes.Next();
    const char axis = choice % 3 == 0 ? 'X' : choice % 3 == 1 ? 'Y' : 'Z';
    try {
        if (routine == 0) {
            std::vector<uint8_t> image = ImageOf(bytes.Rest(), width, height);
            quadrel::LeastLogAStages stages;
            quadrel::AutoLogAWork work(stages);
            quadrel::AutoLogAInput input{axis, start, end, width, height, image, 5, points};
            std::vector<quadrel::Point2D> out;
            if (!quadrel::RunAutoLogA(work, input, out)) {
                // As type 4 does: the outline engine on the image afresh.
                const std::vector<uint8_t> fresh = ImageOf(bytes.Rest(), width, height);
                std::copy(fresh.begin(), fresh.end(), image.begin());
                quadrel::TraceThresholdOutline(work, input, out);
            }
        } else if (routine == 1) {
            const std::vector<uint8_t> image = ImageOf(bytes.Rest(), width, height);
            quadrel::LeastBreastStages stages;
            quadrel::AutoBreastWork work(stages);
            quadrel::BreastParams params{axis, start, end, width, height, image, 1, points};
            std::vector<quadrel::Point2D> out;
            work.Detect(params, out);
        } else if (routine == 3) {
            const int32_t acrossStart = bytes.Next16();
            const int32_t acrossEnd = bytes.Next16();
            const double angle = 30.0 * (bytes.Next() % 6);
            const std::vector<uint8_t> image = ImageOf(bytes.Rest(), width, height);
            const bool alongX = choice % 2 == 0;
            // Quarter pixels, so that a range or a pair may end between pixels.
            const auto pixels = [](int32_t quarters) { return quarters / 4.0; };
            const double along[2] = {pixels(start), pixels(end)};
            const double across[2] = {pixels(acrossStart), pixels(acrossEnd)};
            quadrel::MeasureManager manager;
            manager.SelectAlgorithm(4);
            manager.Setup(SceneSetupBlock{
                30.0, static_cast<double>(points), alongX ? along[0] : across[0],
                alongX ? across[0] : along[0], alongX ? along[1] : across[1],
                alongX ? across[1] : along[1], alongX ? quadrel::kRowOrientationCode : 7, 0});
            static_cast<void>(
                manager.RunAtAngle(quadrel::MeasureImage{angle, width, height, image.data()}));
        } else {
            const int32_t state = 161 + choice % 4;
            const int32_t orientation = choice & 0x10 ? 131074 : 0;
            quadrel::ContourShell shell(quadrel::ShellSetup{start, width + 1, height + 1, orientation});
            std::vector<quadrel::Point2D> contour;
            while (bytes.Rest().size() >= 4 && contour.size() < 64) {
                const double x = bytes.Next16();
                const double y = bytes.Next16();
                contour.push_back({x, y});
            }
            std::vector<quadrel::Point2D> output(static_cast<size_t>(points));
            static_cast<void>(shell.Run(contour, output, state));
        }
    } catch (const qex::qexException&) {
        // A refusal is an answer.
    }
    return 0;
}
