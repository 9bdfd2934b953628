#include "engine/measure/SmoothingKernels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include <xmmintrin.h>

#include "engine/measure/BlockMeanRows.h"
#include "engine/measure/SmoothingRows.h"

namespace quadrel {

namespace {

// Element-wise sums of three, four or five lines of `count` values, each sum
// passed through Finish::Apply and stored in `out` (a byte output keeps the low
// byte). The lines may be rows, slices, or one row at successive offsets. The
// sums are held in Finish::Value: 16 bits wherever the largest sum and the
// finishing arithmetic fit (noted at each finish), so that the compiler can run
// the loops on 16-bit lanes; the values are the same in any width.
template <typename Finish, typename In, typename Out>
void Sum3(const In* a, const In* b, const In* c, Out* out, size_t count)
{
    using Value = typename Finish::Value;
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<Out>(Finish::Apply(static_cast<Value>(a[i] + b[i] + c[i])));
    }
}

template <typename Finish, typename In, typename Out>
void Sum4(const In* a, const In* b, const In* c, const In* d, Out* out, size_t count)
{
    using Value = typename Finish::Value;
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<Out>(Finish::Apply(static_cast<Value>(a[i] + b[i] + c[i] + d[i])));
    }
}

template <typename Finish, typename In, typename Out>
void Sum5(const In* a, const In* b, const In* c, const In* d, const In* e, Out* out, size_t count)
{
    using Value = typename Finish::Value;
    for (size_t i = 0; i < count; ++i) {
        out[i] =
            static_cast<Out>(Finish::Apply(static_cast<Value>(a[i] + b[i] + c[i] + d[i] + e[i])));
    }
}

// Asks for the source bytes some rows ahead of `row` (`bytes` long) to be on their
// way into the cache while the row itself is worked: the kernels read the source
// once, in memory order, and do enough per byte that the processor's own fetching
// falls behind.
void FetchAhead(const uint8_t* row, size_t bytes)
{
    constexpr size_t kAhead = 4096;
    constexpr size_t kLine = 64;
    for (size_t at = 0; at < bytes; at += kLine) {
        _mm_prefetch(reinterpret_cast<const char*>(row + kAhead + at), _MM_HINT_T0);
    }
}

// Sums up to 125 x 255 = 31,875.
struct Plain {
    using Value = uint16_t;
    static Value Apply(Value sum) { return sum; }
};

// Mean5x5x5 along W and H: sums of five, the two ends of an axis renormalised.
// The largest sums: 3 x 1,275 x 5 = 19,125 and 4 x 1,275 x 5 = 25,500 at the ends,
// 5 x 1,275 = 6,375 in the middle.
struct PlanarTaps {
    struct Three {
        using Value = uint16_t;
        static Value Apply(Value sum) { return static_cast<Value>(sum * 5 / 3); }
    };
    struct Four {
        using Value = uint16_t;
        static Value Apply(Value sum) { return static_cast<Value>((sum * 5) >> 2); }
    };
    using Five = Plain;
};

// Mean5x5x5 along D: the same renormalisation, and the whole sum over 128. The ends
// reach 4 x 6,375 x 5 = 127,500 and take 32 bits; the middle at most 31,875.
struct DepthTaps {
    struct Three {
        using Value = uint32_t;
        static Value Apply(Value sum) { return sum * 5 / 384; }
    };
    struct Four {
        using Value = uint32_t;
        static Value Apply(Value sum) { return (sum * 5) >> 9; }
    };
    struct Five {
        using Value = uint16_t;
        static Value Apply(Value sum) { return static_cast<Value>(sum >> 7); }
    };
};

// Position p of an axis of n >= 4 positions under the five-tap rule, element-wise
// over `width` values; line(i) points at the values of position i.
template <typename Taps, typename Line, typename Out>
void FiveTapAt(size_t p, size_t n, const Line& line, Out* out, size_t width)
{
    if (p == 0) {
        Sum3<typename Taps::Three>(line(0), line(1), line(2), out, width);
    } else if (p == 1) {
        Sum4<typename Taps::Four>(line(0), line(1), line(2), line(3), out, width);
    } else if (p + 2 < n) {
        Sum5<typename Taps::Five>(line(p - 2), line(p - 1), line(p), line(p + 1), line(p + 2), out,
                                  width);
    } else if (p + 2 == n) {
        Sum4<typename Taps::Four>(line(n - 4), line(n - 3), line(n - 2), line(n - 1), out, width);
    } else {
        Sum3<typename Taps::Three>(line(n - 3), line(n - 2), line(n - 1), out, width);
    }
}

