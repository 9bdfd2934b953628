// make-demo-volume [--check] [--fan-qdr] [folder]
// make-demo-volume --help
//
// Writes the two demo volumes into the folder (default: the current one),
// which it creates when it is missing:
//   demo.qdr      a 192^3 grey phantom, written by the engine itself through
//                 its entry (create, scan info, volume, user block, save);
//   demo-fan.vol  a scanner file of format version 1 with a fan geometry
//                 (scan mode 0) whose voxels sample the same phantom; its
//                 settings record stores a view (preset code 0, 125 %).
// With --fan-qdr it writes instead two acquisition-grid volumes of
// geometry 1 (sampling 40) with a bright ball in the middle of the fan, each
// written by the engine (scan info, angle tables, voxels, user block, save):
//   demo-g1.qdr        data code 50;
//   demo-g1-color.qdr  data code 51, whose colour channel covers the ball.
// With --check, each file is then loaded once through the entry and the
// answers are printed; the fan volume is also saved as demo-fan-saved.qdr
// and loaded again. Exits 0 only when every step answered 1.
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "quadrel/msg3d.h"
#include "tools/make-demo-volume/Phantom.h"
#include "tools/volumegen/ScannerFileWriter.h"

namespace {

using quadrel::demo::Phantom;
using quadrel::volumegen::ScannerFileWriter;

constexpr uint32_t PhantomSeed = 20240917;

// The Cartesian demo volume.
constexpr int CubeSide = 192;
constexpr double CubeSpacingMm = 0.5;

// The fan demo volume: samples per line, lines, frames; radii in samples.
constexpr int FanSamples = 160;
constexpr int FanLines = 128;
constexpr int FanFrames = 96;
constexpr double FanRadius1 = 40.0;
constexpr double FanRadius2 = 25.0;
constexpr double FanSpacingMm = 0.25;
constexpr double FanWidthDegrees = 70.0;
constexpr int16_t FanFormatVersion = 0x0010;
// The settings record's preset code 0 saves preset index 5, which the user
// block holds at this offset.
constexpr double FanSavedPresetIndex = 5.0;
// The fan opens at this zoom: the settings record stores the scanner's
// distance d, which the import turns into 130 x 3.8926528342849 / d percent
// at offset 240 of the user block. The geometry-1 volumes store no distance
// and open at 100 %.
constexpr double FanSavedZoomPercent = 125.0;
constexpr double ScannerZoomNumerator = 130.0 * 3.8926528342849;

// The geometry-1 volumes: a smaller fan of the same radii and width, and the
// ball in its middle (radius in samples, echo levels of ball and tissue,
// colour of the ball).
constexpr int BallFanSamples = 128;
constexpr int BallFanLines = 96;
constexpr int BallFanFrames = 64;
constexpr double BallRadius = 24.0;
constexpr uint8_t BallEcho = 240;
constexpr uint8_t TissueEcho = 40;
constexpr uint8_t BallColour = 200;

void PutDouble(std::vector<uint8_t>& block, size_t offset, double value)
{
    const auto bits = std::bit_cast<uint64_t>(value);
    for (size_t i = 0; i < 8; ++i) {
        block[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

double GetDouble(const std::vector<uint8_t>& block, size_t offset)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < 8; ++i) {
        bits |= static_cast<uint64_t>(block[offset + i]) << (8 * i);
    }
    return std::bit_cast<double>(bits);
}

uint32_t Send(uint32_t message, uint32_t subCode, int32_t p0, void* ptr, void* replyPtr = nullptr)
{
    Msg3DRequest request{message, subCode, p0, 0, 0, ptr};
    Msg3DReply reply{0, 0, 0, 0, 0, replyPtr};
    return Msg3DPool(&request, &reply);
}

bool Answered(const char* what, uint32_t result)
{
    if (result != ERR_OK) {
        std::printf("  %s answered %u\n", what, result);
        return false;
    }
    return true;
}

// The phantom's position of cube voxel `index` along one axis.
double CubePosition(int index)
{
    return 2.0 * (index + 0.5) / CubeSide - 1.0;
}

bool WriteDemoQdr(const std::string& path)
{
    std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES, 0);
    PutDouble(header, INFO_GRID_FLAG, 0.0);
    PutDouble(header, INFO_GEOMETRY_CODE, 0.0);
    PutDouble(header, INFO_SAMPLING_KIND, SAMPLING_MAPPED_EACH);
    PutDouble(header, INFO_DATA_CODE, DATA_CODE_GREY);
    PutDouble(header, INFO_EXTENT_X, CubeSide);
    PutDouble(header, INFO_EXTENT_Y, CubeSide);
    PutDouble(header, INFO_EXTENT_Z, CubeSide);
    PutDouble(header, INFO_VOXEL_SIZE, CubeSpacingMm);
    PutDouble(header, INFO_SLICE_BYTES, CubeSide * CubeSide);
    PutDouble(header, INFO_VOXEL_COUNT, static_cast<double>(CubeSide) * CubeSide * CubeSide);

    // A fresh view: marker 100 (no stored view), zoom 100 %, window 25 to
    // 255, the checked values at 100.
    std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES, 0);
    PutDouble(user, USER_SAVED_VIEW_MARKER, 100.0);
    PutDouble(user, USER_SAVED_ZOOM_PERCENT, 100.0);
    PutDouble(user, USER_VALUE_LOW, 25.0);
    PutDouble(user, USER_VALUE_HIGH, 255.0);
    PutDouble(user, USER_CHECKED_VALUE, 100.0);
    PutDouble(user, USER_CHECKED_VALUE_2, 100.0);

