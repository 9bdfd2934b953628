// Fuzz target: request records sent through Msg3DPool to a prepared engine,
// twice: once over a small grey Cartesian volume handed over by pointer, once
// over the same volume loaded from a .qdr file, so a sequence with
// ECM_FILE_CLEAR (or a new ECM_PREPARE_RENDER) frees the voxels the renderer
// was reading; every view sized.
// Input: records of 21 bytes: u32 message (an index into the catalogue when
// its top bit is clear, else the raw number), u32 sub-code, i32 P0, P1, P2,
// u8 pointer choice (even: null, odd: the buffer, 1 MiB or the largest
// plane image, 600 x 600 x 3 bytes, whichever is more: the VCT scene's
// uploads read a plane's whole image from it). ECM_FILE_EXPORT and
// ECM_FILE_SAVE write to one file of the run each (odd choice) or get no
// path; whenever a save or an export answers 1, a fresh engine must load its
// file, prepare it and render every view with 1 (neither writes a file that
// cannot be shown). ECM_IMPORT_VOLUME (odd choice, sub-code 0x00) imports the
// file the last save wrote. The other file messages that name a path are left
// out so nothing else is written or read on disk.
// ECM_SET_SCAN_INFO (odd choice) sends the volume's header with one size,
// grid or code field replaced by a value taken from P1 and P2, so headers
// that disagree with the voxels the engine holds are tried; ECM_SET_VOLUME
// (odd choice) hands over fresh voxels of the size the header in place
// promises, as a caller must, or a null pointer when that header promises
// none.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/core/VolumeEngine.h"
#include "engine/document/RendererHeaderFields.h"
#include "engine/entry/MessageCatalogue.h"
#include "quadrel/msg3d.h"
#include "tools/volumegen/ByteWriter.h"
#include "tools/volumegen/QdrFileWriter.h"

namespace {

constexpr int32_t kSide = 12;
constexpr size_t kRecordBytes = 21;
constexpr size_t kBufferBytes =
    std::max(size_t{1} << 20, size_t{PLANE_VIEW_MAX_SIDE} * PLANE_VIEW_MAX_SIDE * 3);
constexpr uint32_t kRawNumber = 0x80000000u;
// Counts of 16-byte records or doubles that still fit the buffer.
constexpr int32_t kMaxBufferRecords = static_cast<int32_t>(kBufferBytes / 16);

// Also left out: the measurement scene's angle block, which carries an image
// pointer, and the slice table, whose entries point at image bytes the engine
// copies during the call. The contour slices are sent: every refusal comes before
// a slice is drawn, and a stack holds at most SCENE_SLICE_STACK_MAX_BYTES (about
// a second).
constexpr std::array<uint32_t, 7> kLeftOut{
    ECM_FILE_RESERVED_1, ECM_FILE_LOAD,       ECM_FILE_RESERVED_2,       ECM_SET_USER_INFO,
    ECM_SET_USER2_INFO,  ECM_SET_SLICE_TABLE, ECM_SCENE_SET_SOURCE_IMAGE};

// The header fields ECM_SET_SCAN_INFO replaces, one per message: sizes,
// codes, and the radii, slice offset and diagonal the renderers read.
constexpr std::array<size_t, 17> kHeaderFields{
    INFO_GRID_FLAG,          INFO_GEOMETRY_CODE,      INFO_SAMPLING_KIND,
    INFO_DATA_CODE,          INFO_EXTENT_X,           INFO_EXTENT_Y,
    INFO_EXTENT_Z,           INFO_FRAME_COUNT,        INFO_LINE_COUNT,
    INFO_SAMPLES_PER_LINE,   INFO_SLICE_BYTES,        INFO_VOXEL_COUNT,
    INFO_VOXEL_SIZE,         quadrel::kHeaderRadius0, quadrel::kHeaderRadius1,
    quadrel::kHeaderSliceOffset, quadrel::kHeaderAcquisitionCode};
// Voxels handed over beyond this size are not worth a fuzz input's time.
constexpr double kMaxHandedVoxels = 16.0 * 1024 * 1024;

uint32_t Send(uint32_t msg, uint32_t cmd, int32_t p0 = 0, int32_t p1 = 0, int32_t p2 = 0,
              void* ptr = nullptr)
{
    Msg3DRequest request{msg, cmd, p0, p1, p2, ptr};
    Msg3DReply reply{};
    reply.Ptr = ptr;
    return Msg3DPool(&request, &reply);
}

int32_t ReadI32(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof(value));
    return static_cast<int32_t>(value);
}

