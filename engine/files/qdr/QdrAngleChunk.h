#pragma once
// QDR_TAG_ANGLE_TABLES: f64 line count L, L f64 line angles, f64 frame count
// F, F f64 frame angles; angles in radians. The file always holds exactly
// the counted entries after each count.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/files/qdr/QdrChunk.h"

namespace quadrel {

class QdrAngleChunk : public QdrChunk {
public:
    QdrAngleChunk();

    // The counts and a copy of each table with exactly its count of entries:
    // a shorter table is padded with zeros, a longer one cut.
    void Set(size_t lineCount, size_t frameCount, std::span<const double> lineAngles,
             std::span<const double> frameAngles);
    [[nodiscard]] const std::vector<double>& LineAngles() const;
    [[nodiscard]] const std::vector<double>& FrameAngles() const;
    [[nodiscard]] std::vector<double> TakeLineAngles();
    [[nodiscard]] std::vector<double> TakeFrameAngles();

    [[nodiscard]] uint32_t Write(AtomicFileWriter& file) const override;
    [[nodiscard]] uint32_t Read(BoundedReader& reader) override;

private:
    std::vector<double> lineAngles_;
    std::vector<double> frameAngles_;
};

}  // namespace quadrel
