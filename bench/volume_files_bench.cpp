// The engine's chunked file, loaded and saved, each against a baseline in
// the same run. The fixture is written through VolumeDocument::Save: 256^3
// grey voxels, 256 LZO-packed slices of 256 x 256 and two picture tables of
// 361 pictures of 200 x 200 (mode 33).
//   Load: the page cache warm; baseline fread of the same bytes plus
//         lzo1x_decompress_safe of the pictures (the entries a load unpacks).
//         Goal: at most 1.3 x the baseline.
//   Save: baseline writing the same bytes, lzo1x_1_compress of the same
//         pictures (the entries a save packs) and the same fsync.
//         Goal: at most 1.3 x the baseline.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <lzo/lzo1x.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatios.h"
#include "bench/FixtureBytes.h"
#include "engine/document/LzoCodec.h"
#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"

namespace {

using quadrel::LzoCodec;
using quadrel::VolumeDocument;
using quadrel::VolumeFiles;
using quadrel::bench::PutDouble;

constexpr int32_t kSide = 256;
// The product 256 x 256 = 65536 is formed in int and fits before it widens to size_t; the whole
// volume is then kSliceBytes * kSide = 16777216 bytes.
constexpr size_t kSliceBytes = kSide * kSide;
constexpr size_t kPictureBytes = 200 * 200;
constexpr size_t kPictures = PICTURE_TABLE_ENTRIES;

// Smooth bands with one noisy byte in eight: LZO1X packs it to about a
// third, as it does ultrasound images.
std::vector<uint8_t> Texture(size_t bytes, size_t width, std::mt19937& generator)
{
    // Bytes are made in index order and every eighth one draws from the generator, so the content
    // depends on the seed and on how much earlier calls have drawn.
    std::vector<uint8_t> texture(bytes);
    for (size_t i = 0; i < bytes; ++i) {
        const size_t x = i % width;
        // For the voxel volume the caller passes all 256 slices at once, so y runs on to 65535
        // instead of restarting with each slice.
        const size_t y = i / width;
        // The top byte of the 32-bit draw gives noise from 0 to 255. Elsewhere the mask clears the
        // low three bits, so the value steps by 8 each 40 pixels along the diagonal: x + y = 39
        // gives 7 and becomes 0, x + y = 40 gives 8. The mask also drops the bits above 7, so
        // large y values repeat the bands.
        texture[i] = i % 8 == 0 ? static_cast<uint8_t>(generator() >> 24)
                                : static_cast<uint8_t>(((x + y) / 5) & 0xF8);
    }
    return texture;
}

// The saved file, the document it came from and the pictures' packed form.
class Fixture {
public:
    // Builds the whole document in memory and saves it once. A failed step aborts the process,
    // because timings taken on a partial fixture would mean nothing.
    Fixture()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder name may be copied only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "quadrel-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        folder_ = pattern;
        path_ = folder_ + "/fixture.qdr";

