#pragma once
// The raises a header sweep applies to each size field of a loaded volume:
// one more, one percent more, twice and a hundred times the value.

#include <array>
#include <cstddef>

namespace quadrel::test {

struct SizeField {
    const char* Name;
    size_t Offset;
};

struct HeaderRaise {
    const char* Name;
    double (*Apply)(double);
};

inline constexpr std::array<HeaderRaise, 4> kHeaderRaises{{
    {"+1", [](double value) { return value + 1.0; }},
    {"x 1.01", [](double value) { return value * 1.01; }},
    {"x 2", [](double value) { return value * 2.0; }},
    {"x 100", [](double value) { return value * 100.0; }},
}};

}  // namespace quadrel::test