    Phantom phantom(PhantomSeed);
    std::vector<uint8_t> voxels(static_cast<size_t>(CubeSide) * CubeSide * CubeSide);
    size_t index = 0;
    for (int z = 0; z < CubeSide; ++z) {
        for (int y = 0; y < CubeSide; ++y) {
            for (int x = 0; x < CubeSide; ++x) {
                voxels[index++] =
                    phantom.Sample(CubePosition(x), CubePosition(y), CubePosition(z));
            }
        }
    }

    std::string name = path;
    const bool saved = Answered("ECM_CREATE_ENGINE", Send(ECM_CREATE_ENGINE, 0, 0, nullptr)) &&
                       Answered("ECM_SET_SCAN_INFO",
                                Send(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, header.data())) &&
                       Answered("ECM_SET_VOLUME",
                                Send(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, voxels.data())) &&
                       Answered("ECM_SET_USER_INFO", Send(ECM_SET_USER_INFO, 0, 0, user.data())) &&
                       Answered("ECM_FILE_SAVE",
                                Send(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, name.data()));
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0, 0, nullptr));
    return saved;
}

// `count` angles in radians, `widthDegrees` wide around pi / 2.
std::vector<double> AnglesAroundPerpendicular(int count, double widthDegrees)
{
    const double width = widthDegrees * std::numbers::pi / 180.0;
    std::vector<double> angles(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        angles[static_cast<size_t>(i)] =
            std::numbers::pi / 2.0 - width / 2.0 + width * i / (count - 1);
    }
    return angles;
}

// The samples, lines and frames of a fan and its angle tables.
struct Fan {
    int samples;
    int lines;
    int frames;
    std::vector<double> lineAngles = AnglesAroundPerpendicular(lines, FanWidthDegrees);
    std::vector<double> frameAngles = AnglesAroundPerpendicular(frames, FanWidthDegrees);
};

// Fills the fan's voxels, sample by sample, line by line, frame by frame,
// from echo(x, y, z). Sample i of line j in frame k lies at radius R1 + i on
// the line's angle p, swung by the frame's angle t about an axis R2 further
// out.
template <typename Echo>
std::vector<uint8_t> SampleFan(const Fan& fan, Echo echo)
{
    std::vector<uint8_t> voxels(static_cast<size_t>(fan.samples) * fan.lines * fan.frames);
    size_t index = 0;
    for (int k = 0; k < fan.frames; ++k) {
        const double t = fan.frameAngles[static_cast<size_t>(k)];
        for (int j = 0; j < fan.lines; ++j) {
            const double p = fan.lineAngles[static_cast<size_t>(j)];
            for (int i = 0; i < fan.samples; ++i) {
                const double r = FanRadius1 + i;
                const double swing = r * std::sin(p) + FanRadius2;
                voxels[index++] = echo(r * std::cos(p), swing * std::cos(t), swing * std::sin(t));
            }
        }
    }
    return voxels;
}

