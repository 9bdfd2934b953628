#pragma once
// Expands compressed scanner voxel blocks with the outside programs wdecomp
// (flag 1: argv {wdecomp, comp.tmp, expanded.tmp}) and lwdecomp (flag 2:
// argv {lwdecomp, comp.tmp, expanded.tmp, dim1, dim2, dim3}). The programs
// are taken from $QUADREL_DECOMP_DIR, else from the folder of the engine
// binary; never from PATH, never through a shell, so that a volume file can
// start no program but the two its user installed. Both files live in a
// private temporary folder that is removed with them on every path. A
// program must end with status 0 within the timeout and leave exactly
// dim1 x dim2 x dim3 bytes in expanded.tmp; anything else is ERR_IO.
// The project ships no wdecomp or lwdecomp.

#include <chrono>
#include <string>

#include "engine/files/scanner/VoxelDecompressor.h"

namespace quadrel {

class OutsideDecompressor : public VoxelDecompressor {
public:
    // How long the engine waits for one program.
    static constexpr std::chrono::milliseconds EngineTimeout{std::chrono::seconds(300)};

    explicit OutsideDecompressor(std::chrono::milliseconds timeout);

    [[nodiscard]] uint32_t RunOutsideDecompressor(int8_t flag,
                                                  const std::array<int32_t, 3>& extent,
                                                  std::span<const uint8_t> data,
                                                  std::vector<uint8_t>& out) const override;

    // $QUADREL_DECOMP_DIR when set and not empty, else the engine binary's
    // folder; empty when neither can be told.
    [[nodiscard]] static std::string ProgramFolder();

private:
    std::chrono::milliseconds timeout_;
};

}  // namespace quadrel
