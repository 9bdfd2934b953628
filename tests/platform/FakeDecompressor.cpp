// A stand-in for the outside decompressors, built twice: as "wdecomp"
// (argv: program, input, output) and as "lwdecomp" (argv: program, input,
// output, dim1, dim2, dim3). A call of another shape exits with status 2.
// The first byte of the input picks what the program does with the rest:
//   0  writes the rest to the output file and exits 0 (a good expansion);
//   1  exits with status 3;
//   2  writes half of the rest and exits 0 (a short expansion);
//   3  hangs until it is killed.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int WrongShape = 2;
constexpr int Failure = 3;

bool IsPositiveNumber(const char* text)
{
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value > 0;
}

bool ShapeFits(const std::string& program, int argc, char** argv)
{
    if (program == "wdecomp") {
        return argc == 3;
    }
    if (program == "lwdecomp") {
        return argc == 6 && IsPositiveNumber(argv[3]) && IsPositiveNumber(argv[4]) &&
               IsPositiveNumber(argv[5]);
    }
    return false;
}

bool WriteOutput(const char* path, const std::vector<char>& bytes, size_t count)
{
    std::ofstream output(path, std::ios::binary | std::ios::trunc);
    output.write(bytes.data() + 1, static_cast<std::streamsize>(count));
    return static_cast<bool>(output);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string name = argv[0];
    const size_t slash = name.rfind('/');
    const std::string program = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!ShapeFits(program, argc, argv)) {
        return WrongShape;
    }
    std::ifstream input(argv[1], std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(input),
                                  std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        return Failure;
    }
    const size_t rest = bytes.size() - 1;
    switch (bytes[0]) {
    case 0:
        return WriteOutput(argv[2], bytes, rest) ? 0 : Failure;
    case 2:
        return WriteOutput(argv[2], bytes, rest / 2) ? 0 : Failure;
    case 3:
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(60));
        }
    default:
        return Failure;
    }
}
