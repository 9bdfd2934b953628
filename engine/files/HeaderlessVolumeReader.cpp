/*
 * Loads a volume that carries its own fixed-size header followed by one to three voxel buffers of
 * equal length. Read takes the extents, voxel size and kind byte from that header, checks the
 * sizes, reads the buffers and lets Recode rewrite them for the two colour-bearing kinds. Only
 * then does it touch the document: it hands over the buffers, fills the scan header and user
 * block, and sets the sizes. A failed read therefore leaves the document as it was.
 */
#include "engine/files/HeaderlessVolumeReader.h"

#include <cmath>
#include <vector>

#include "engine/document/BoundedReader.h"
#include "engine/document/VolumeDocument.h"
#include "engine/maths/ByteOrder.h"

namespace quadrel {

namespace {

// Byte offsets into the file's header, with z stored between x and y; Read loads the extents as
// two-byte and the voxel size as four-byte big-endian numbers.
constexpr size_t ExtentX = 3130;
constexpr size_t ExtentZ = 3132;
constexpr size_t ExtentY = 3134;
constexpr size_t VoxelSizeUnits = 3160;
constexpr size_t KindByte = 1220;
constexpr double VoxelSizeUnit = 1e-9;

constexpr uint8_t ColourKind = 3;
constexpr uint8_t FlowKind = 5;

constexpr double HeaderlessMarker = 100.0;
constexpr double SamplingWord = SAMPLING_MAPPED_EACH;
constexpr double PicturesOff = 100.0;
// Unlike the offsets above, these two point into the document's scan header.
constexpr size_t PhysicalVolume = 11112;
constexpr size_t Diagonal = 11152;

// User block fields set for a headerless volume.
constexpr double WindowLow = 25.0;
constexpr double WindowHigh = 255.0;
constexpr double Neutral = 100.0;
constexpr size_t ClearedStart = 376;
constexpr size_t ClearedBytes = 96;

void FillHeader(ScanInfoBlock& header, uint32_t nx, uint32_t ny, uint32_t nz, double spacing,
                int32_t dataCode)
{
    header.WriteDouble(INFO_FORMAT_MARKER, HeaderlessMarker);
    header.WriteDouble(INFO_GRID_FLAG, 0.0);
    header.WriteDouble(INFO_GEOMETRY_CODE, 0.0);
    header.WriteDouble(INFO_SAMPLING_KIND, SamplingWord);
    header.WriteDouble(INFO_DATA_CODE, dataCode);
    header.WriteDouble(INFO_SAVE_MODE, 0.0);
    for (const size_t offset : {INFO_SLICE_COUNT, INFO_SLICE_VALUE, INFO_SLICE_ROWS,
                                INFO_SLICE_ROW_BYTES, INFO_PICTURE_COUNT}) {
        header.WriteDouble(offset, 0.0);
    }
    header.WriteDouble(INFO_PICTURE_SET_KIND, PicturesOff);
    header.WriteDouble(INFO_EXTENT_X, nx);
    header.WriteDouble(INFO_EXTENT_Y, ny);
    header.WriteDouble(INFO_EXTENT_Z, nz);
    header.WriteDouble(INFO_VOXEL_SIZE, spacing);
    header.WriteDouble(INFO_SLICE_BYTES, static_cast<double>(nx) * ny);
    const double x = nx;
    const double y = ny;
    const double z = nz;
    // Measured between the centres of the outermost voxels, so n voxels count n - 1 steps and an
    // extent of one gives a volume of zero.
    header.WriteDouble(PhysicalVolume,
                       ((z - 1.0) * spacing) * ((y - 1.0) * spacing) * ((x - 1.0) * spacing));
    header.WriteDouble(INFO_VOXEL_COUNT, x * y * z);
    // In voxels, not scaled by the spacing: extents 4, 5 and 1 give sqrt(9 + 16 + 0) + 1 = 6.
    header.WriteDouble(Diagonal,
                       std::sqrt((x - 1.0) * (x - 1.0) + (y - 1.0) * (y - 1.0) +
                                 (z - 1.0) * (z - 1.0)) +
                           1.0);
}

void FillUserBlock(UserInfoBlock& user)
{
    user.WriteDouble(USER_VALUE_LOW, WindowLow);
    user.WriteDouble(USER_VALUE_HIGH, WindowHigh);
    for (const size_t offset : {size_t{USER_CHECKED_VALUE}, size_t{USER_CHECKED_VALUE_2},
                                size_t{240}, size_t{368}}) {
        user.WriteDouble(offset, Neutral);
    }
    user.ClearBytes(ClearedStart, ClearedBytes);
}

}  // namespace

// Works in place and derives every output from the grey byte alone, overwriting what second and
// third held. Both must be as long as grey, except that third may be empty for FlowKind, which
// never writes it.
void HeaderlessVolumeReader::Recode(uint8_t kind, std::span<uint8_t> grey,
                                    std::span<uint8_t> second, std::span<uint8_t> third)
{
    for (size_t index = 0; index < grey.size(); ++index) {
        const uint32_t g = grey[index];
        if (g < 64) {
            second[index] = 0;
            if (kind == ColourKind) {
                third[index] = 128;
            }
            if (g != 0) {
                // Inverts and stretches the range: 1 becomes 252 and 63 becomes 4. The results are
                // multiples of 4, so none collides with the 1 that marks the other voxels below.
                grey[index] = static_cast<uint8_t>((256 - 4 * g) % 256);
            }
            continue;
        }
        // Keeps the low five bits and spreads them over the byte: 96 gives 775 mod 256 = 7 and 127
        // gives 1023 mod 256 = 255. As it is never 0, a 0 in second stays distinct from a flow
        // value.
        const auto colour = static_cast<uint8_t>((8 * g + 7) % 256);
        if (kind == FlowKind) {
            second[index] = g >= 96 && g < 128 ? colour : 0;
        } else if (g > 223) {
            third[index] = colour;
            second[index] = 255;
        } else {
            third[index] = 128;
            second[index] = 0;
        }
        grey[index] = 1;
    }
}

uint32_t HeaderlessVolumeReader::Read(BoundedReader& reader, VolumeDocument& document)
{
    std::vector<uint8_t> header(HeaderBytes);
    if (!reader.Seek(0) || !reader.Read(header)) {
        return ERR_BAD_SIZE;
    }
    const auto nx = static_cast<uint32_t>(LoadBigEndian(header.data() + ExtentX, 2));
    const auto nz = static_cast<uint32_t>(LoadBigEndian(header.data() + ExtentZ, 2));
    const auto ny = static_cast<uint32_t>(LoadBigEndian(header.data() + ExtentY, 2));
    const uint64_t units = LoadBigEndian(header.data() + VoxelSizeUnits, 4);
    const uint8_t kind = header[KindByte];
    const uint64_t voxels = static_cast<uint64_t>(nx) * ny * nz;
    const uint64_t buffers = kind == ColourKind ? 3 : kind == FlowKind ? 2 : 1;
    // Comes before the voxel vectors are sized, so a header with huge extents allocates nothing.
    // The INT32_MAX limit also keeps the narrowing casts for SetSizes in range.
    if (voxels == 0 || voxels > INT32_MAX || !reader.Holds(buffers, voxels)) {
        return ERR_BAD_SIZE;
    }
    std::vector<uint8_t> grey(voxels);
    std::vector<uint8_t> second;
    std::vector<uint8_t> third;
    bool read = reader.Read(grey);
    if (kind == ColourKind) {
        third.resize(voxels);
        second.resize(voxels);
        // The file holds third ahead of second, so these reads must keep their order.
        read = read && reader.Read(third) && reader.Read(second);
    } else if (kind == FlowKind) {
        second.resize(voxels);
        read = read && reader.Read(second);
    }
    if (!read) {
        return ERR_BAD_SIZE;
    }
    int32_t dataCode = DATA_CODE_GREY;
    if (kind == ColourKind || kind == FlowKind) {
        Recode(kind, grey, second, third);
        dataCode = kind == ColourKind ? DATA_CODE_GREY_SIGNED : DATA_CODE_GREY_COLOR;
    }
    static_cast<void>(document.AdoptVoxelBuffer(1, std::move(grey)));
    // Voxels is above zero here, so an empty vector means the kind has no such buffer.
    if (!second.empty()) {
        static_cast<void>(document.AdoptVoxelBuffer(2, std::move(second)));
    }
    if (!third.empty()) {
        static_cast<void>(document.AdoptVoxelBuffer(3, std::move(third)));
    }
    // The header counts the voxel size in steps of 1e-9, so 200,000 units become a spacing of
    // 0.0002.
    FillHeader(document.ScanInfo(), nx, ny, nz, static_cast<double>(units) * VoxelSizeUnit,
               dataCode);
    FillUserBlock(document.UserInfo());
    document.SetSizes(static_cast<int32_t>(voxels), static_cast<int32_t>(nx * ny));
    return ERR_OK;
}

}  // namespace quadrel
