/*
 * Fills a caller's user block with a stored view: PutStoredView writes the marker, the zoom and
 * the ones of the matrices, quaternion and frames through PutBlockDouble, and leaves the zeros
 * between them to the block it is given.
 */
#include "tests/viewer/support/StoredViewBlock.h"

#include <bit>

#include "quadrel/msg3d.h"

namespace quadrel::testing {

namespace {

constexpr size_t kDoubleBytes = 8;
// The step from one diagonal element of a 4 x 4 matrix of doubles to the next.
constexpr size_t kDiagonalStep = 5 * kDoubleBytes;
constexpr size_t kVectorBytes = 3 * kDoubleBytes;

}  // namespace

void PutBlockDouble(std::span<uint8_t> block, size_t offset, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t index = 0; index < kDoubleBytes; ++index) {
        // Least significant byte first, whatever the host's order: 1.0 becomes six bytes of 0,
        // then f0 and 3f.
        block[offset + index] = static_cast<uint8_t>(bits >> (8 * index));
    }
}

void PutStoredView(std::span<uint8_t> user, double marker, double zoomPercent)
{
    PutBlockDouble(user, USER_SAVED_VIEW_MARKER, marker);
    PutBlockDouble(user, USER_SAVED_ZOOM_PERCENT, zoomPercent);
    for (size_t matrix = 0; matrix < 4; ++matrix) {
        for (size_t diagonal = 0; diagonal < 4; ++diagonal) {
            PutBlockDouble(
                user,
                USER_SAVED_MATRICES + matrix * USER_SAVED_MATRIX_BYTES + diagonal * kDiagonalStep,
                1.0);
        }
    }
    PutBlockDouble(user, USER_SAVED_QUATERNION, 1.0);
    for (size_t vector = 0; vector < 3; ++vector) {
        // Vector v has its one at v x 24 + v x 8, so at bytes 0, 32 and 64.
        PutBlockDouble(user, USER_SAVED_FRAMES + vector * kVectorBytes + vector * kDoubleBytes,
                       1.0);
    }
}

}  // namespace quadrel::testing