// Mean5x5x5's W pass over one row of width >= 4 voxels: the two ends of each side
// as FiveTapAt has them, written out (a call per voxel would cost as much as the
// row's middle).
void PlanarRowTaps(const uint8_t* row, uint16_t* out, size_t width, const SmoothingRows& way)
{
    const size_t n = width;
    out[0] = PlanarTaps::Three::Apply(static_cast<uint16_t>(row[0] + row[1] + row[2]));
    out[1] = PlanarTaps::Four::Apply(static_cast<uint16_t>(row[0] + row[1] + row[2] + row[3]));
    way.fiveBytes(row, 1, out + 2, n - 4);
    out[n - 2] = PlanarTaps::Four::Apply(
        static_cast<uint16_t>(row[n - 4] + row[n - 3] + row[n - 2] + row[n - 1]));
    out[n - 1] = PlanarTaps::Three::Apply(static_cast<uint16_t>(row[n - 3] + row[n - 2] + row[n - 1]));
}

// Starts Mean5x5x5's running window of five planes (the window's sum, then
// Finish::Apply of it into the output); the slices after it slide the window on.
template <typename Finish, typename Out>
void StartWindow(const uint16_t* a, const uint16_t* b, const uint16_t* c, const uint16_t* d,
                 const uint16_t* e, uint16_t* window, Out* out, size_t count)
{
    Sum5<Plain>(a, b, c, d, e, window, count);
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<Out>(Finish::Apply(window[i]));
    }
}

// Output slices first..end-1 of one piece of a kernel's pass.
struct SlicePiece {
    size_t first;
    size_t end;
};

// Slices first..end-1 cut into one piece per thread of `rows`, each at least
// kMinPieceSlices long (one piece on one thread): a piece recomputes the few
// source slices its neighbour also reads, so pieces stay long.
constexpr size_t kMinPieceSlices = 8;

std::vector<SlicePiece> CutSlices(size_t first, size_t end, const ParallelRows& rows)
{
    const size_t count = end > first ? end - first : 0;
    const size_t pieces =
        std::max<size_t>(std::min(static_cast<size_t>(rows.Threads()), count / kMinPieceSlices), 1);
    std::vector<SlicePiece> cut;
    for (size_t i = 0; i < pieces; ++i) {
        cut.push_back({first + count * i / pieces, first + count * (i + 1) / pieces});
    }
    return cut;
}

// Makes every piece's working buffers with make() before any piece runs (so a
// failed allocation writes nothing), then runs run(piece, buffers) for every piece
// on the threads of `rows`.
template <typename MakeBuffers, typename RunPiece>
void RunPieces(const std::vector<SlicePiece>& pieces, const ParallelRows& rows,
               const MakeBuffers& make, const RunPiece& run)
{
    std::vector<decltype(make())> buffers;
    buffers.reserve(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        buffers.push_back(make());
    }
    rows.Run(static_cast<int32_t>(pieces.size()), 1, [&](int32_t first, int32_t end) {
        for (auto i = static_cast<size_t>(first); i < static_cast<size_t>(end); ++i) {
            run(pieces[i], buffers[i]);
        }
    });
}

// The 2 x 2 x 2 means of Mean8 and PackedSmoothA: rows 0..H-2, columns 0..W-2 of
// slices 0..D-2; the slices are shared out by `rows`. finishRow(s, r, row)
// completes each output row's last column.
template <typename FinishRow>
void MeanBlocks2x2x2(const uint8_t* source, uint8_t* destination, const FilterGrid& grid,
                     const ParallelRows& rows, const FinishRow& finishRow)
{
    const size_t width = grid.rowLength;
    const size_t plane = grid.SliceVoxels();
    RunPieces(
        CutSlices(0, grid.slices - 1, rows), rows,
        [width] { return std::vector<uint16_t>(2 * width); },
        [&](const SlicePiece& piece, std::vector<uint16_t>& pairs) {
            for (size_t s = piece.first; s < piece.end; ++s) {
                const uint8_t* near = source + s * plane;
                uint8_t* out = destination + s * plane;
                BlockMeanRows::Run(near, near + plane, out, grid.rows, width, pairs.data());
                for (size_t r = 0; r + 1 < grid.rows; ++r) {
                    finishRow(s, r, out + r * width);
                }
            }
        });
}

// A ring of `count` slices of `sliceValues` values; slice t lives in slot t % count.
// The kernels look slots up once a slice, or (the row ring, 8 slots) with a mask
// rather than a division.
template <typename T>
class SliceRing {
public:
    SliceRing(size_t count, size_t sliceValues)
        : values_(count * sliceValues), count_(count), sliceValues_(sliceValues)
    {
    }

