// make_fuzz_seeds <folder>: writes the seed inputs of the file fuzzers into
// <folder>/qdr, /scanner, /headerless and /import: small but complete files
// of every kind the parsers know, written by the engine's own save and by
// the volume writer. Each seed is checked to load as it should, so the
// fuzzers start from inputs that reach the end of their parser.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

#include "engine/document/BoundedReader.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "tests/engine/fuzz/FuzzSupport.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/HeaderlessFileWriter.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace {

using quadrel::VolumeDocument;
using quadrel::volumegen::ByteWriter;
using quadrel::volumegen::ScannerFileWriter;
namespace fs = std::filesystem;

// Starts from zeros and copies each listed double over the bytes at its byte offset, so an
// unlisted field reads as zero. No bounds are checked: an offset plus the length of a written
// double must not pass `bytes`. If an offset is listed twice, the later value wins.
std::vector<uint8_t> Block(size_t bytes, std::initializer_list<std::pair<size_t, double>> fields)
{
    std::vector<uint8_t> block(bytes, 0);
    for (const auto& [offset, value] : fields) {
        const std::vector<uint8_t> field = ByteWriter().F64(value).Take();
        std::copy(field.begin(), field.end(), block.begin() + static_cast<ptrdiff_t>(offset));
    }
    return block;
}

// A varying pattern that depends only on its arguments, so a rerun gives the same seeds. Bytes(4,
// 250) gives 250, 1, 8, 15. As 7 is odd, a run of 256 bytes holds each value once before the
// pattern repeats.
std::vector<uint8_t> Bytes(size_t count, uint8_t first)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i) {
        // The sum is formed in size_t and the cast keeps its low eight bits, which is what wraps
        // 257 to 1.
        bytes[i] = static_cast<uint8_t>(first + i * 7);
    }
    return bytes;
}