        std::vector<uint8_t> header(SCAN_INFO_BLOCK_BYTES, 0);
        PutDouble(header, INFO_DATA_CODE, DATA_CODE_GREY);
        PutDouble(header, INFO_EXTENT_X, kSide);
        PutDouble(header, INFO_EXTENT_Y, kSide);
        PutDouble(header, INFO_EXTENT_Z, kSide);
        PutDouble(header, INFO_SLICE_BYTES, static_cast<double>(kSliceBytes));
        // One factor becomes a double before the multiplication, because the header fields are
        // written as doubles; the result is 16777216.
        PutDouble(header, INFO_VOXEL_COUNT, static_cast<double>(kSliceBytes) * kSide);
        std::vector<uint8_t> user(USER_INFO_BLOCK_BYTES, 0);
        PutDouble(user, USER_VALUE_LOW, 25.0);
        PutDouble(user, USER_VALUE_HIGH, 255.0);
        PutDouble(user, USER_CHECKED_VALUE, 100.0);
        if (document_.SetInfoBlock(header.data()) != ERR_OK ||
            document_.SetUserInfo(user.data()) != ERR_OK) {
            std::abort();
        }
        // A fixed seed gives the same file in each run with the same standard library. The voxels,
        // slices and pictures share this one generator, so changing the size or order of an
        // earlier texture changes the later ones too.
        std::mt19937 generator(11);
        if (document_.AdoptVoxelBuffer(1, Texture(kSliceBytes * kSide, kSide, generator)) !=
            ERR_OK) {
            std::abort();
        }
        document_.SetSlicing({SAVE_MODE_VOLUME, kSide, 0, kSide, kSide});
        LzoCodec codec;
        // Unlike the pictures below, the slices are handed over already packed, with their packed
        // and plain sizes given separately.
        for (size_t slice = 0; slice < static_cast<size_t>(kSide); ++slice) {
            std::vector<uint8_t> packed;
            if (!codec.Pack(Texture(kSliceBytes, kSide, generator), packed)) {
                std::abort();
            }
            // The size is taken before the call, since argument evaluation order is unspecified
            // and the vector may be moved from before a size() in the same list is read.
            const auto stored = static_cast<double>(packed.size());
            if (document_.Slices().Adopt(slice, stored, kSliceBytes, std::move(packed)) != ERR_OK) {
                std::abort();
            }
        }
        document_.SetPictureFields(static_cast<int32_t>(kPictures), 0);
        for (size_t table = 0; table < 2; ++table) {
            for (size_t picture = 0; picture < kPictures; ++picture) {
                // Pictures enter the document plain, with both sizes 40000. The packed copy is
                // made only for the load baseline, which has to unpack the same content.
                std::vector<uint8_t> plain = Texture(kPictureBytes, 200, generator);
                std::vector<uint8_t> packed;
                if (!codec.Pack(plain, packed)) {
                    std::abort();
                }
                // This copy must come before the move into the document below, which would leave
                // nothing to keep for the save baseline.
                pictures_.push_back(plain);
                packedPictures_.push_back(std::move(packed));
                if (document_.Pictures()[table].Adopt(picture, kPictureBytes, kPictureBytes,
                                                      std::move(plain)) != ERR_OK) {
                    std::abort();
                }
            }
        }
        if (VolumeFiles::Save(document_, path_.c_str(), SAVE_MODE_ALL) != ERR_OK) {
            std::abort();
        }
        // The size comes from the file on disk, so it covers whatever the save added around the
        // data, and the baselines move exactly this many bytes.
        bytes_ = std::filesystem::file_size(path_);
    }
    // Removes the files that the save benchmarks put in this folder as well as the fixture.
    ~Fixture() { std::filesystem::remove_all(folder_); }
    // A copy would hold the same folder name, and the first destructor to run would delete the
    // files under the other.
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    [[nodiscard]] const std::string& Folder() const { return folder_; }
    [[nodiscard]] const std::string& Path() const { return path_; }
    [[nodiscard]] size_t Bytes() const { return bytes_; }
    [[nodiscard]] VolumeDocument& Document() { return document_; }
    [[nodiscard]] const std::vector<std::vector<uint8_t>>& Pictures() const { return pictures_; }
    [[nodiscard]] const std::vector<std::vector<uint8_t>>& PackedPictures() const
    {
        return packedPictures_;
    }

private:
    std::string folder_;
    std::string path_;
    size_t bytes_ = 0;
    VolumeDocument document_;
    std::vector<std::vector<uint8_t>> pictures_;
    std::vector<std::vector<uint8_t>> packedPictures_;
};

Fixture& SharedFixture()
{
    // Built on the first call and shared by the four benchmarks. Each one calls this before its
    // timed loop, so the cost of building stays out of the results.
    static Fixture fixture;
    return fixture;
}

std::vector<uint8_t> ReadWhole(const std::string& path, size_t bytes)
{
    // The allocation and zero fill are part of the baseline's time, since the load baseline calls
    // this in each iteration.
    std::vector<uint8_t> data(bytes);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // A short read aborts too, so a caller always gets the full number of bytes.
    if (file == nullptr || std::fread(data.data(), 1, bytes, file) != bytes) {
        std::abort();
    }
    std::fclose(file);
    return data;
}

void BM_LoadQdr(benchmark::State& state)
{
    Fixture& fixture = SharedFixture();
    // This untimed read brings the file into the page cache, so the first iteration does not pay
    // for the disk.
    benchmark::DoNotOptimize(ReadWhole(fixture.Path(), fixture.Bytes()));
    for (auto _ : state) {
        // Each iteration loads into a new document, and its destruction at the end of the loop
        // body is timed too.
        auto document = std::make_unique<VolumeDocument>();
        if (VolumeFiles::Load(*document, fixture.Path().c_str()) != ERR_OK) {
            state.SkipWithError("load failed");
            // SkipWithError does not leave the loop by itself, so the break is needed.
            break;
        }
        benchmark::DoNotOptimize(document->GetVoxelBuffer1());
    }
    // Load and save, and their baselines, all count the file's size, so their throughput figures
    // compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.Bytes()));
    state.counters["file_MiB"] = static_cast<double>(fixture.Bytes()) / (1 << 20);
}
BENCHMARK(BM_LoadQdr)->Unit(benchmark::kMillisecond);

