// Runs the fuzz target over fixed-seed random inputs, for trees built
// without libFuzzer: a quick smoke run under the sanitizers.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main()
{
    std::mt19937 random(20261212);
    std::uniform_int_distribution<int> length(0, 400);
    std::uniform_int_distribution<int> byte(0, 255);
    constexpr int kInputs = 10000;
    for (int i = 0; i < kInputs; ++i) {
        std::vector<uint8_t> input(static_cast<size_t>(length(random)));
        for (auto& b : input) {
            b = static_cast<uint8_t>(byte(random));
        }
        LLVMFuzzerTestOneInput(input.data(), input.size());
    }
    std::printf("%d inputs\n", kInputs);
    return 0;
}
