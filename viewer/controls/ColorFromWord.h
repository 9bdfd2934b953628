#pragma once
// Colours as the controls store them: a 32-bit word 0x00BBGGRR, or a system
// colour 0x800000nn naming entry nn of the desktop's colour scheme, which
// here is one fixed palette (the classic 3D scheme of the scanner's PCs).

#include <QColor>
#include <cstdint>

namespace quadrel {

inline constexpr uint32_t kColorWindowText = 0x80000008u;
inline constexpr uint32_t kColorButtonFace = 0x8000000Fu;
inline constexpr uint32_t kColorButtonShadow = 0x80000010u;
inline constexpr uint32_t kColorButtonHighlight = 0x80000014u;
inline constexpr uint32_t kColorWindowFrame = 0x80000006u;
inline constexpr uint32_t kColor3DDarkShadow = 0x80000015u;
inline constexpr uint32_t kColor3DLight = 0x80000016u;

// A system colour outside the scheme's 31 entries reads black.
[[nodiscard]] QColor colorFromWord(uint32_t word);

}  // namespace quadrel
