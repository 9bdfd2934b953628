#pragma once
// Plain step-by-step references of the five smoothing filters, written from their
// definitions (whole-volume temporaries, running sums where the definition has
// them, the packed filters' 16-bit intermediate with its row and slice copies),
// and the test volumes and headers they run on. Slow and obvious on purpose.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quadrel::filter_test {

// D slices of H rows of W bytes, W fastest.
struct TestVolume {
    int64_t slices = 0;
    int64_t rows = 0;
    int64_t rowLength = 0;
    std::vector<uint8_t> voxels;

    [[nodiscard]] size_t Index(int64_t s, int64_t r, int64_t x) const
    {
        return static_cast<size_t>((s * rows + r) * rowLength + x);
    }
    [[nodiscard]] uint8_t At(int64_t s, int64_t r, int64_t x) const
    {
        return voxels[Index(s, r, x)];
    }
    [[nodiscard]] size_t Size() const { return voxels.size(); }
};

// Seeded bytes (std::mt19937, top byte of each draw).
TestVolume SeededVolume(int64_t slices, int64_t rows, int64_t rowLength, uint32_t seed);
TestVolume UniformVolume(int64_t slices, int64_t rows, int64_t rowLength, uint8_t value);

// A 16,384-byte header with the scanner dimensions D (+464), H (+472), W (+480) and
// the voxel count D x H x W (+11144).
std::vector<uint8_t> FilterHeader(double slices, double rows, double rowLength);
std::vector<uint8_t> FilterHeader(const TestVolume& volume);
void WriteHeaderDouble(std::vector<uint8_t>& header, size_t offset, double value);

std::vector<uint8_t> ReferenceMean8(const TestVolume& source);
std::vector<uint8_t> ReferenceMean3x3x3(const TestVolume& source);
std::vector<uint8_t> ReferenceMean5x5x5(const TestVolume& source);
std::vector<uint8_t> ReferencePackedSmoothA(const TestVolume& source);
std::vector<uint8_t> ReferencePackedSmoothB(const TestVolume& source);

}  // namespace quadrel::filter_test
