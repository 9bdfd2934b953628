#pragma once
// A view mode of the view control (multi-slice, VCT, oblique, measurement):
// what it sends when the mode is left and entered, and its render pass.

namespace quadrel {

class ViewModeManager {
public:
    virtual ~ViewModeManager() = default;
    virtual void Leave() = 0;
    virtual void Enter() = 0;
    virtual void Render() = 0;
    // Whether the mode can show the loaded volume; a mode that cannot is not
    // entered.
    [[nodiscard]] virtual bool IsAvailable() const { return true; }
};

}  // namespace quadrel
