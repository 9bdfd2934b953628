#pragma once
// The renderer factory: makes the renderer class that the renderer table
// (engine/document/RendererTable.h) names for a volume header.
//
// The engine uses the process-wide factory. Tests register recording
// renderers on rows and put the factory back with RestoreDefaults; the
// factory counts the renderers it was asked for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/document/InfoBlock.h"
#include "engine/document/RendererTable.h"

namespace quadrel {

class FrameBlendState;
class VolumeRendererBase;

class RendererFactory {
public:
    using Constructor = std::function<std::unique_ptr<VolumeRendererBase>(FrameBlendState&)>;

    // The table's classes on every row.
    RendererFactory();

    // The factory the engine uses.
    [[nodiscard]] static RendererFactory& Instance();

    // Makes the renderer of the header's row into `renderer` (left empty on
    // any failure): ERR_OK; ERR_NULL_OBJECT when the row has no constructor or
    // the constructor gives none (out of memory included); the table's
    // refusal of the header otherwise.
    [[nodiscard]] uint32_t Make(const ScanInfoBlock& header, FrameBlendState& frameBlend,
                                std::unique_ptr<VolumeRendererBase>& renderer);

    // Puts a constructor on the row that holds the key. ERR_OK; the table's
    // refusal for a key that no row holds.
    [[nodiscard]] uint32_t Register(const RendererKey& key, Constructor constructor);
    // Back to the table's classes; the call count starts again at 0.
    void RestoreDefaults();
    // Calls of Make since construction or RestoreDefaults.
    [[nodiscard]] size_t MakeCalls() const { return makeCalls_; }

private:
    [[nodiscard]] static std::array<Constructor, RendererTable::kRowCount> DefaultConstructors();

    std::array<Constructor, RendererTable::kRowCount> constructors_;
    size_t makeCalls_ = 0;
};

}  // namespace quadrel
