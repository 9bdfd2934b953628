#pragma once
// The three image stages of the automatic contour search (type 4), behind one
// interface so that tests can script them. Each works on the input's image in
// place (width x height bytes, row 0 on top) and must leave a grey image in
// which the sought structure is a region of one value.

#include <cstdint>
#include <span>

namespace quadrel {

// What the stages get: the axis letter ('X' or 'Y'), the reference range along it, the
// image's sides and the scale word (key step / 6).
struct LogAStageInput {
    char axis = 'Y';
    int32_t start = 0;
    int32_t end = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t scale = 0;
};

class LogAStages {
public:
    LogAStages() = default;
    virtual ~LogAStages();
    LogAStages(const LogAStages&) = delete;
    LogAStages& operator=(const LogAStages&) = delete;

    // Stage A: the edge stage.
    virtual void Edge(const LogAStageInput& input, std::span<uint8_t> image) = 0;
    // Stage B: the boundary-line stage.
    virtual void BoundaryLines(const LogAStageInput& input, std::span<uint8_t> image) = 0;
    // Stage C: the region stage.
    virtual void Region(const LogAStageInput& input, std::span<uint8_t> image) = 0;
};

}  // namespace quadrel