    [[nodiscard]] T* operator()(size_t slice)
    {
        const size_t slot = (count_ & (count_ - 1)) == 0 ? slice & (count_ - 1) : slice % count_;
        return values_.data() + slot * sliceValues_;
    }

private:
    std::vector<T> values_;
    size_t count_;
    size_t sliceValues_;
};

// The working buffers of one piece of Mean5x5x5: a ring of the W-pass rows of the
// slice being filled (rows r - 3 .. r + 4 around the H-pass row r), the running
// five-slice window, and a ring of the H-pass planes of slices s - 3 .. s + 2 (the
// window's step and the ends).
struct FiveSliceBuffers {
    static constexpr size_t kRingRows = 8;

    FiveSliceBuffers(size_t rowLength, size_t plane)
        : rowTaps(kRingRows, rowLength), window(plane), planar(6, plane)
    {
    }

    SliceRing<uint16_t> rowTaps;
    std::vector<uint16_t> window;
    SliceRing<uint16_t> planar;
};

}  // namespace

void SmoothingKernels::Mean8(const uint8_t* source, uint8_t* destination, const FilterGrid& grid,
                             const ParallelRows& rows)
{
    const size_t width = grid.rowLength;
    const size_t plane = grid.SliceVoxels();
    MeanBlocks2x2x2(source, destination, grid, rows, [&](size_t s, size_t r, uint8_t* out) {
        out[width - 1] = source[s * plane + r * width + width - 1];
    });
    for (size_t s = 0; s + 1 < grid.slices; ++s) {
        const size_t lastRow = s * plane + (grid.rows - 1) * width;
        std::memcpy(destination + lastRow, source + lastRow, width);
    }
    const size_t lastSlice = (grid.slices - 1) * plane;
    std::memcpy(destination + lastSlice, source + lastSlice, plane);
}

void SmoothingKernels::PackedSmoothA(const uint8_t* source, uint8_t* destination,
                                     const FilterGrid& grid, const ParallelRows& rows)
{
    const size_t width = grid.rowLength;
    const size_t plane = grid.SliceVoxels();
    MeanBlocks2x2x2(source, destination, grid, rows,
                    [&](size_t, size_t, uint8_t* out) { out[width - 1] = out[width - 2]; });
    for (size_t s = 0; s + 1 < grid.slices; ++s) {
        uint8_t* lastRow = destination + s * plane + (grid.rows - 1) * width;
        std::memcpy(lastRow, lastRow - width, width);
    }
    uint8_t* lastSlice = destination + (grid.slices - 1) * plane;
    std::memcpy(lastSlice, lastSlice - plane, plane);
}

void SmoothingKernels::Mean3x3x3(const uint8_t* source, uint8_t* destination,
                                 const FilterGrid& grid, const ParallelRows& rows,
                                 const SmoothingRows& way)
{
    const size_t width = grid.rowLength;
    const size_t plane = grid.SliceVoxels();
    const bool slicePass = grid.slices >= 3;

    // Row r of the in-plane result of slice t.
    const auto fillRow = [&](size_t t, size_t r, uint8_t* outRow) {
        const uint8_t* row = source + t * plane + r * width;
        FetchAhead(row, width);
        if (r == 0 || r + 1 >= grid.rows || width < 3) {
            std::memcpy(outRow, row, width);
            return;
        }
        outRow[0] = row[0];
        way.nineMean(row - width, row, row + width, outRow + 1, width - 2);
        outRow[width - 1] = row[width - 1];
    };
    const auto fillSlice = [&](size_t t, uint8_t* out) {
        for (size_t r = 0; r < grid.rows; ++r) {
            fillRow(t, r, out + r * width);
        }
    };

    // Slice s from the in-plane results of slices s - 1 (`before`) and s (`middle`),
    // making those of slice s + 1 (`after`) row by row on the way: each row's slice
    // mean is taken while its in-plane values are still in registers.
    const auto meanSlice = [&](size_t s, const uint8_t* before, const uint8_t* middle,
                               uint8_t* after) {
        const uint8_t* next = source + (s + 1) * plane;
        uint8_t* out = destination + s * plane;
        for (size_t r = 0; r < grid.rows; ++r) {
            const size_t at = r * width;
            const uint8_t* row = next + at;
            FetchAhead(row, width);
            if (r == 0 || r + 1 >= grid.rows || width < 3) {
                std::memcpy(after + at, row, width);
                way.threeMean(before + at, middle + at, row, out + at, width);
                continue;
            }
            for (const size_t x : {size_t{0}, width - 1}) {
                after[at + x] = row[x];
                out[at + x] = static_cast<uint8_t>((before[at + x] + middle[at + x] + row[x]) / 3);
            }
            way.nineThreeMean(row - width, row, row + width, before + at + 1, middle + at + 1,
                              after + at + 1, out + at + 1, width - 2);
        }
    };

    RunPieces(
        CutSlices(0, grid.slices, rows), rows,
        [&] { return SliceRing<uint8_t>(3, slicePass ? plane : 0); },
        [&](const SlicePiece& piece, SliceRing<uint8_t>& inPlane) {
            if (!slicePass) {
                for (size_t t = piece.first; t < piece.end; ++t) {
                    fillSlice(t, destination + t * plane);
                }
                return;
            }
            for (size_t t = piece.first > 0 ? piece.first - 1 : 0; t <= piece.first; ++t) {
                fillSlice(t, inPlane(t));
            }
            for (size_t s = piece.first; s < piece.end; ++s) {
                if (s == 0 || s + 1 == grid.slices) {
                    if (s + 1 < grid.slices) {
                        fillSlice(s + 1, inPlane(s + 1));
                    }
                    std::memcpy(destination + s * plane, inPlane(s), plane);
                } else {
                    meanSlice(s, inPlane(s - 1), inPlane(s), inPlane(s + 1));
                }
            }
        });
}