std::vector<uint8_t> Header()
{
    using quadrel::volumegen::QdrFileWriter;
    const std::array<QdrFileWriter::Field, 9> fields{{
        {INFO_GRID_FLAG, 0.0},
        {INFO_SAMPLING_KIND, 40.0},
        {INFO_DATA_CODE, 50.0},
        {INFO_EXTENT_X, kSide},
        {INFO_EXTENT_Y, kSide},
        {INFO_EXTENT_Z, kSide},
        {INFO_VOXEL_SIZE, 0.5},
        {INFO_SLICE_BYTES, kSide * kSide},
        {INFO_VOXEL_COUNT, kSide * kSide * kSide},
    }};
    return QdrFileWriter::Block(SCAN_INFO_BLOCK_BYTES, fields);
}

std::vector<uint8_t> Voxels()
{
    std::vector<uint8_t> voxels(static_cast<size_t>(kSide) * kSide * kSide);
    for (size_t index = 0; index < voxels.size(); ++index) {
        voxels[index] = static_cast<uint8_t>(index * 7);
    }
    return voxels;
}

void RemoveVolumeFile();

// The volume as a .qdr file in the temporary folder, written once per run
// and removed when the run ends.
const std::string& VolumeFile()
{
    static const std::string path = [] {
        using quadrel::volumegen::QdrFileWriter;
        const std::string name = (std::filesystem::temp_directory_path() /
                                  ("quadrel-message-fuzz-" + std::to_string(getpid()) + ".qdr"))
                                     .string();
        const std::array<QdrFileWriter::Field, 2> window{{{USER_VALUE_LOW, 0.0},
                                                          {USER_VALUE_HIGH, 255.0}}};
        const std::vector<uint8_t> voxels = Voxels();
        const std::vector<uint8_t> payload =
            quadrel::volumegen::ByteWriter().F64(static_cast<double>(voxels.size())).Bytes(voxels).Take();
        QdrFileWriter file;
        file.Chunk(0x0001, Header())
            .Chunk(0x0010, QdrFileWriter::Block(USER_INFO_BLOCK_BYTES, window))
            .Chunk(0x0200, payload);
        const std::vector<uint8_t> bytes = file.Bytes();
        std::FILE* out = std::fopen(name.c_str(), "wb");
        if (out == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
            std::abort();
        }
        std::fclose(out);
        return name;
    }();
    // Registered once the path is whole, so the removal runs before the path
    // is destroyed.
    static const bool removedAtExit = std::atexit(RemoveVolumeFile) == 0;
    static_cast<void>(removedAtExit);
    return path;
}

void RemoveExportFile();

// Where ECM_FILE_EXPORT writes; removed when the run ends.
std::string& ExportFile()
{
    static std::string path = VolumeFile() + ".export.qdr";
    static const bool removedAtExit = std::atexit(RemoveExportFile) == 0;
    static_cast<void>(removedAtExit);
    return path;
}

void RemoveSaveFile();

// Where ECM_FILE_SAVE writes; removed when the run ends.
std::string& SaveFile()
{
    static std::string path = VolumeFile() + ".save.qdr";
    static const bool removedAtExit = std::atexit(RemoveSaveFile) == 0;
    static_cast<void>(removedAtExit);
    return path;
}

void RemoveVolumeFile()
{
    std::remove(VolumeFile().c_str());
}

void RemoveExportFile()
{
    std::remove(ExportFile().c_str());
}