// The scanner's stored view: no rotation, grey window 25 to 255, the zoom
// given (100 % when none).
bool WriteFanFile(const std::string& path, const Fan& fan, const std::vector<uint8_t>& voxels,
                  std::optional<double> zoomPercent = std::nullopt)
{
    std::vector<uint8_t> settings(524, 0);
    PutDouble(settings, 64, 1.0);
    PutDouble(settings, 96, 1.0);
    PutDouble(settings, 128, 1.0);
    if (zoomPercent) {
        PutDouble(settings, 256, ScannerZoomNumerator / *zoomPercent);
    }
    settings[376] = 25;
    settings[378] = 255;

    ScannerFileWriter file;
    file.TagI16(0x0001, 0x0100, FanFormatVersion)
        .TagI16(0xC000, 1, static_cast<int16_t>(fan.samples))
        .TagI16(0xC000, 2, static_cast<int16_t>(fan.lines))
        .TagI16(0xC000, 3, static_cast<int16_t>(fan.frames))
        .TagF64(0xC100, 1, FanSpacingMm)
        .TagF64(0xC200, 1, FanRadius1)
        .TagF64(0xC200, 2, FanRadius2)
        .TagF64s(0xC300, 1, fan.frameAngles)
        .TagF64s(0xC300, 2, fan.lineAngles)
        .TagByte(0xC400, 1, 0)
        .Tag(0xD000, 1, voxels)
        .Tag(0xF000, 1, settings);
    if (!file.WriteFile(path)) {
        std::printf("  cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteDemoFan(const std::string& path)
{
    const Fan fan{FanSamples, FanLines, FanFrames};
    Phantom phantom(PhantomSeed);
    constexpr double Reach = FanRadius1 + FanSamples + FanRadius2;
    const std::vector<uint8_t> voxels = SampleFan(fan, [&phantom](double x, double y, double z) {
        return phantom.Sample(x / (Reach * 0.6), y / (Reach * 0.6),
                              (z - Reach * 0.6) / (Reach * 0.4));
    });
    return WriteFanFile(path, fan, voxels, FanSavedZoomPercent);
}

struct Blocks {
    std::vector<uint8_t> Header = std::vector<uint8_t>(SCAN_INFO_BLOCK_BYTES, 0);
    std::vector<uint8_t> User = std::vector<uint8_t>(USER_INFO_BLOCK_BYTES, 0);
    std::vector<uint8_t> Voxels;
};

// The engine's blocks and grey voxels after a load.
bool ReadBlocks(Blocks& blocks)
{
    if (!Answered("ECM_GET_INFO", Send(ECM_GET_INFO, ECC_INFO_SCAN, 0, nullptr,
                                       blocks.Header.data())) ||
        !Answered("ECM_GET_INFO", Send(ECM_GET_INFO, ECC_INFO_USER, 0, nullptr,
                                       blocks.User.data()))) {
        return false;
    }
    Msg3DRequest request{ECM_GET_INFO, ECC_INFO_VOLUME_DATA, 0, 0, 0, nullptr};
    Msg3DReply reply{0, 0, 0, 0, 0, nullptr};
    if (!Answered("ECM_GET_INFO", Msg3DPool(&request, &reply))) {
        return false;
    }
    const auto* voxels = static_cast<const uint8_t*>(reply.Ptr);
    const auto count = static_cast<size_t>(GetDouble(blocks.Header, INFO_VOXEL_COUNT));
    blocks.Voxels.assign(voxels, voxels + count);
    return true;
}

// Loads the file into a fresh engine and prints what the header says.
bool LoadOnce(const std::string& path, Blocks& blocks)
{
    std::string name = path;
    bool loaded = Answered("ECM_CREATE_ENGINE", Send(ECM_CREATE_ENGINE, 0, 0, nullptr));
    const uint32_t result = loaded ? Send(ECM_FILE_LOAD, 0, 0, name.data()) : ERR_NULL_OBJECT;
    std::printf("%s: ECM_FILE_LOAD answered %u\n", path.c_str(), result);
    loaded = loaded && result == ERR_OK && ReadBlocks(blocks);
    if (loaded) {
        const std::vector<uint8_t>& header = blocks.Header;
        if (GetDouble(header, INFO_GRID_FLAG) == 1.0) {
            std::printf("  acquisition grid: %.0f samples x %.0f lines x %.0f frames\n",
                        GetDouble(header, INFO_SAMPLES_PER_LINE),
                        GetDouble(header, INFO_LINE_COUNT), GetDouble(header, INFO_FRAME_COUNT));
        } else {
            std::printf("  Cartesian grid: %.0f x %.0f x %.0f voxels\n",
                        GetDouble(header, INFO_EXTENT_X), GetDouble(header, INFO_EXTENT_Y),
                        GetDouble(header, INFO_EXTENT_Z));
        }
    }
    return loaded;
}

// One acquisition-grid volume written by the engine: the scan block with
// `dataCode`, the two angle tables, the grey voxels and, for colour volumes,
// the colour channel, the user block.
bool WriteAcquisitionQdr(const std::string& path, const Blocks& blocks, int32_t dataCode,
                         std::vector<double> lines, std::vector<double> frames,
                         std::vector<uint8_t> grey, std::vector<uint8_t> colour)
{
    std::vector<uint8_t> header = blocks.Header;
    std::vector<uint8_t> user = blocks.User;
    PutDouble(header, INFO_DATA_CODE, dataCode);
    std::string name = path;
    bool saved =
        Answered("ECM_CREATE_ENGINE", Send(ECM_CREATE_ENGINE, 0, 0, nullptr)) &&
        Answered("ECM_SET_SCAN_INFO", Send(ECM_SET_SCAN_INFO, ECC_SCAN_INFO, 0, header.data())) &&
        Answered("ECM_SET_ANGLE_TABLE", Send(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_FIRST,
                                             static_cast<int32_t>(lines.size()), lines.data())) &&
        Answered("ECM_SET_ANGLE_TABLE", Send(ECM_SET_ANGLE_TABLE, ECC_ANGLE_TABLE_SECOND,
                                             static_cast<int32_t>(frames.size()), frames.data())) &&
        Answered("ECM_SET_VOLUME", Send(ECM_SET_VOLUME, ECC_VOLUME_DATA, 0, grey.data()));
    if (dataCode != DATA_CODE_GREY) {
        saved = saved && Answered("ECM_SET_VOLUME",
                                  Send(ECM_SET_VOLUME, ECC_VOLUME_DATA2, 0, colour.data()));
    }
    saved = saved && Answered("ECM_SET_USER_INFO", Send(ECM_SET_USER_INFO, 0, 0, user.data())) &&
            Answered("ECM_FILE_SAVE", Send(ECM_FILE_SAVE, 0, SAVE_MODE_VOLUME, name.data()));
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0, 0, nullptr));
    return saved;
}

// The geometry-1 volumes with the ball. The scan and user blocks come from
// the engine's own reading of the same fan as a scanner file, so that every
// derived field (extents, radii, first view) is the engine's.
bool WriteBallFans(const std::string& folder, const std::string& grey, const std::string& colour)
{
    const Fan fan{BallFanSamples, BallFanLines, BallFanFrames};
    constexpr double CentreDepth = FanRadius1 + BallFanSamples / 2.0 + FanRadius2;
    const auto inBall = [](double x, double y, double z) {
        const double depth = z - CentreDepth;
        return x * x + y * y + depth * depth <= BallRadius * BallRadius;
    };
    const std::vector<uint8_t> echoes = SampleFan(fan, [&inBall](double x, double y, double z) {
        return inBall(x, y, z) ? BallEcho : TissueEcho;
    });
    const std::vector<uint8_t> colours = SampleFan(fan, [&inBall](double x, double y, double z) {
        return inBall(x, y, z) ? BallColour : uint8_t{0};
    });

    const std::string scanner = folder + "/demo-g1-source.vol";
    Blocks blocks;
    std::vector<double> lines(static_cast<size_t>(fan.lines), 0.0);
    std::vector<double> frames(static_cast<size_t>(fan.frames), 0.0);
    bool ok = WriteFanFile(scanner, fan, echoes) && LoadOnce(scanner, blocks) &&
              Answered("ECM_GET_INFO",
                       Send(ECM_GET_INFO, ECC_INFO_ANGLE_TABLE_1, 0, nullptr, lines.data())) &&
              Answered("ECM_GET_INFO",
                       Send(ECM_GET_INFO, ECC_INFO_ANGLE_TABLE_2, 0, nullptr, frames.data()));
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0, 0, nullptr));
    std::error_code ignored;
    std::filesystem::remove(scanner, ignored);
    ok = ok && WriteAcquisitionQdr(grey, blocks, DATA_CODE_GREY, lines, frames, echoes, {});
    std::printf("%s: %s\n", grey.c_str(), ok ? "written" : "not written");
    ok = ok &&
         WriteAcquisitionQdr(colour, blocks, DATA_CODE_GREY_COLOR, lines, frames, echoes, colours);
    std::printf("%s: %s\n", colour.c_str(), ok ? "written" : "not written");
    return ok;
}

