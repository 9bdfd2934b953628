#pragma once
// Where the engine's preparation gets its orientation renderer. The maker is
// process-wide; while none is installed the preparation holds no orientation
// renderer and skips the calls it would make on it. The GL orientation
// renderer installs its maker; tests install a recording one and remove it.

#include <functional>
#include <memory>

namespace quadrel {

class OrientationRenderer;

using OrientationRendererMaker = std::function<std::unique_ptr<OrientationRenderer>()>;

// Replaces the maker; an empty function removes it.
void SetOrientationRendererMaker(OrientationRendererMaker maker);
// A new orientation renderer, or null while no maker is installed.
[[nodiscard]] std::unique_ptr<OrientationRenderer> MakeOrientationRenderer();

}  // namespace quadrel