void RemoveSaveFile()
{
    std::remove(SaveFile().c_str());
}

// A file a save or an export answered 1 for is shown by a fresh engine: it
// loads, prepares, and every view sizes and renders with 1.
void RequireShown(const std::string& path)
{
    quadrel::VolumeEngine engine;
    int32_t fileLoaded = 0;
    bool shown = engine.Init() == ERR_OK && engine.LoadFile(path.c_str()) == ERR_OK &&
                 engine.PrepareAfterLoad(fileLoaded) == ERR_OK;
    for (int32_t plane = PLANE_A; plane <= PLANE_3D; ++plane) {
        shown = shown && engine.SetViewSize(plane, 32, 32) == ERR_OK;
    }
    shown = shown && engine.ExecutePlaneA(true, 0) == ERR_OK &&
            engine.ExecutePlaneB(true, 0) == ERR_OK && engine.ExecutePlaneC(true, 0) == ERR_OK &&
            engine.RenderVolume(0, COLOR_SELECT_GREY) == ERR_OK;
    if (!shown) {
        std::fprintf(stderr, "a saved file cannot be shown: %s\n", path.c_str());
        std::abort();
    }
}

// A fresh engine over the volume, by pointer or loaded from the file;
// prepared, every view sized.
void PrepareEngine(std::vector<uint8_t>& voxels, bool fromFile)
{
    static_cast<void>(Send(ECM_CREATE_ENGINE, 0));
    if (fromFile) {
        std::string path = VolumeFile();
        static_cast<void>(Send(ECM_FILE_LOAD, 0, 0, 0, 0, path.data()));
    } else {
        std::vector<uint8_t> header = Header();
        static_cast<void>(Send(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, 0, 0, header.data()));
        static_cast<void>(Send(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, 0, 0, voxels.data()));
    }
    static_cast<void>(Send(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD));
    for (uint32_t plane = 0; plane < 4; ++plane) {
        static_cast<void>(Send(ECM_SET_VIEW_SIZE, plane * 0x10u, 64, 64));
    }
}

double ReadF64(const std::vector<uint8_t>& block, size_t offset)
{
    double value = 0.0;
    std::memcpy(&value, block.data() + offset, sizeof(value));
    return value;
}

// The volume's header with one field replaced: P1 x 1/100 of the field's
// value for an even P2, else the double whose bits are P1 and P2 (NaN,
// infinities, fractions, huge values).
std::vector<uint8_t> HostileHeader(int32_t p0, int32_t p1, int32_t p2)
{
    std::vector<uint8_t> header = Header();
    const size_t field = kHeaderFields[static_cast<uint32_t>(p0) % kHeaderFields.size()];
    double value = ReadF64(header, field) * p1 / 100.0;
    if ((p2 & 1) != 0) {
        const uint64_t bits =
            (uint64_t{static_cast<uint32_t>(p1)} << 32) | static_cast<uint32_t>(p2);
        std::memcpy(&value, &bits, sizeof(value));
    }
    std::memcpy(header.data() + field, &value, sizeof(value));
    return header;
}

// What the caller keeps of the volume it set up: the header the engine
// holds and every voxel buffer it handed over, alive until the engine goes.
struct CallerVolume {
    std::vector<uint8_t> Header;
    std::vector<std::vector<uint8_t>> HandedVoxels;
};

// The voxel count the header promises, when it is a whole number of at least
// 1 (and not too large to hand over); 0 otherwise.
size_t PromisedVoxels(const std::vector<uint8_t>& header)
{
    const double count = header.empty() ? 0.0 : ReadF64(header, INFO_VOXEL_COUNT);
    if (!(count >= 1.0 && count <= kMaxHandedVoxels) || count != std::trunc(count)) {
        return 0;
    }
    return static_cast<size_t>(count);
}