// The fan volume through the engine: loaded, its frame angles read back,
// prepared (it opens at the preset its settings record saved), saved as .qdr
// in mode 33, and loaded into a new engine with the same blocks.
bool CheckFan(const std::string& fan, const std::string& saved)
{
    Blocks original;
    bool ok = LoadOnce(fan, original);
    if (ok) {
        std::vector<double> frames(FanFrames, 0.0);
        ok = Answered("ECM_GET_INFO", Send(ECM_GET_INFO, ECC_INFO_ANGLE_TABLE_2, 0, nullptr,
                                           frames.data())) &&
             frames == AnglesAroundPerpendicular(FanFrames, FanWidthDegrees);
        std::printf("  frame angles %s\n", ok ? "as written" : "differ");
    }
    // Prepared as the program does, the fan opens at the view its settings
    // record saved; the next save writes that view's preset index and keeps
    // its zoom.
    std::string name = saved;
    ok = ok && Answered("ECM_PREPARE_RENDER", Send(ECM_PREPARE_RENDER, ECC_PREPARE_AFTER_LOAD, 0,
                                                   nullptr)) &&
         Answered("ECM_FILE_SAVE", Send(ECM_FILE_SAVE, 0, SAVE_MODE_ALL, name.data())) &&
         ReadBlocks(original);
    if (ok) {
        const double preset = GetDouble(original.User, USER_SAVED_PRESET_INDEX);
        const double zoom = GetDouble(original.User, USER_SAVED_ZOOM_PERCENT);
        std::printf("  opened at preset index %.0f (saved: %.0f), zoom %.1f %% (saved: %.1f %%)\n",
                    preset, FanSavedPresetIndex, zoom, FanSavedZoomPercent);
        ok = preset == FanSavedPresetIndex && std::abs(zoom - FanSavedZoomPercent) < 1e-9;
    }
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0, 0, nullptr));
    Blocks reloaded;
    ok = ok && LoadOnce(saved, reloaded);
    static_cast<void>(Send(ECM_RELEASE_ENGINE, 0, 0, nullptr));
    if (ok) {
        const bool same = reloaded.Header == original.Header && reloaded.User == original.User &&
                          reloaded.Voxels == original.Voxels;
        std::printf("  saved in mode 33 and loaded again: %s\n",
                    same ? "the same blocks" : "blocks differ");
        ok = same;
    }
    return ok;
}