void SmoothingKernels::Mean5x5x5(const uint8_t* source, uint8_t* destination,
                                 const FilterGrid& grid, const ParallelRows& runner,
                                 const SmoothingRows& way)
{
    const size_t width = grid.rowLength;
    const size_t rows = grid.rows;
    const size_t plane = grid.SliceVoxels();
    using Buffers = FiveSliceBuffers;

    // The W and H passes of slice t into its planar slot, row by row: W row `step`
    // into the row ring, then H row r = step - kRowLag from the ring. A middle H row
    // is a running five-row sum, made by middleRow(r, previous, plus, minus, out)
    // (out = previous + plus - minus, and whatever else the caller does with the
    // row); an end row is made here, then endRow(r) runs. The lag keeps the H pass
    // off rows whose stores are still in flight, and the ring of 8 rows holds rows
    // r - 3 .. r + 4.
    constexpr size_t kRowLag = 4;
    const auto fill = [&](size_t t, Buffers& buffers, const auto& middleRow, const auto& endRow) {
        const uint8_t* slice = source + t * plane;
        SliceRing<uint16_t>& rowTaps = buffers.rowTaps;
        const auto rowAt = [&](size_t i) -> const uint16_t* { return rowTaps(i); };
        uint16_t* out = buffers.planar(t);
        for (size_t step = 0; step < rows + kRowLag; ++step) {
            if (step < rows) {
                FetchAhead(slice + step * width, width);
                PlanarRowTaps(slice + step * width, rowTaps(step), width, way);
            }
            if (step < kRowLag) {
                continue;
            }
            const size_t r = step - kRowLag;
            if (r >= 3 && r + 2 < rows) {
                middleRow(r, out + (r - 1) * width, rowAt(r + 2), rowAt(r - 3), out + r * width);
            } else {
                FiveTapAt<PlanarTaps>(r, rows, rowAt, out + r * width, width);
                endRow(r);
            }
        }
    };
    const auto slideH = [&](size_t, const uint16_t* previous, const uint16_t* plus,
                            const uint16_t* minus, uint16_t* out) {
        way.slideValues(previous, plus, minus, out, width);
    };
    const auto nothing = [](size_t) {};

    // The D pass of the middle slices follows the H pass of slice s + 2 row by row,
    // while its rows are in the cache.
    RunPieces(
        CutSlices(0, grid.slices, runner), runner, [&] { return Buffers(width, plane); },
        [&](const SlicePiece& piece, Buffers& buffers) {
            SliceRing<uint16_t>& planar = buffers.planar;
            uint16_t* window = buffers.window.data();
            const auto sliceAt = [&](size_t t) -> const uint16_t* { return planar(t); };
            for (size_t t = piece.first > 3 ? piece.first - 3 : 0;
                 t < piece.first + 2 && t < grid.slices; ++t) {
                fill(t, buffers, slideH, nothing);
            }
            bool windowStarted = false;
            for (size_t s = piece.first; s < piece.end; ++s) {
                uint8_t* out = destination + s * plane;
                if (s < 2 || s + 2 >= grid.slices) {
                    if (s + 2 < grid.slices) {
                        fill(s + 2, buffers, slideH, nothing);
                    }
                    FiveTapAt<DepthTaps>(s, grid.slices, sliceAt, out, plane);
                    continue;
                }
                const bool start = !windowStarted;
                const uint16_t* five[] = {planar(s - 2), planar(s - 1), planar(s), planar(s + 1),
                                          planar(s + 2)};
                const uint16_t* leaving = planar(s - 3);
                const auto depthRow = [&](size_t r) {
                    const size_t at = r * width;
                    if (start) {
                        StartWindow<DepthTaps::Five>(five[0] + at, five[1] + at, five[2] + at,
                                                     five[3] + at, five[4] + at, window + at,
                                                     out + at, width);
                    } else {
                        way.slideWindow128(window + at, five[4] + at, leaving + at, out + at,
                                           width);
                    }
                };
                // Past the first slice, a middle row's H and D steps run in one pass.
                const auto middleRow = [&](size_t r, const uint16_t* previous, const uint16_t* plus,
                                           const uint16_t* minus, uint16_t* h) {
                    if (start) {
                        slideH(r, previous, plus, minus, h);
                        depthRow(r);
                        return;
                    }
                    const size_t at = r * width;
                    way.slideBoth(previous, plus, minus, h, window + at, leaving + at, out + at,
                                  width);
                };
                fill(s + 2, buffers, middleRow, depthRow);
                windowStarted = true;
            }
        });
}

