/*
 * Turns the fixed byte fields of a stored settings record into doubles in the user block and, from
 * format version 0x10 on, turns the voxels as the record says. The plain view values come first,
 * at offsets that depend on the version. Older files then get identity matrices and are done;
 * newer ones have their rotation read, the voxel buffers reversed in place, and the matrix, offset
 * vector and quaternion stored. The document must already carry its format version, data code,
 * extent, scan mode and voxels, since they steer these steps.
 */
#include "engine/files/scanner/ScannerSettingsRecord.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

#include "engine/document/RowOrder.h"
#include "engine/document/VolumeDocument.h"
#include "engine/maths/ByteOrder.h"

namespace quadrel {

namespace {

// Format versions from here on store the view's rotation in the record.
constexpr int16_t RotationVersion = 0x10;

constexpr double CentreValue = 100.0;
constexpr double RecordSetting224 = 26.0;
// Each of UIB+0, +8 and +16 is held at this.
constexpr double DoubledLimit = 200.0;
constexpr double ZoomFactor = 130.0;
constexpr double ZoomNumerator = 3.8926528342849;
constexpr double PercentFactor = 100.0;

constexpr size_t FirstViewMatrix = 472;
// The four matrices lie end to end, 16 doubles or 128 bytes each: 472 + 128 = 600, and the last
// ends at 856 + 128 = 984, where the quaternion begins.
constexpr std::array<size_t, 4> ViewMatrices{472, 600, 728, 856};
constexpr size_t MatrixDoubles = 16;
constexpr size_t QuaternionOffset = 984;
constexpr double Threshold = 1e-12;

double Doubled(uint16_t value)
{
    // The product is taken in double, so no uint16 overflows it: 60 gives 120, while 150 gives 300
    // and is held at 200.
    return std::min(2.0 * value, DoubledLimit);
}

// Record byte 12 gives the pair (UIB+272, UIB+264).
std::array<double, 2> OrientationPair(uint32_t value)
{
    switch (value) {
    case 0:
    case 1:
        return {2.0, 0.0};
    case 2:
        return {2.0, 1.0};
    case 4:
        return {0.0, 1.0};
    case 5:
    case 7:
    case 9:
        return {1.0, 0.0};
    case 6:
    case 8:
        return {1.0, 1.0};
    default:
        return {0.0, 0.0};
    }
}

// The scanner's render mode numbers 1 to 18 as the engine's render modes.
double RenderModeOf(uint32_t value)
{
    // Indexed by the scanner's number: 7 gives 14, and 5 and 6 share 17. Numbers from 19 on fall
    // back to 0, which is also what 0 gives.
    constexpr std::array<double, 19> Modes{0,  4,  1,  3,  2,  17, 17, 14, 16, 15,
                                           5,  7,  6,  11, 12, 13, 8,  9,  10};
    return value < Modes.size() ? Modes[value] : 0.0;
}

double TurnOf(uint32_t value)
{
    switch (value) {
    case 1:
        return 90.0;
    case 2:
        return 180.0;
    case 3:
        return 270.0;
    default:
        return 0.0;
    }
}

double PresetOf(uint32_t value)
{
    // The numbering is shifted by one with 0 moved to the end: 0 gives 5, 1 gives 0, 5 gives 4. A
    // number above 5 gives 2.
    constexpr std::array<double, 6> Presets{5.0, 0.0, 1.0, 2.0, 3.0, 4.0};
    return value < Presets.size() ? Presets[value] : 2.0;
}

void SetIdentity(UserInfoBlock& user, size_t offset)
{
    for (size_t index = 0; index < MatrixDoubles; ++index) {
        // In a 4 x 4 matrix the diagonal sits at elements 0, 5, 10 and 15, the multiples of 5.
        user.WriteDouble(offset + index * 8, index % 5 == 0 ? 1.0 : 0.0);
    }
}

void StoreQuaternion(UserInfoBlock& user, const std::array<double, 4>& quaternion)
{
    for (size_t index = 0; index < quaternion.size(); ++index) {
        user.WriteDouble(QuaternionOffset + index * 8, quaternion[index]);
    }
}

// The voxel buffers of the data code, each exactly D1 x D2 x D3 bytes;
// empty when one that exists has another size or the extent is bad.
std::optional<std::vector<std::span<uint8_t>>> VolumesToTurn(VolumeDocument& document)
{
    const ScannerFields& scanner = document.Scanner();
    std::vector<int32_t> numbers{1};
    if (scanner.DataCode == DATA_CODE_GREY_COLOR || scanner.DataCode == DATA_CODE_GREY_SIGNED) {
        numbers.push_back(2);
    }
    if (scanner.DataCode == DATA_CODE_GREY_SIGNED) {
        numbers.push_back(3);
    }
    const std::array<uint8_t*, 3> buffers{document.GetVoxelBuffer1(), document.GetVoxelBuffer2(),
                                          document.GetVoxelBuffer3()};
    int64_t voxels = 1;
    for (const int32_t side : scanner.GreyExtent) {
        // A side below 1 makes the product 0 and later sides keep it there, so {4, 0, 5} ends at 0
        // and any existing buffer is then refused.
        voxels = side < 1 ? 0 : voxels * side;
    }
    std::vector<std::span<uint8_t>> volumes;
    for (const int32_t number : numbers) {
        uint8_t* buffer = buffers[static_cast<size_t>(number - 1)];
        // An absent buffer is left out without failing, so a document with no voxels gives an
        // empty list, which the caller must tell apart from nullopt.
        if (buffer == nullptr) {
            continue;
        }
        const size_t bytes = document.OwnedVoxelBytes(number);
        if (voxels < 1 || bytes != static_cast<uint64_t>(voxels)) {
            return std::nullopt;
        }
        volumes.emplace_back(buffer, bytes);
    }
    return volumes;
}

void ReverseSlices(std::span<uint8_t> volume, const std::array<int32_t, 3>& extent)
{
    // The whole volume is handled as D3 rows of D1 x D2 bytes: an extent of 4 x 3 x 2 exchanges
    // two blocks of 12 bytes, and the order inside a slice stays.
    RowOrder::Reverse(volume, extent[2], static_cast<int64_t>(extent[0]) * extent[1]);
}

void ReverseRowsOfEachSlice(std::span<uint8_t> volume, const std::array<int32_t, 3>& extent)
{
    // The span must hold the full extent, which VolumesToTurn has checked; otherwise the last
    // subspan would run past the buffer.
    const auto sliceBytes = static_cast<size_t>(extent[0]) * static_cast<size_t>(extent[1]);
    for (size_t slice = 0; slice < static_cast<size_t>(extent[2]); ++slice) {
        RowOrder::Reverse(volume.subspan(slice * sliceBytes, sliceBytes), extent[1], extent[0]);
    }
}

// The rows record byte 352 names: (0, 1), (0, 2) or (1, 2); none otherwise.
std::optional<std::array<size_t, 2>> TurnedRows(uint32_t value)
{
    switch (value) {
    case 0:
    case 3:
        return std::array<size_t, 2>{0, 1};
    case 1:
    case 4:
        return std::array<size_t, 2>{0, 2};
    case 2:
    case 5:
        return std::array<size_t, 2>{1, 2};
    default:
        return std::nullopt;
    }
}

// Needs the 524 bytes Apply asks for: the read at 520 takes the last four. The old layout stores
// the second and third values of two triples in exchanged places (346 with 348, 148 with 152), so
// the offsets are swapped here and the user block keeps one order for both.
void ApplyUserFields(std::span<const uint8_t> record, bool oldLayout, UserInfoBlock& user)
{
    const uint8_t* bytes = record.data();
    user.WriteDouble(368, ScannerSettingsRecord::StoredViewMarker);
    user.WriteDouble(192, CentreValue);
    user.WriteDouble(200, CentreValue);
    user.WriteDouble(224, RecordSetting224);
    const std::array<double, 2> pair = OrientationPair(LoadU32(bytes + 12));
    user.WriteDouble(272, pair[0]);
    user.WriteDouble(264, pair[1]);
    user.WriteDouble(0, Doubled(LoadU16(bytes + 344)));
    user.WriteDouble(8, Doubled(LoadU16(bytes + (oldLayout ? 348 : 346))));
    user.WriteDouble(16, Doubled(LoadU16(bytes + (oldLayout ? 346 : 348))));
    user.WriteDouble(72, LoadI32(bytes + 144));
    user.WriteDouble(80, LoadI32(bytes + (oldLayout ? 152 : 148)));
    user.WriteDouble(88, LoadI32(bytes + (oldLayout ? 148 : 152)));
    user.WriteDouble(304, LoadI32(bytes + 356));
    user.WriteDouble(144, PercentFactor * LoadF64(bytes + 408));
    user.WriteDouble(152, PercentFactor * LoadF64(bytes + 416));
    user.WriteDouble(160, LoadU16(bytes + 376));
    user.WriteDouble(168, LoadU16(bytes + 378));
    user.WriteDouble(176, LoadU16(bytes + 392));
    user.WriteDouble(184, LoadU16(bytes + 394));
    user.WriteDouble(232, LoadI32(bytes + 360));
    user.WriteDouble(208, RenderModeOf(LoadU32(bytes + 364)));
    // Widened to double before the addition, so a value near 2^32 does not wrap.
    user.WriteDouble(216, static_cast<double>(LoadU32(bytes + 368)) + 20.0);
    const double distance = LoadF64(bytes + 256);
    // The old layout holds a direct factor, so 1.0 gives 130. In the new one the result falls as
    // the distance grows: 3.8926528342849 gives 130 and twice that gives 65.
    if (oldLayout) {
        user.WriteDouble(240, ZoomFactor * distance);
    } else if (distance != 0.0) {
        user.WriteDouble(240, ZoomFactor * (ZoomNumerator / distance));
    } else {
        // No distance gives no zoom: 100 %.
        user.WriteDouble(240, CentreValue);
    }
    user.WriteDouble(248, TurnOf(LoadU32(bytes + 520)));
    user.WriteDouble(256, PresetOf(LoadU32(bytes + 352)));
}

}  // namespace

std::array<double, 4> ScannerSettingsRecord::QuaternionOf(
    const std::array<std::array<double, 3>, 3>& m)
{
    constexpr std::array<double, 4> Identity{1.0, 0.0, 0.0, 0.0};
    // For a rotation this is four times the square of w: the identity gives 4, a half turn gives
    // 0. Near 0 the first branch would divide by almost nothing, hence the other three.
    const double t = m[0][0] + m[1][1] + m[2][2] + 1.0;
    if (!std::isfinite(t)) {
        return Identity;
    }
    std::array<double, 4> q{};
    if (t > Threshold) {
        // For the identity t is 4 and s is 0.25, so w = 0.25 / 0.25 = 1. Nothing normalises the
        // result, so unit length depends on `m` being a rotation.
        const double s = 0.5 / std::sqrt(t);
        q = {0.25 / s, (m[2][1] - m[1][2]) * s, (m[0][2] - m[2][0]) * s, (m[1][0] - m[0][1]) * s};
    } else if (m[0][0] >= m[1][1] && m[0][0] >= m[2][2]) {
        // Here s is four times x. A half turn about the first axis, diagonal (1, -1, -1), gives s
        // = 4 and the quaternion (0, 1, 0, 0).
        const double s = 2.0 * std::sqrt(1.0 + m[0][0] - m[1][1] - m[2][2]);
        // A negative sum under the root makes s not a number, which the finite test catches before
        // the division.
        if (!std::isfinite(s) || s <= Threshold) {
            return Identity;
        }
        q = {(m[2][1] - m[1][2]) / s, s / 4.0, (m[0][1] + m[1][0]) / s, (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] >= m[2][2]) {
        const double s = 2.0 * std::sqrt(1.0 + m[1][1] - m[0][0] - m[2][2]);
        if (!std::isfinite(s) || s <= Threshold) {
            return Identity;
        }
        q = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, s / 4.0, (m[1][2] + m[2][1]) / s};
    } else {
        const double s = 2.0 * std::sqrt(1.0 + m[2][2] - m[0][0] - m[1][1]);
        if (!std::isfinite(s) || s <= Threshold) {
            return Identity;
        }
        q = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s, s / 4.0};
    }
    // The tests above look only at the diagonal, so an infinite or undefined element off it shows
    // up first here.
    for (const double value : q) {
        if (!std::isfinite(value)) {
            return Identity;
        }
    }
    return q;
}