constexpr const char* kUsage =
    "usage: make-demo-volume [--check] [--fan-qdr] [folder]\n"
    "       make-demo-volume --help\n"
    "\n"
    "Writes demo.qdr and demo-fan.vol into the folder (default: the current one;\n"
    "created when missing).\n"
    "  --fan-qdr  writes demo-g1.qdr and demo-g1-color.qdr instead\n"
    "  --check    loads each file once through the engine and prints the answers\n"
    "Exits 0 only when every step succeeded.\n";

// Creates the output folder when it is missing; false, with the reason on
// standard error, when it cannot be made or names something else.
bool EnsureFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        std::fprintf(stderr, "make-demo-volume: cannot write into the folder %s: %s\n",
                     folder.c_str(), error.message().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool check = false;
    bool ballFans = false;
    std::string folder = ".";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--check") == 0) {
            check = true;
        } else if (std::strcmp(argv[i], "--fan-qdr") == 0) {
            ballFans = true;
        } else if (argv[i][0] == '-') {
            // An option it does not know is not a folder to write into.
            std::fprintf(stderr, "make-demo-volume: unknown option %s\n%s", argv[i], kUsage);
            return 1;
        } else {
            folder = argv[i];
        }
    }
    if (!EnsureFolder(folder)) {
        return 1;
    }
    if (ballFans) {
        const std::string grey = folder + "/demo-g1.qdr";
        const std::string colour = folder + "/demo-g1-color.qdr";
        bool ok = WriteBallFans(folder, grey, colour);
        for (const std::string& path : {grey, colour}) {
            Blocks blocks;
            ok = ok && (!check || LoadOnce(path, blocks));
            static_cast<void>(Send(ECM_RELEASE_ENGINE, 0, 0, nullptr));
        }
        return ok ? 0 : 1;
    }
    const std::string cube = folder + "/demo.qdr";
    const std::string fan = folder + "/demo-fan.vol";
    bool ok = WriteDemoQdr(cube);
    std::printf("%s: %s\n", cube.c_str(), ok ? "written" : "not written");
    const bool fanWritten = WriteDemoFan(fan);
    std::printf("%s: %s\n", fan.c_str(), fanWritten ? "written" : "not written");
    ok = ok && fanWritten;
    if (check) {
        Blocks blocks;
        ok = LoadOnce(cube, blocks) && ok;
        static_cast<void>(Send(ECM_RELEASE_ENGINE, 0, 0, nullptr));
        ok = CheckFan(fan, folder + "/demo-fan-saved.qdr") && ok;
    }
    return ok ? 0 : 1;
}
