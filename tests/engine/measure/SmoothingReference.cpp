/*
 * Builds small test volumes and header blocks, and recomputes each smoothing filter one voxel at a
 * time, so that faster kernels can be compared with it byte for byte. Each reference reads a const
 * volume and returns a new vector, so no state passes between calls. Integer truncation is part of
 * each result: the order of passes, the divisions and the shifts decide the exact bytes. Sizes are
 * not checked here, and most of the filters index back from the far end, so callers must respect
 * each one's smallest volume.
 */
#include "tests/engine/measure/SmoothingReference.h"

#include <algorithm>
#include <bit>
#include <random>

#include "quadrel/msg3d.h"

namespace quadrel::filter_test {

// Takes the top byte of one generator draw per voxel, in storage order. The C++ standard fixes the
// output of mt19937, so a seed and a size give the same volume on every platform.
TestVolume SeededVolume(int64_t slices, int64_t rows, int64_t rowLength, uint32_t seed)
{
    TestVolume volume{slices, rows, rowLength, {}};
    std::mt19937 engine(seed);
    volume.voxels.resize(static_cast<size_t>(slices * rows * rowLength));
    for (uint8_t& voxel : volume.voxels) {
        voxel = static_cast<uint8_t>(engine() >> 24);
    }
    return volume;
}

// With a value of 255 every sum in the filters reaches its maximum, which exercises the width of
// their intermediate types.
TestVolume UniformVolume(int64_t slices, int64_t rows, int64_t rowLength, uint8_t value)
{
    TestVolume volume{slices, rows, rowLength, {}};
    volume.voxels.assign(static_cast<size_t>(slices * rows * rowLength), value);
    return volume;
}

// Shifting the bit pattern out lowest byte first stores the double little-endian whatever the
// host's byte order. The header must already hold eight bytes from offset on; nothing is resized
// or checked.
void WriteHeaderDouble(std::vector<uint8_t>& header, size_t offset, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t i = 0; i < 8; ++i) {
        header[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

// The sizes come in as doubles, so a header can also carry values that no real volume has, such as
// fractions or negatives. The voxel count is derived from the three sizes, and all other bytes
// stay zero.
std::vector<uint8_t> FilterHeader(double slices, double rows, double rowLength)
{
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES, 0);
    WriteHeaderDouble(header, INFO_FRAME_COUNT, slices);
    WriteHeaderDouble(header, INFO_LINE_COUNT, rows);
    WriteHeaderDouble(header, INFO_SAMPLES_PER_LINE, rowLength);
    WriteHeaderDouble(header, INFO_VOXEL_COUNT, slices * rows * rowLength);
    return header;
}

std::vector<uint8_t> FilterHeader(const TestVolume& volume)
{
    return FilterHeader(static_cast<double>(volume.slices), static_cast<double>(volume.rows),
                        static_cast<double>(volume.rowLength));
}

// Each voxel becomes the mean of the block that starts at it and extends one step forward on each
// axis. The last slice, row and column have no full block and keep their source values.
std::vector<uint8_t> ReferenceMean8(const TestVolume& source)
{
    // 1. Copy the whole source. 2. With at least two slices, the 2 x 2 x 2 blocks.
    std::vector<uint8_t> out = source.voxels;
    if (source.slices - 1 < 1) {
        return out;
    }
    for (int64_t s = 0; s <= source.slices - 2; ++s) {
        for (int64_t r = 0; r <= source.rows - 2; ++r) {
            for (int64_t x = 0; x <= source.rowLength - 2; ++x) {
                int32_t sum = 0;
                for (int64_t i = 0; i < 2; ++i) {
                    for (int64_t j = 0; j < 2; ++j) {
                        for (int64_t k = 0; k < 2; ++k) {
                            sum += source.At(s + i, r + j, x + k);
                        }
                    }
                }
                // Sums read the source, not out, so finished voxels never feed later ones. The
                // largest sum, 8 x 255 = 2040, shifts down to 255 and fits the byte.
                out[source.Index(s, r, x)] = static_cast<uint8_t>(sum >> 3);
            }
        }
    }
    return out;
}

// Truncates twice, so it is not the same as one division by 27: in-plane sums of 8, 8 and 11 give
// 0, 0 and 1, then 1 / 3 = 0, while 27 / 27 would be 1.
std::vector<uint8_t> ReferenceMean3x3x3(const TestVolume& source)
{
    // 1. Temporary copy. 2. In-plane 3 x 3 means away from the plane's border.
    std::vector<uint8_t> temporary = source.voxels;
    for (int64_t s = 0; s < source.slices; ++s) {
        for (int64_t r = 1; r <= source.rows - 2; ++r) {
            for (int64_t x = 1; x <= source.rowLength - 2; ++x) {
                int32_t sum = 0;
                for (int64_t j = -1; j <= 1; ++j) {
                    for (int64_t k = -1; k <= 1; ++k) {
                        sum += source.At(s, r + j, x + k);
                    }
                }
                temporary[source.Index(s, r, x)] = static_cast<uint8_t>(sum / 9);
            }
        }
    }
    // 3. Copy to the destination; fewer than 3 slices stop here.
    std::vector<uint8_t> out = temporary;
    if (source.slices - 1 < 2) {
        return out;
    }
    // 4. 3-tap means across slices 1..D-2.
    for (int64_t s = 1; s <= source.slices - 2; ++s) {
        for (int64_t r = 0; r < source.rows; ++r) {
            for (int64_t x = 0; x < source.rowLength; ++x) {
                // Reads only the in-plane results. Using out here would mix in slice s - 1 after
                // it had already been averaged. Slices 0 and D-1 keep their in-plane values.
                const int32_t sum = temporary[source.Index(s - 1, r, x)] +
                                    temporary[source.Index(s, r, x)] +
                                    temporary[source.Index(s + 1, r, x)];
                out[source.Index(s, r, x)] = static_cast<uint8_t>(sum / 3);
            }
        }
    }
    return out;
}

namespace {

// One line of the W and H passes of Mean5x5x5, in place: ends renormalised by 5/3
// and 5/4, the middle a running five-sum.
void FiveTapLine(std::vector<uint32_t>& line, size_t n)
{
    // The pass needs the original values after their places in line have been overwritten, hence
    // the copy. n must be at least 4, or l[n - 4] wraps below zero; line may be longer than n.
    const std::vector<uint32_t> l(line.begin(), line.begin() + static_cast<ptrdiff_t>(n));
    // Multiplying before dividing keeps the fraction: a sum of 4 gives 20 / 3 = 6. The factors put
    // the ends on the five-sum's scale: a constant 7 gives 21 x 5 / 3 = 35, 28 x 5 / 4 = 35 and 5
    // x 7 = 35.
    line[0] = (l[0] + l[1] + l[2]) * 5 / 3;
    line[1] = ((l[0] + l[1] + l[2] + l[3]) * 5) >> 2;
    uint32_t running = l[0] + l[1] + l[2] + l[3];
    // On entry running holds l[p - 2] to l[p + 1]; adding l[p + 2] completes the window, and the
    // oldest value leaves after the store. Writing the bound as p + 3 <= n avoids an unsigned
    // subtraction.
    for (size_t p = 2; p + 3 <= n; ++p) {
        running += l[p + 2];
        line[p] = running;
        running -= l[p - 2];
    }
    line[n - 2] = ((l[n - 4] + l[n - 3] + l[n - 2] + l[n - 1]) * 5) >> 2;
    line[n - 1] = (l[n - 3] + l[n - 2] + l[n - 1]) * 5 / 3;
}

}  // namespace

// The W and H passes leave sums at 25 times the voxel scale, and only the D pass scales down. It
// divides by 128 rather than 125, so a constant 255 comes out as 5 x 6375 = 31875, shifted right
// by 7, which is 249. Each size must be at least 4.
std::vector<uint8_t> ReferenceMean5x5x5(const TestVolume& source)
{
    const auto d = static_cast<size_t>(source.slices);
    const auto h = static_cast<size_t>(source.rows);
    const auto w = static_cast<size_t>(source.rowLength);
    std::vector<uint32_t> sums(source.Size());
    // One buffer serves both passes, so it takes the longer of the two lengths.
    std::vector<uint32_t> line(std::max(h, w));
    const auto at = [&](size_t s, size_t r, size_t x) { return (s * h + r) * w + x; };
    // 2. Along W.
    for (size_t s = 0; s < d; ++s) {
        for (size_t r = 0; r < h; ++r) {
            for (size_t x = 0; x < w; ++x) {
                line[x] = source.voxels[at(s, r, x)];
            }
            FiveTapLine(line, w);
            for (size_t x = 0; x < w; ++x) {
                sums[at(s, r, x)] = line[x];
            }
        }
    }
    // 3. Along H, gathered and written back in place.
    for (size_t s = 0; s < d; ++s) {
        for (size_t x = 0; x < w; ++x) {
            for (size_t r = 0; r < h; ++r) {
                line[r] = sums[at(s, r, x)];
            }
            FiveTapLine(line, h);
            for (size_t r = 0; r < h; ++r) {
                sums[at(s, r, x)] = line[r];
            }
        }
    }
    // 4. Along D with a stride of one slice, into the destination.
    std::vector<uint8_t> out(source.Size());
    for (size_t r = 0; r < h; ++r) {
        for (size_t x = 0; x < w; ++x) {
            const auto t = [&](size_t s) { return sums[at(s, r, x)]; };
            const auto store = [&](size_t s, uint32_t value) {
                out[at(s, r, x)] = static_cast<uint8_t>(value & 0xFF);
            };
            // The end divisors match the middle's shift by 7: 384 is 3 x 128 and the shift by 9
            // divides by 4 x 128. For a constant 255, 3 x 6375 x 5 / 384 is again 249.
            store(0, (t(0) + t(1) + t(2)) * 5 / 384);
            store(1, ((t(0) + t(1) + t(2) + t(3)) * 5) >> 9);
            uint32_t running = t(0) + t(1) + t(2) + t(3);
            for (size_t s = 2; s + 3 <= d; ++s) {
                running += t(s + 2);
                store(s, running >> 7);
                running -= t(s - 2);
            }
            store(d - 2, ((t(d - 4) + t(d - 3) + t(d - 2) + t(d - 1)) * 5) >> 9);
            store(d - 1, (t(d - 3) + t(d - 2) + t(d - 1)) * 5 / 384);
        }
    }
    return out;
}

// Each axis needs at least two entries, since the last row, column and slice are taken from the
// one before. An in-plane sum reaches at most 1020 and a slice pair 2040, which shifts down to
// 255.
std::vector<uint8_t> ReferencePackedSmoothA(const TestVolume& source)
{
    const int64_t d = source.slices;
    const int64_t h = source.rows;
    const int64_t w = source.rowLength;
    std::vector<uint16_t> intermediate(source.Size());
    // 2. Per slice, rows 0..H-2: vertical pair sums P, in-plane 2 x 2 sums; column
    // W-1 gets the sum of column W-2; then row H-1 repeats row H-2.
    for (int64_t s = 0; s < d; ++s) {
        for (int64_t r = 0; r <= h - 2; ++r) {
            const auto pair = [&](int64_t x) {
                return source.At(s, r, x) + source.At(s, r + 1, x);
            };
            for (int64_t x = 0; x <= w - 2; ++x) {
                intermediate[source.Index(s, r, x)] = static_cast<uint16_t>(pair(x) + pair(x + 1));
            }
            intermediate[source.Index(s, r, w - 1)] =
                static_cast<uint16_t>(pair(w - 2) + pair(w - 1));
        }
        // Runs after the row loop because row H-2 must be complete, its last column included.
        for (int64_t x = 0; x < w; ++x) {
            intermediate[source.Index(s, h - 1, x)] = intermediate[source.Index(s, h - 2, x)];
        }
    }
    // 3. Slice pairs, each 16-bit sum shifted right by 3; slice D-1 repeats D-2.
    std::vector<uint8_t> out(source.Size());
    for (int64_t r = 0; r < h; ++r) {
        for (int64_t x = 0; x < w; ++x) {
            for (int64_t s = 0; s <= d - 2; ++s) {
                const int32_t sum =
                    intermediate[source.Index(s, r, x)] + intermediate[source.Index(s + 1, r, x)];
                out[source.Index(s, r, x)] = static_cast<uint8_t>(sum >> 3);
            }
            out[source.Index(d - 1, r, x)] = out[source.Index(d - 2, r, x)];
        }
    }
    return out;
}

// Needs at least five slices and rows, and more than four columns. Columns 0, 1, W-2 and W-1 are
// never computed and stay zero in every slice.
std::vector<uint8_t> ReferencePackedSmoothB(const TestVolume& source)
{
    const int64_t d = source.slices;
    const int64_t h = source.rows;
    const int64_t w = source.rowLength;
    const int64_t centres = w - 4;
    // 1. Clear the destination; the intermediate holds W - 4 centre columns per row.
    std::vector<uint8_t> out(source.Size(), 0);
    std::vector<uint16_t> intermediate(static_cast<size_t>(d * h * centres));
    const auto mid = [&](int64_t s, int64_t r, int64_t c) {
        // Valid only for c from 2 to W-3, which map to 0 to W-5; any other column would land in a
        // neighbouring row.
        return static_cast<size_t>((s * h + r) * centres + (c - 2));
    };
    // 2. Five-row sums of rows r..r+4, five-column sums around each centre column,
    // stored at row r + 2; rows 0, 1 repeat row 2 and rows H-2, H-1 row H-3.
    for (int64_t s = 0; s < d; ++s) {
        for (int64_t r = 0; r <= h - 5; ++r) {
            const auto rowSum = [&](int64_t x) {
                int32_t sum = 0;
                for (int64_t j = 0; j < 5; ++j) {
                    sum += source.At(s, r + j, x);
                }
                return sum;
            };
            for (int64_t c = 2; c <= w - 3; ++c) {
                int32_t sum = 0;
                for (int64_t k = -2; k <= 2; ++k) {
                    sum += rowSum(c + k);
                }
                // At most 25 x 255 = 6375, so the cast to 16 bits loses nothing.
                intermediate[mid(s, r + 2, c)] = static_cast<uint16_t>(sum);
            }
        }
        for (int64_t c = 2; c <= w - 3; ++c) {
            intermediate[mid(s, 0, c)] = intermediate[mid(s, 2, c)];
            intermediate[mid(s, 1, c)] = intermediate[mid(s, 2, c)];
            intermediate[mid(s, h - 2, c)] = intermediate[mid(s, h - 3, c)];
            intermediate[mid(s, h - 1, c)] = intermediate[mid(s, h - 3, c)];
        }
    }
    // 3. Five-slice sums w of the intermediate, high 32 bits of w x 0x20C49BA.
    for (int64_t r = 0; r < h; ++r) {
        for (int64_t c = 2; c <= w - 3; ++c) {
            for (int64_t s = 0; s + 4 < d; ++s) {
                uint64_t sum = 0;
                for (int64_t i = 0; i < 5; ++i) {
                    sum += intermediate[mid(s + i, r, c)];
                }
                // The factor is 2^32 / 125 rounded down, so exact multiples of 125 fall one short:
                // a constant 255 sums to 31875 and gives 254, not 255. The product exceeds 32
                // bits, which is why sum is 64 bits wide.
                out[source.Index(s + 2, r, c)] = static_cast<uint8_t>((sum * 0x20C49BAu) >> 32);
            }
        }
    }
    // 4. Slices 0, 1 repeat slice 2; slices D-2, D-1 repeat slice D-3.
    for (int64_t r = 0; r < h; ++r) {
        for (int64_t x = 0; x < w; ++x) {
            // Must follow step 3, which fills slices 2 to D-3 only. With five slices, slice 2 is
            // the only one computed and the other four copy it.
            out[source.Index(0, r, x)] = out[source.Index(2, r, x)];
            out[source.Index(1, r, x)] = out[source.Index(2, r, x)];
            out[source.Index(d - 2, r, x)] = out[source.Index(d - 3, r, x)];
            out[source.Index(d - 1, r, x)] = out[source.Index(d - 3, r, x)];
        }
    }
    return out;
}

}  // namespace quadrel::filter_test
