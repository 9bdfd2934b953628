#pragma once
// A result code of the libraries in words, for the user's messages:
// "the volume file failed to load (code 1103)".

#include <cstdint>
#include <string>

namespace quadrel {

[[nodiscard]] std::string ResultCodeText(int32_t code);

}  // namespace quadrel
