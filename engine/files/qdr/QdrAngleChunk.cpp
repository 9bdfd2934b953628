/*
 * Reads and writes two runs of doubles, line angles first and frame angles second, each led by its
 * own count. The size of each vector is its count, so the two cannot drift apart. For writing, Set
 * comes before Write; after Read, the Take methods hand the tables out and leave the chunk empty.
 */
#include "engine/files/qdr/QdrAngleChunk.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "engine/document/BoundedReader.h"
#include "engine/files/AtomicFileWriter.h"
#include "engine/maths/ByteOrder.h"
#include "engine/maths/CheckedConversion.h"

namespace quadrel {

namespace {

constexpr uint64_t AngleBytes = 8;

// Starts from zeros and copies the shorter of the two lengths: count 4 with angles {0.1, 0.2}
// gives {0.1, 0.2, 0, 0}, count 1 gives {0.1}.
std::vector<double> Fitted(size_t count, std::span<const double> angles)
{
    std::vector<double> table(count, 0.0);
    std::copy_n(angles.begin(), std::min(count, angles.size()), table.begin());
    return table;
}

bool WriteTable(AtomicFileWriter& file, const std::vector<double>& table)
{
    if (!file.WriteF64(static_cast<double>(table.size()))) {
        return false;
    }
    for (const double angle : table) {
        if (!file.WriteF64(angle)) {
            return false;
        }
    }
    return true;
}

// A count, then that many doubles the remaining bytes must hold.
std::optional<std::vector<double>> ReadTable(BoundedReader& reader)
{
    const std::optional<double> stored = reader.ReadF64();
    if (!stored) {
        return std::nullopt;
    }
    const std::optional<int32_t> count = TruncToInt32(*stored);
    // Tested before anything is allocated: a count of 1000 passes only with 8000 bytes left, so a
    // corrupt count cannot ask for more than the file holds. The sign is tested before the cast,
    // which would turn -1 into a huge count.
    if (!count || *count < 0 || !reader.Holds(static_cast<uint64_t>(*count), AngleBytes)) {
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(*count) * AngleBytes);
    if (!reader.Read(bytes)) {
        return std::nullopt;
    }
    std::vector<double> table(static_cast<size_t>(*count));
    for (size_t i = 0; i < table.size(); ++i) {
        table[i] = LoadF64(bytes.data() + i * AngleBytes);
    }
    return table;
}

}  // namespace

QdrAngleChunk::QdrAngleChunk() : QdrChunk(QDR_TAG_ANGLE_TABLES) {}

void QdrAngleChunk::Set(size_t lineCount, size_t frameCount, std::span<const double> lineAngles,
                        std::span<const double> frameAngles)
{
    lineAngles_ = Fitted(lineCount, lineAngles);
    frameAngles_ = Fitted(frameCount, frameAngles);
}

const std::vector<double>& QdrAngleChunk::LineAngles() const
{
    return lineAngles_;
}

const std::vector<double>& QdrAngleChunk::FrameAngles() const
{
    return frameAngles_;
}

std::vector<double> QdrAngleChunk::TakeLineAngles()
{
    return std::exchange(lineAngles_, {});
}

std::vector<double> QdrAngleChunk::TakeFrameAngles()
{
    return std::exchange(frameAngles_, {});
}

uint32_t QdrAngleChunk::Write(AtomicFileWriter& file) const
{
    // The second table is not tried once the first has failed.
    return WriteTable(file, lineAngles_) && WriteTable(file, frameAngles_) ? ERR_OK : ERR_IO;
}

uint32_t QdrAngleChunk::Read(BoundedReader& reader)
{
    std::optional<std::vector<double>> lines = ReadTable(reader);
    if (!lines) {
        return ERR_LOAD_FAILED;
    }
    std::optional<std::vector<double>> frames = ReadTable(reader);
    if (!frames) {
        return ERR_LOAD_FAILED;
    }
    // Both tables are stored only after both were read, so a failed read leaves the chunk's former
    // tables in place.
    lineAngles_ = std::move(*lines);
    frameAngles_ = std::move(*frames);
    return ERR_OK;
}

}  // namespace quadrel