uint32_t ScannerSettingsRecord::Apply(std::span<const uint8_t> record, VolumeDocument& document)
{
    // The only length check; the loads below use raw offsets and rely on it.
    if (record.size() < MinimumBytes) {
        return ERR_OK;
    }
    ScannerFields& scanner = document.Scanner();
    UserInfoBlock& user = document.UserInfo();
    const bool oldLayout = scanner.FormatVersion < RotationVersion;
    ApplyUserFields(record, oldLayout, user);

    if (oldLayout) {
        for (const size_t offset : ViewMatrices) {
            SetIdentity(user, offset);
        }
        StoreQuaternion(user, {1.0, 0.0, 0.0, 0.0});
        return ERR_OK;
    }

    const uint8_t* bytes = record.data();
    std::array<std::array<double, 3>, 3> matrix{};
    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            matrix[row][column] = LoadF64(bytes + 64 + row * 24 + column * 8);
        }
    }
    // The sizes of the buffers are checked before the first one is reversed, so a failure leaves
    // the voxels in their order. The view values written above stay.
    const std::optional<std::vector<std::span<uint8_t>>> volumes = VolumesToTurn(document);
    if (!volumes) {
        return ERR_LOAD_FAILED;
    }
    const bool flipped = bytes[17] != 0;
    if (flipped) {
        for (const std::span<uint8_t> volume : *volumes) {
            ReverseSlices(volume, scanner.GreyExtent);
        }
    } else if (const std::optional<std::array<size_t, 2>> rows = TurnedRows(LoadU32(bytes + 352))) {
        // The pair of rows turned by pi in its plane.
        const double cosine = std::cos(std::numbers::pi);
        // In double this is about 1.2e-16, not 0, so the two rows are negated up to rounding.
        // Turning two rows together keeps the matrix a rotation.
        const double sine = std::sin(std::numbers::pi);
        // Both rows are copied because the second assignment still needs the row that the first
        // overwrites.
        const std::array<double, 3> a = matrix[(*rows)[0]];
        const std::array<double, 3> b = matrix[(*rows)[1]];
        for (size_t column = 0; column < 3; ++column) {
            matrix[(*rows)[0]][column] = a[column] * cosine + b[column] * sine;
            matrix[(*rows)[1]][column] = b[column] * cosine - a[column] * sine;
        }
    }
    // Rows are turned for fan volumes after a flip, for linear sweeps
    // without one.
    if ((flipped && scanner.ScanMode == 0) || (!flipped && scanner.ScanMode == 1)) {
        // After a flip both reversals add up: rows r0 r1 | r2 r3 become r2 r3 | r0 r1 and then r3
        // r2 | r1 r0.
        for (const std::span<uint8_t> volume : *volumes) {
            ReverseRowsOfEachSlice(volume, scanner.GreyExtent);
        }
    }

    for (size_t row = 0; row < 3; ++row) {
        for (size_t column = 0; column < 3; ++column) {
            // Three columns go into rows of four, so row 1 starts at 472 + 32 = 504.
            user.WriteDouble(FirstViewMatrix + (row * 4 + column) * 8, matrix[row][column]);
        }
    }
    for (size_t element = 12; element < MatrixDoubles; ++element) {
        user.WriteDouble(FirstViewMatrix + element * 8, 0.0);
    }
    scanner.OffsetVector = {LoadF64(bytes + 40), LoadF64(bytes + 48), LoadF64(bytes + 56)};
    // Taken from the matrix after its rows were turned, so that quaternion and stored matrix
    // describe the same view.
    std::array<double, 4> quaternion = QuaternionOf(matrix);
    // The stored quaternion is the inverse rotation.
    for (size_t index = 1; index < quaternion.size(); ++index) {
        // For a unit quaternion, negating x, y and z while keeping w gives the inverse.
        quaternion[index] = -quaternion[index];
    }
    StoreQuaternion(user, quaternion);
    return ERR_OK;
}

}  // namespace quadrel