// A small document saved through the engine; the file's bytes.
std::vector<uint8_t> SavedQdr(const fs::path& folder, bool fan, double dataCode, int32_t mode)
{
    VolumeDocument document;
    // Both headers must agree with the 12-byte buffers adopted below. The fan one has 3 samples x
    // 2 lines = 6 bytes a slice and 2 frames, so 12 voxels, while its 6 x 4 x 4 extents are
    // independent of that count. The Cartesian one gets its 12 from the extents themselves, 3 x 2
    // x 2.
    const std::vector<uint8_t> header =
        fan ? Block(SCAN_INFO_BLOCK_BYTES, {{INFO_GRID_FLAG, 1.0},
                                            {INFO_GEOMETRY_CODE, 1.0},
                                            {INFO_SAMPLING_KIND, 40.0},
                                            {INFO_DATA_CODE, dataCode},
                                            {INFO_EXTENT_X, 6.0},
                                            {INFO_EXTENT_Y, 4.0},
                                            {INFO_EXTENT_Z, 4.0},
                                            {INFO_SAMPLES_PER_LINE, 3.0},
                                            {INFO_LINE_COUNT, 2.0},
                                            {INFO_FRAME_COUNT, 2.0},
                                            {INFO_SLICE_BYTES, 6.0},
                                            {INFO_VOXEL_COUNT, 12.0}})
            : Block(SCAN_INFO_BLOCK_BYTES, {{INFO_GRID_FLAG, 0.0},
                                            {INFO_DATA_CODE, dataCode},
                                            {INFO_EXTENT_X, 3.0},
                                            {INFO_EXTENT_Y, 2.0},
                                            {INFO_EXTENT_Z, 2.0},
                                            {INFO_SLICE_BYTES, 6.0},
                                            {INFO_VOXEL_COUNT, 12.0}});
    const std::vector<uint8_t> user = Block(USER_INFO_BLOCK_BYTES, {{USER_VALUE_LOW, 25.0},
                                                                    {USER_VALUE_HIGH, 255.0},
                                                                    {USER_CHECKED_VALUE, 100.0},
                                                                    {USER_SAVE_EXTRAS, 1.0}});
    // An empty vector is the failure signal of this function. Write refuses empty bytes, so a
    // refused block ends in a failed run and not in an empty seed.
    if (document.SetInfoBlock(header.data()) != ERR_OK ||
        document.SetUserInfo(user.data()) != ERR_OK) {
        return {};
    }
    // Buffers are numbered from 1, and each starts its pattern at its own number, so the three
    // differ in content. The results are dropped here; what the caller checks is whether the saved
    // file loads.
    for (int32_t buffer = 1; buffer <= 3; ++buffer) {
        const auto first = static_cast<uint8_t>(buffer);
        static_cast<void>(document.AdoptVoxelBuffer(buffer, Bytes(12, first)));
    }
    // The count 2 passed with the raw pointer has to stay equal to the length of this vector. It
    // also matches the two frames of the fan header.
    const std::vector<double> angles{1.4, 1.7};
    static_cast<void>(document.SetAngleTable(0, 2, angles.data()));
    static_cast<void>(document.SetAngleTable(1, 2, angles.data()));
    static_cast<void>(document.SetRecords(1, Bytes(16, 3).data()));
    // The 2 agrees with the two slices adopted next, in slots 0 and 1, and 4 x 32 gives the 128
    // bytes of each. Change these numbers together.
    document.SetSlicing({SAVE_MODE_VOLUME, 2, 0, 4, 32});
    static_cast<void>(document.Slices().Adopt(0, 128, 128, std::vector<uint8_t>(128, 9)));
    static_cast<void>(document.Slices().Adopt(1, 128, 128, Bytes(128, 1)));
    document.SetPictureFields(1, 2);
    // Each of the four tables gets one picture in slot 0, and the sizes passed equal the 300 bytes
    // handed over.
    for (size_t table = 0; table < 4; ++table) {
        static_cast<void>(document.Pictures()[table].Adopt(0, 300, 300,
                                                          std::vector<uint8_t>(300, 5)));
    }
    // Save takes a path, so the bytes make a detour through a file on disk. The folder must
    // already exist, and since each call uses the same name, two calls must not run at once.
    const fs::path path = folder / "scratch.qdr";
    if (quadrel::VolumeFiles::Save(document, path.c_str(), mode) != ERR_OK) {
        return {};
    }
    // Sized from the file on disk, so that one fread can take the whole of it. This overload of
    // file_size throws if the file can't be examined.
    std::vector<uint8_t> bytes(fs::file_size(path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // The null test comes first, so fread is not reached without an open file. A short read counts
    // as a failure, as the rest of the vector would be zeros that were never in the file.
    const bool read = file != nullptr && std::fread(bytes.data(), 1, bytes.size(), file) ==
                                             bytes.size();
    if (file != nullptr) {
        std::fclose(file);
    }
    // Removed whether or not the read worked, so the scratch file doesn't stay among the seed
    // folders.
    fs::remove(path);
    return read ? bytes : std::vector<uint8_t>{};
}

// Each value is computed from its index and not by repeated addition, so rounding errors don't
// build up. Ramp(3, -1.5, 1.5) gives -1.5, 0, 1.5, and a count of 0 gives an empty vector.
std::vector<double> Ramp(size_t count, double first, double step)
{
    std::vector<double> values(count);
    for (size_t i = 0; i < count; ++i) {
        values[i] = first + step * static_cast<double>(i);
    }
    return values;
}

// A 4 x 3 x 2 scanner volume of a format version and scan mode. Its lines
// fan about the perpendicular (scan mode 0) or lie 1.5 voxels apart side by
// side (scan mode 1), so that every Cartesian extent is at least 1.
ScannerFileWriter Scan(int16_t version, uint8_t scanMode)
{
    // Three values, to match the 3 written under 0xC000 below. Mode 0 gives about 1.27, 1.57 and
    // 1.87 radians, centred on a right angle; another mode gives the offsets -1.5, 0 and 1.5.
    const std::vector<double> lines =
        scanMode == 0 ? Ramp(3, std::numbers::pi / 2.0 - 0.3, 0.3) : Ramp(3, -1.5, 1.5);
    ScannerFileWriter file;
    // The sizes in this chain depend on each other: 4 x 3 x 2 is the 24 bytes of the last tag, and
    // the two 0xC300 lists hold 2 and 3 values. A change to one of the first sizes needs the
    // matching list and the voxel bytes changed too.
    file.TagI16(0x0001, 0x0100, version)
        .TagI16(0xC000, 1, 4)
        .TagI16(0xC000, 2, 3)
        .TagI16(0xC000, 3, 2)
        .TagI16(0xC000, 0x0201, 2)
        .TagI16(0xC000, 0x0202, 2)
        .TagI16(0xC000, 0x0203, 2)
        .TagF64(0xC100, 1, 0.25)
        .TagF64(0xC200, 1, 10.0)
        .TagF64(0xC200, 2, 4.0)
        .TagF64s(0xC300, 1, Ramp(2, 1.3, 0.4))
        .TagF64s(0xC300, 2, lines)
        .TagByte(0xC400, 1, scanMode)
        .Tag(0xD000, 1, Bytes(24, 1));
    return file;
}

// The version 0x10 fan volume from Scan with many optional tags behind it. Its bytes serve twice
// in main, as a scanner seed and, with a prefix, as an import seed.
std::vector<uint8_t> FullScan()
{
    // The side 273 is written again as a tag below, so the two have to change together. Both frame
    // records are made from this one image.
    const std::vector<uint8_t> frame(273 * 273, 40);
    std::vector<uint8_t> record(524, 0);
    // Read as a little-endian IEEE double, the eight bytes from offset 64 now hold 1.0: 0x3F and
    // 0xF0 are its two highest bytes, and the six below them stay zero.
    record[64 + 7] = 0x3F;
    record[64 + 6] = 0xF0;
    ScannerFileWriter file = Scan(0x10, 0);
    // These tags are appended after those Scan has written, so the voxels come before them in the
    // file. The two 8-byte blocks agree with the three 2s that Scan stores under 0xC000, as 2 x 2
    // x 2 is 8.
    file.TagByte(0x0002, 0x1200, 0)
        .Tag(0xD000, 0x0201, Bytes(8, 2))
        .Tag(0xD000, 0x0101, Bytes(8, 3))
        .TagText(0x0110, 1, "Name")
        .TagText(0x0140, 23, "Probe")
        .TagI32(0x0150, 1, 130)
        .TagU16(0x0150, 4, 120)
        .Tag(0x0200, 1, Bytes(256, 1))
        .Tag(0x0200, 2, Bytes(256, 2))
        .Tag(0x0200, 3, Bytes(256, 3))
        .Tag(0x0300, 1, Bytes(256, 4))
        .TagU16(0xE000, 1, 1)
        .TagU16(0xE000, 2, 273)
        .TagU16(0xE000, 10, 1)
        .Tag(0xE400, 1, ScannerFileWriter::FrameRecord(frame, true))
        .Tag(0xE400, 2, ScannerFileWriter::FrameRecord(frame, true))
        .TagI16(0xE800, 1, 1)
        .TagI16(0xE800, 3, 4)
        .TagI16(0xE800, 4, 32)
        .Tag(0xEC00, 1, ScannerFileWriter::SliceRecord(std::vector<uint8_t>(128, 6), true))
        .Tag(0xF000, 1, record);
    return file.Bytes();
}

// Refusing empty bytes turns a builder's failure into false here, before a file of length zero
// could be made.
bool Write(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    return !bytes.empty() && quadrel::volumegen::WriteFileBytes(path.string(), bytes);
}

// Loads (or, for `import`, imports) the bytes: whether they give `expected`.
bool Answers(const std::vector<uint8_t>& bytes, quadrel::VolumeFileFormat format, bool import,
             uint32_t expected)
{
    // The reader and the document are new for each check, so one seed can't influence the answer
    // of the next.
    quadrel::BoundedReader reader(bytes);
    VolumeDocument document;
    const quadrel::fuzz::RefusingDecompressor decompressor;
    const uint32_t result =
        import ? quadrel::VolumeFiles::ImportSlicesFrom(document, reader, format)
               : quadrel::VolumeFiles::LoadFrom(document, reader, format, decompressor);
    // Equality with `expected` is the test, not success, so a seed that should be refused passes
    // by giving exactly that error. Both numbers are printed to show which way it went wrong.
    if (result != expected) {
        std::fprintf(stderr, "make_fuzz_seeds: a seed answered %u, not %u\n", result, expected);
        return false;
    }
    return true;
}

// Fills one byte more than needed with `first`, then copies the input over all but the front.
// Empty input still gives one byte, which Write would accept, so the bytes have to be checked
// before they are prefixed.
std::vector<uint8_t> Prefixed(uint8_t first, const std::vector<uint8_t>& bytes)
{
    std::vector<uint8_t> prefixed(bytes.size() + 1, first);
    std::copy(bytes.begin(), bytes.end(), prefixed.begin() + 1);
    return prefixed;
}

}  // namespace

// One request record of the message fuzzer: the raw number (top bit set),
// sub-code, P0-P2 and the pointer choice.
struct Request {
    // Given here without the top bit, which RequestRecords adds when it writes the record.
    uint32_t Msg;
    uint32_t Cmd;
    int32_t P0;
    int32_t P1;
    int32_t P2;
    bool Buffer;
};

// Lays the requests end to end, with no count and no separator: five 32-bit values and one byte,
// 21 bytes each, so eight requests make 168 bytes. The field order is the format, and the fuzzer's
// reader has to follow the same one.
std::vector<uint8_t> RequestRecords(std::initializer_list<Request> requests)
{
    ByteWriter writer;
    for (const Request& request : requests) {
        // The OR sets the top bit and leaves the others alone, so 0x401 becomes 0x80000401. The
        // casts of P0 to P2 keep the bit pattern of a negative value: -1 is written as 0xFFFFFFFF.
        writer.U32(request.Msg | 0x80000000u)
            .U32(request.Cmd)
            .U32(static_cast<uint32_t>(request.P0))
            .U32(static_cast<uint32_t>(request.P1))
            .U32(static_cast<uint32_t>(request.P2))
            .U8(request.Buffer ? 1 : 0);
    }
    return writer.Take();
}

// Each list becomes one file, and its order matters because later requests build on the state that
// earlier ones leave. Unlike the file seeds, these are written without being run first, so a wrong
// request isn't noticed here.
bool WriteMessageSeeds(const fs::path& folder)
{
    // The view state is read with P0 = 1 before the restore with the same 1, and a render and two
    // reads into the buffer stand between them.
    const std::vector<uint8_t> view = RequestRecords({
        {ECM_SET_VIEW_ANGLE, ECC_AXIS_Y, 30, 0, 0, false},
        {ECM_SET_MAGNIFICATION, 0, 150, 0, 0, false},
        {ECM_APPLY_PRESET, ECC_PRESET_102, 0, 0, 0, false},
        {ECM_VIEW_STATE, ECC_VIEW_STATE_READ, 1, 0, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_ALL, 1, 0, 0, false},
        {ECM_GET_IMAGE, ECC_IMAGE_A, 0, 0, 0, true},
        {ECM_GET_VIEW_STATE, 0, 0, 0, 0, true},
        {ECM_VIEW_STATE, ECC_VIEW_STATE_RESTORE, 1, 0, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_B, 1, 0, 0, false},
        {ECM_GET_MM_PER_PIXEL, 0, 0, 0, 0, true},
    });
    // The contour is started, extended and finished before its marker is asked for and its offset
    // set; the clear comes after these, so they meet a finished contour.
    const std::vector<uint8_t> cut = RequestRecords({
        {ECM_OBLIQUE_CONTOUR, ECC_CONTOUR_START, 3, 4, CUT_LINE_FREEHAND, false},
        {ECM_OBLIQUE_CONTOUR, ECC_CONTOUR_EXTEND, 40, 60, 0, false},
        {ECM_OBLIQUE_CONTOUR, ECC_CONTOUR_FINISH, 50, 10, 0, false},
        {ECM_GET_OBLIQUE_MARKER_POS, 0, 0, 0, 0, false},
        {ECM_SET_OBLIQUE_OFFSET, ECC_OFFSET_2, 5, 0, 0, false},
        {ECM_OBLIQUE_CONTOUR_CLEAR, 0, 0, 0, 0, false},
        {ECM_SET_CROP_END, ECC_AXIS_X, 7, 0, 0, false},
        {ECM_GET_CROP_BOX, ECC_EXTENT_X, 0, 0, 0, false},
    });
    // The pointer choice is off in every request but ECM_SET_PARAM_BLOCK, even where data is asked
    // for. ECM_GET_VIEW_STATE, for one, is sent with the buffer in the first list and without it
    // here.
    const std::vector<uint8_t> nulls = RequestRecords({
        {ECM_GET_VIEW_STATE, 0, 0, 0, 0, false},
        {ECM_GET_LAST_SLICE, ECC_AXIS_Z, 0, 0, 0, false},
        {ECM_SET_REF_SIZE_MM, 0, 0, 0, 0, false},
        {ECM_GET_PARAM_BLOCK, 0, 0, 0, 0, false},
        {ECM_SET_PARAM_BLOCK, 0, 0, 0, 0, true},
        {ECM_CAMERA_STATE, ECC_CAMERA_GET, 0, 0, 0, false},
        {ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE, 0, 0, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 0, 0, false},
    });
    // The VCT scene: cross planes with an image from the buffer, turned,
    // drawn and read back; then the cube, resized, and a release.
    const std::vector<uint8_t> vct = RequestRecords({
        {ECM_SET_VCT_MODE, ECC_VCT_CROSS, 0, 0, 0, false},
        {ECM_GL_CREATE_CONTEXT, ECC_GL_DIB, 32, 24, 0, false},
        {ECM_GL_SET_PROJECTION, ECC_PLANE_A, 16, 8, 0, false},
        {ECM_GL_SET_PROJECTION, ECC_PLANE_B, 5, 3, 0, false},
        {ECM_GL_SET_PROJECTION, ECC_PLANE_C, 600, 600, 0, false},
        {ECM_GL_UPLOAD_PLANE_TEXTURE, ECC_PLANE_C, 1, 0, 0, true},
        {ECM_GL_ROTATE, ECC_AXIS_Y, 30, 0, 0, false},
        {ECM_GL_SET_AXIS_OFFSET, ECC_AXIS_X, 4, 0, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_GL_SCENE, 0, 0, 0, false},
        {ECM_GET_IMAGE, ECC_IMAGE_GL_SCENE, 0, 0, 0, true},
        {ECM_SET_VCT_MODE, ECC_VCT_CUBE, 0, 0, 0, false},
        {ECM_GL_CREATE_CONTEXT, ECC_GL_DIB, 576, 576, 0, false},
        {ECM_GL_SET_PROJECTION, ECC_PLANE_A, 7, 9, 0, false},
        {ECM_GL_UPLOAD_PLANE_TEXTURE, ECC_PLANE_A, 0, 0, 0, true},
        {ECM_GL_SCALE, 0, 3000, 0, 0, false},
        {ECM_GL_RESIZE_OFFSCREEN, 0, 0, 40, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_GL_SCENE, 0, 0, 0, false},
        {ECM_GET_IMAGE, ECC_IMAGE_GL_SCENE, 0, 0, 0, true},
        {ECM_GL_RELEASE_SCENE, 0, 0, 0, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_GL_SCENE, 0, 0, 0, false},
    });
    // The hand-over to the second engine, strokes, renders through the mask
    // and cuts along each plane, then the engine's volume freed under it.
    const std::vector<uint8_t> handOver = RequestRecords({
        {ECM_EXECUTE, ECC_EXECUTE_VIEW, 1, 60, 0, false},
        {ECM_EXTRACT_BOX_VOLUMES, 0, 0, 0, 0, false},
        {ECM_SECOND_ENGINE, ECC_ENGINE2_CREATE, 0, 0, 0, false},
        {ECM_SECOND_ENGINE_LOAD, 0, 0, 0, 0, false},
        {ECM_CUT_ATTACH, 0, 0, 0, 0, false},
        {ECM_CUT_SET_TOOL, 0, 62, 0, 0, false},
        {ECM_CUT_INPUT, ECC_CUT_BEGIN, 5, 5, 0, false},
        {ECM_CUT_INPUT, ECC_CUT_TRACK, 30, 20, 0, false},
        {ECM_CUT_INPUT, ECC_CUT_END, 40, 40, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, 1, 61, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_ALL, 1, 61, 0, false},
        {ECM_CUT_INPUT, ECC_CUT_BEGIN, 50, 5, 0, false},
        {ECM_CUT_INPUT, ECC_CUT_END, 10, 60, 0, true},
        {ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, 70, 61, false},
        {ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, 71, 60, false},
        {ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, 72, 62, false},
        {ECM_CUT_HISTORY, ECC_CUT_UNDO, 0, 0, 0, false},
        {ECM_CUT_HISTORY, ECC_CUT_SHOW_ORIGINAL, 0, 0, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, 1, 61, 0, false},
        {ECM_FILE_CLEAR, 0, 0, 0, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_SECOND_VIEW, 1, 61, 0, false},
        {ECM_SECOND_ENGINE_LOAD, 0, 0, 0, 0, false},
        {ECM_SECOND_ENGINE_LOAD_FULL, 0, 0, 0, 0, false},
        {ECM_CUT_FREE, 0, 0, 0, 0, false},
        {ECM_EXECUTE, ECC_EXECUTE_MASKED_VIEW, 1, 70, 61, false},
        {ECM_SECOND_ENGINE, ECC_ENGINE2_DESTROY, 0, 0, 0, false},
    });
    // The measurement scene: a run over the buffer's blocks, a model, the
    // view's state, an edit, a section, a profile and a volume.
    const std::vector<uint8_t> scene = RequestRecords({
        {ECM_SCENE_CREATE, 0, 0, 0, 0, false},
        {ECM_SCENE_SELECT_ALGORITHM, 1, 0, 0, 0, false},
        {ECM_SCENE_RUN_ALGORITHM, 0, 0, 0, 0, true},
        {ECM_SCENE_ALLOW_SOURCE_IMAGE, 0, 0, 0, 0, false},
        {ECM_SCENE_COMPUTE_CONTOURS, 0, 0, 0, 0, false},
        {ECM_SCENE_SET_MEASURE_KIND, 0, 0, 0, 0, true},
        {ECM_SCENE_RECOMPUTE_RESULT, SCENE_UPDATE_RESULTS, 0, 0, 0, false},
        {ECM_SCENE_SET_ZOOM, 0, 150, 0, 0, false},
        {ECM_SCENE_ROTATE, 4, 2, 40, 0, false},
        {ECM_SCENE_SET_DISPLAY_MODE, 2, 0, 0, 0, false},
        {ECM_SCENE_SHIFT_VIEW, 3, 7, 0, 0, false},
        {ECM_SCENE_START_EDITING, 0, 0, 0, 0, false},
        {ECM_SCENE_APPLY_EDIT, 0, 0, 0, 0, true},
        {ECM_SCENE_UPDATE_EDIT, 0, 0, 0, 0, true},
        {ECM_SCENE_STOP_EDITING, 0, 0, 0, 0, false},
        {ECM_SCENE_EXPORT_CONTOUR, SCENE_PLANE_X, 0, 0, 0, true},
        {ECM_SCENE_EXPORT_MODEL, 0, 0, 0, 0, true},
        {ECM_SCENE_GET_CONTOUR_DATA, 0, 0, 0, 0, true},
        {ECM_SCENE_GET_MEASUREMENT, 0, 0, 0, 0, true},
        {ECM_SCENE_CREATE_OFFSCREEN_VIEW, 0, 48, 32, 0, false},
        {ECM_SCENE_SET_IMAGE_REGION, 1, 16, 8, 0, false},
        {ECM_SCENE_UPLOAD_SLICE_IMAGE, 1, 0, 0, 0, true},
        {ECM_EXECUTE, ECC_EXECUTE_SCENE_MODEL, 0, 0, 0, false},
        {ECM_GET_IMAGE, ECC_IMAGE_SCENE, 0, 0, 0, true},
        {ECM_SCENE_DESTROY, 0, 0, 0, 0, false},
    });
    // The chain stops at the first file that can't be written, and main then reports the run as
    // failed.
    return Write(folder / "view", view) && Write(folder / "cut", cut) &&
           Write(folder / "nulls", nulls) && Write(folder / "vct", vct) &&
           Write(folder / "hand-over", handOver) && Write(folder / "scene", scene);
}

// Makes the folders, builds the shared inputs, then checks and writes seed after seed under a
// single `ok` flag. Exit code 2 means wrong usage, 1 a seed that failed its check or couldn't be
// written, and 0 that all went through.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <folder>\n");
        return 2;
    }
    const fs::path root(argv[1]);
    // cutmask and outline get no seeds here (their inputs are committed), only
    // the folder a libFuzzer run adds its new inputs to.
    for (const char* target :
         {"qdr", "scanner", "headerless", "import", "message", "cutmask", "outline"}) {
        // Also creates the root and accepts folders that exist, so a rerun works. It has to come
        // before the first SavedQdr call, which puts its scratch file into the root.
        fs::create_directories(root / target);
    }
    using quadrel::VolumeFileFormat;
    constexpr auto Chunked = VolumeFileFormat::EngineChunked;
    constexpr auto Scanner = VolumeFileFormat::Scanner;
    bool ok = true;
    // Checks before it writes, so a seed with the wrong answer never reaches the disk. After one
    // failure the && skips the checks and writes of the later seeds, though their bytes are still
    // built, being arguments of the call.
    const auto seed = [&](const fs::path& path, const std::vector<uint8_t>& bytes,
                          VolumeFileFormat format, uint32_t expected) {
        ok = ok && Answers(bytes, format, false, expected) && Write(path, bytes);
    };
    // This file and the scan are kept in variables because each is used twice, as a seed of its
    // own parser and again for the import folder.
    const std::vector<uint8_t> slicesQdr = SavedQdr(root, true, 50.0, SAVE_MODE_ALL);
    const std::vector<uint8_t> scan = FullScan();
    seed(root / "qdr" / "cartesian-grey.qdr", SavedQdr(root, false, 50.0, 30), Chunked, ERR_OK);
    seed(root / "qdr" / "cartesian-signed-pictures.qdr",
         SavedQdr(root, false, 52.0, SAVE_MODE_PICTURES), Chunked, ERR_OK);
    seed(root / "qdr" / "fan-everything.qdr", slicesQdr, Chunked, ERR_OK);
    seed(root / "qdr" / "fan-colour-slices.qdr", SavedQdr(root, true, 51.0, SAVE_MODE_SLICES),
         Chunked, ERR_OK);
    seed(root / "scanner" / "version0.vol", Scan(0x0F, 0).Bytes(), Scanner, ERR_OK);
    seed(root / "scanner" / "version1-fan.vol", scan, Scanner, ERR_OK);
    seed(root / "scanner" / "version1-linear.vol", Scan(0x10, 1).Bytes(), Scanner, ERR_OK);
    seed(root / "scanner" / "version2.vol", Scan(0x100, 0).Bytes(), Scanner, ERR_OK);
    // The second 0xD000 block follows the one Scan has already written, after the tag byte set to
    // 1. ERR_IO is the right answer here: the decompressor in Answers refuses every block, so this
    // seed passes by being refused.
    seed(root / "scanner" / "compressed.vol",
         Scan(0x10, 0).TagByte(0x0002, 0x1000, 1).Tag(0xD000, 1, Bytes(24, 9)).Bytes(), Scanner,
         ERR_IO);
    // One seed for each kind, named kind1, kind3 and kind5. The sizes 4 x 3 x 2 give 24 voxels,
    // and three buffers of them the 72 bytes, so an input is 11 bytes of fields plus 72, or 83 in
    // all.
    for (const uint8_t kind : {uint8_t{1}, uint8_t{3}, uint8_t{5}}) {
        // u16 nx, ny, nz, u8 kind, u32 voxel size, then three buffers' voxels.
        const std::vector<uint8_t> input = ByteWriter()
                                               .U16BigEndian(4)
                                               .U16BigEndian(3)
                                               .U16BigEndian(2)
                                               .U8(kind)
                                               .U32BigEndian(250000)
                                               .Bytes(Bytes(72, 30))
                                               .Take();
        // What is checked is the headerless file built from the input, but what is written is the
        // input itself, with its size fields in front.
        ok = ok && Answers(quadrel::fuzz::HeaderlessFileOf(input), Scanner, false, ERR_OK) &&
             Write(root / "headerless" / ("kind" + std::to_string(kind)), input);
    }
    // The import is tried on the bytes without their prefix, in the format that the prefix stands
    // for: 0 for chunked and 1 for scanner. The message seeds come last and are written only if
    // all before them went well.
    ok = ok && Answers(slicesQdr, Chunked, true, ERR_OK) && Answers(scan, Scanner, true, ERR_OK) &&
         Write(root / "import" / "chunked", Prefixed(0, slicesQdr)) &&
         Write(root / "import" / "scanner", Prefixed(1, scan)) &&
         WriteMessageSeeds(root / "message");
    // Seeds written before the failure stay in their folders, so after exit code 1 the set may be
    // incomplete.
    if (!ok) {
        std::fprintf(stderr, "make_fuzz_seeds: a seed could not be written\n");
        return 1;
    }
    std::printf("seeds written to %s\n", root.c_str());
    return 0;
}
