#pragma once
// Where the engine's preparation gets its orientation renderer. The maker is
// process-wide; while none is installed the preparation makes the GL
// orientation renderer. Tests install a recording one and remove it.

#include <functional>
#include <memory>

namespace quadrel {

class OrientationRenderer;

using OrientationRendererMaker = std::function<std::unique_ptr<OrientationRenderer>()>;

// Replaces the maker; an empty function removes it.
void SetOrientationRendererMaker(OrientationRendererMaker maker);
// A new orientation renderer: the installed maker's, else the GL one.
[[nodiscard]] std::unique_ptr<OrientationRenderer> MakeOrientationRenderer();

}  // namespace quadrel