void BM_LoadBaselineFreadAndUnpack(benchmark::State& state)
{
    Fixture& fixture = SharedFixture();
    benchmark::DoNotOptimize(ReadWhole(fixture.Path(), fixture.Bytes()));
    for (auto _ : state) {
        // The file is read in full, but the pictures are unpacked from the fixture's copies, so
        // the baseline spends no time finding them within the file.
        std::vector<uint8_t> data = ReadWhole(fixture.Path(), fixture.Bytes());
        std::vector<std::vector<uint8_t>> pictures;
        pictures.reserve(fixture.PackedPictures().size());
        for (const std::vector<uint8_t>& packed : fixture.PackedPictures()) {
            std::vector<uint8_t> picture(kPictureBytes);
            // In and out: the room in the buffer before the call, the number of bytes unpacked
            // after it.
            lzo_uint length = picture.size();
            if (lzo1x_decompress_safe(packed.data(), packed.size(), picture.data(), &length,
                                      nullptr) != LZO_E_OK) {
                state.SkipWithError("unpack failed");
            }
            // The pictures stay alive until the iteration ends, so the baseline also pays for
            // holding them all at once.
            pictures.push_back(std::move(picture));
        }
        benchmark::DoNotOptimize(data.data());
        benchmark::DoNotOptimize(pictures.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.Bytes()));
}
BENCHMARK(BM_LoadBaselineFreadAndUnpack)->Unit(benchmark::kMillisecond);

void BM_SaveQdr(benchmark::State& state)
{
    Fixture& fixture = SharedFixture();
    // A separate name keeps the fixture file, which the load benchmarks and the baselines read,
    // from being overwritten.
    const std::string path = fixture.Folder() + "/saved.qdr";
    for (auto _ : state) {
        if (VolumeFiles::Save(fixture.Document(), path.c_str(), SAVE_MODE_ALL) != ERR_OK) {
            state.SkipWithError("save failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.Bytes()));
}
BENCHMARK(BM_SaveQdr)->Unit(benchmark::kMillisecond);

void BM_SaveBaselineWriteCompressFsync(benchmark::State& state)
{
    Fixture& fixture = SharedFixture();
    // Read before the loop, so that only packing, writing and syncing are timed.
    const std::vector<uint8_t> data = ReadWhole(fixture.Path(), fixture.Bytes());
    const std::string path = fixture.Folder() + "/baseline.qdr";
    std::vector<uint8_t> workMemory(LZO1X_1_MEM_COMPRESS);
    // Sized for the worst case, because data that does not compress grows slightly when packed.
    // One buffer serves all pictures.
    std::vector<uint8_t> packed(LzoCodec::PackBound(kPictureBytes));
    for (auto _ : state) {
        for (const std::vector<uint8_t>& picture : fixture.Pictures()) {
            lzo_uint length = packed.size();
            lzo1x_1_compress(picture.data(), picture.size(), packed.data(), &length,
                             workMemory.data());
            // The packed bytes are overwritten by the next picture and never written out; the file
            // gets the fixture's bytes, which keeps its size equal to that of a real save.
            benchmark::DoNotOptimize(length);
        }
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        // A write that stores fewer bytes than asked counts as a failure, and the sync makes the
        // baseline wait for the storage device.
        if (file < 0 ||
            write(file, data.data(), data.size()) != static_cast<ssize_t>(data.size()) ||
            fsync(file) != 0) {
            state.SkipWithError("write failed");
        }
        close(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fixture.Bytes()));
}
BENCHMARK(BM_SaveBaselineWriteCompressFsync)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    quadrel::bench::RatioReporter reporter;
    if (!quadrel::bench::RunBenchmarks(&argc, argv, reporter)) {
        return 1;
    }
    // The ratios can be printed only after the run has given the reporter its times. The names
    // must match the registered functions; 13 ms against 10 ms would give 1.3, just within the
    // goal.
    reporter.PrintRatio("load / fread + unpack of the same bytes (goal <= 1.3)", "BM_LoadQdr",
                        "BM_LoadBaselineFreadAndUnpack");
    reporter.PrintRatio("save / write + pack + fsync of the same bytes (goal <= 1.3)", "BM_SaveQdr",
                        "BM_SaveBaselineWriteCompressFsync");
    benchmark::Shutdown();
    return 0;
}