// ECM_SET_SCAN_INFO and ECM_SET_VOLUME as a caller that keeps its side of
// the voxel contract sends them.
void SendVolumeSetUp(uint32_t msg, uint32_t cmd, const uint8_t* record, CallerVolume& volume)
{
    const bool withPointer = (record[20] & 1u) != 0;
    if (msg == ECM_SET_SCAN_INFO) {
        std::vector<uint8_t> header =
            HostileHeader(ReadI32(record + 8), ReadI32(record + 12), ReadI32(record + 16));
        if (Send(msg, cmd, 0, 0, 0, withPointer ? header.data() : nullptr) == ERR_OK) {
            volume.Header = std::move(header);
        }
        return;
    }
    const size_t promised = PromisedVoxels(volume.Header);
    if (!withPointer || promised == 0) {
        static_cast<void>(Send(msg, cmd));
        return;
    }
    std::vector<uint8_t>& voxels = volume.HandedVoxels.emplace_back(promised);
    for (size_t index = 0; index < voxels.size(); ++index) {
        voxels[index] = static_cast<uint8_t>(index * 13);
    }
    static_cast<void>(Send(msg, cmd, 0, 0, 0, voxels.data()));
}

void RunRecords(const uint8_t* data, size_t size, std::vector<uint8_t>& buffer,
                CallerVolume& volume)
{
    const std::span<const quadrel::CatalogueRow> rows = quadrel::CatalogueRows();
    for (size_t offset = 0; offset + kRecordBytes <= size; offset += kRecordBytes) {
        const uint8_t* record = data + offset;
        const auto word = static_cast<uint32_t>(ReadI32(record));
        const uint32_t msg =
            (word & kRawNumber) != 0 ? word & ~kRawNumber : rows[word % rows.size()].Message;
        if (std::find(kLeftOut.begin(), kLeftOut.end(), msg) != kLeftOut.end()) {
            continue;
        }
        const auto cmd = static_cast<uint32_t>(ReadI32(record + 4));
        if (msg == ECM_SET_SCAN_INFO || msg == ECM_SET_VOLUME) {
            SendVolumeSetUp(msg, cmd, record, volume);
            continue;
        }
        int32_t p0 = ReadI32(record + 8);
        // The caller sizes these buffers by P0.
        if (msg == ECM_SET_ANGLE_TABLE || msg == ECM_SET_OBLIQUE_CONTOUR_4SAVE) {
            p0 = std::clamp(p0, -1, kMaxBufferRecords);
        }
        void* ptr = (record[20] & 1u) != 0 ? buffer.data() : nullptr;
        if (msg == ECM_FILE_EXPORT && ptr != nullptr) {
            ptr = ExportFile().data();
        }
        if ((msg == ECM_FILE_SAVE || (msg == ECM_IMPORT_VOLUME && cmd == ECC_IMPORT_OPEN)) &&
            ptr != nullptr) {
            ptr = SaveFile().data();
        }
        const uint32_t result = Send(msg, cmd, p0, ReadI32(record + 12), ReadI32(record + 16), ptr);
        if (ptr != nullptr && result == ERR_OK) {
            if (msg == ECM_FILE_SAVE) {
                RequireShown(SaveFile());
            } else if (msg == ECM_FILE_EXPORT) {
                RequireShown(ExportFile());
            }
        }
        // A new or cleared document holds no header; a released engine none.
        if (result == ERR_OK &&
            (msg == ECM_FILE_CLEAR || msg == ECM_CREATE_ENGINE || msg == ECM_RELEASE_ENGINE)) {
            volume.Header.clear();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::vector<uint8_t> buffer(kBufferBytes);
    for (const bool fromFile : {false, true}) {
        // Handed over by pointer, the voxels are the caller's and stay; a
        // fresh copy each time, so a reader of a dropped pointer is caught.
        std::vector<uint8_t> voxels = Voxels();
        PrepareEngine(voxels, fromFile);
        CallerVolume volume{Header(), {}};
        RunRecords(data, size, buffer, volume);
        static_cast<void>(Send(ECM_RELEASE_ENGINE, 0));
        static_cast<void>(Send(ECM_SCENE_DESTROY, 0));
    }
    return 0;
}
