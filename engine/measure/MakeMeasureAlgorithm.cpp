/*
 * Turns a type number into a new algorithm through a table of maker functions, and the caller owns
 * the result.
 */
#include "engine/measure/MakeMeasureAlgorithm.h"

#include <array>

#include "engine/measure/AutoBreastAlgorithm.h"
#include "engine/measure/AutoLogAAlgorithm.h"
#include "engine/measure/InscribedEllipseAlgorithm.h"

namespace quadrel {

namespace {

using AlgorithmMaker = std::unique_ptr<MeasureAlgorithm> (*)();

// Each instance has the same signature, which lets one array hold makers of different classes.
template <typename Algorithm>
std::unique_ptr<MeasureAlgorithm> Make()
{
    return std::make_unique<Algorithm>();
}

// Row t - 1 makes type t.
constexpr std::array<AlgorithmMaker, 7> kAlgorithms{
    Make<InscribedEllipseAlgorithm>,  // 1
    Make<InscribedEllipseAlgorithm>,  // 2
    Make<InscribedEllipseAlgorithm>,  // 3
    Make<AutoLogAAlgorithm>,          // 4
    Make<AutoBreastAlgorithm>,        // 5
    Make<InscribedEllipseAlgorithm>,  // 6
    Make<InscribedEllipseAlgorithm>,  // 7
};

}  // namespace

std::unique_ptr<MeasureAlgorithm> MakeMeasureAlgorithm(int32_t type)
{
    // Types start at 1 and rows at 0, so type 4 uses row 3. Types 0 and 8 give null, which callers
    // must test for.
    if (type < 1 || type > static_cast<int32_t>(kAlgorithms.size())) {
        return nullptr;
    }
    return kAlgorithms[static_cast<size_t>(type - 1)]();
}

}  // namespace quadrel
