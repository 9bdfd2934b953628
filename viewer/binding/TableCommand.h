#pragma once
// The command word for an index into a small command table (a plane, an axis,
// a face): the table's entry when the index is inside it, else the index
// itself, which the library then refuses as an unknown command.

#include <cstddef>
#include <cstdint>
#include <span>

namespace quadrel {

[[nodiscard]] inline int32_t TableCommand(std::span<const int32_t> table, int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= table.size()) {
        return index;
    }
    return table[static_cast<size_t>(index)];
}

}  // namespace quadrel