void SmoothingKernels::PackedSmoothB(const uint8_t* source, uint8_t* destination,
                                     const FilterGrid& grid, const ParallelRows& runner,
                                     const SmoothingRows& way)
{
    const size_t width = grid.rowLength;
    const size_t rows = grid.rows;
    const size_t plane = grid.SliceVoxels();
    // Centre columns 2..W-3.
    const size_t centres = width - 4;
    // The five-slice sums of every voxel of the plane (at most 1,275), and the
    // five-row sums of those along the row being written (at most 6,375).
    struct Buffers {
        std::vector<uint16_t> columnSums;
        std::vector<uint16_t> rowSums;
    };

    RunPieces(
        CutSlices(2, grid.slices - 2, runner), runner,
        [&] { return Buffers{std::vector<uint16_t>(plane), std::vector<uint16_t>(width)}; },
        [&](const SlicePiece& piece, Buffers& buffers) {
            uint16_t* columnSums = buffers.columnSums.data();
            uint16_t* rowSums = buffers.rowSums.data();
            for (size_t s = piece.first; s < piece.end; ++s) {
                // Row r of the column sums moves on to slices s-2..s+2: summed afresh
                // at the piece's first slice, else slice s+2 in and s-3 out.
                const auto columnRow = [&](size_t r) {
                    const size_t at = r * width;
                    FetchAhead(source + (s + 2) * plane + at, width);
                    if (s == piece.first) {
                        way.fiveBytes(source + (s - 2) * plane + at, plane, columnSums + at,
                                      width);
                    } else {
                        way.slideBytes(columnSums + at, source + (s + 2) * plane + at,
                                       source + (s - 3) * plane + at, columnSums + at, width);
                    }
                };
                const auto columnsAt = [&](size_t r) { return columnSums + r * width; };
                uint8_t* slice = destination + s * plane;
                for (size_t r = 0; r < 5; ++r) {
                    columnRow(r);
                }
                way.fiveValues(columnSums, width, rowSums, width);
                for (size_t r = 2; r + 2 < rows; ++r) {
                    uint8_t* row = slice + r * width;
                    row[0] = 0;
                    row[1] = 0;
                    if (r == 2) {
                        way.fiveMean125(rowSums, row + 2, centres);
                    } else {
                        columnRow(r + 2);
                        way.slideMean125(rowSums, columnsAt(r + 2), columnsAt(r - 3), row + 2,
                                         centres);
                    }
                    row[width - 2] = 0;
                    row[width - 1] = 0;
                }
                std::memcpy(slice, slice + 2 * width, width);
                std::memcpy(slice + width, slice + 2 * width, width);
                std::memcpy(slice + (rows - 2) * width, slice + (rows - 3) * width, width);
                std::memcpy(slice + (rows - 1) * width, slice + (rows - 3) * width, width);
            }
        });
    const size_t last = grid.slices - 1;
    std::memcpy(destination, destination + 2 * plane, plane);
    std::memcpy(destination + plane, destination + 2 * plane, plane);
    std::memcpy(destination + (last - 1) * plane, destination + (last - 2) * plane, plane);
    std::memcpy(destination + last * plane, destination + (last - 2) * plane, plane);
}

}  // namespace quadrel
