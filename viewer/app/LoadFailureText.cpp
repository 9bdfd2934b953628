/*
 * Turns the stage at which a load ended into a message for the user, taking the reason from
 * libraryFailure when there is no library and from the result code otherwise.
 */
#include "viewer/app/LoadFailureText.h"

#include "viewer/app/ResultCodeText.h"
#include "viewer/app/VolumeChoice.h"

namespace quadrel {

std::optional<std::string> LoadFailureText(const std::string& path, const LoadOutcome& outcome,
                                           const std::string& libraryFailure)
{
    const std::string headline = std::string(kFileOpenError) + " ";
    // There is no default label, so a compiler can warn about a stage without a case; a value
    // outside the enumerators gets nullopt, the same answer as Shown.
    switch (outcome.stage) {
        case LoadStage::Shown:
            return std::nullopt;
        case LoadStage::NoLibrary:
            return headline + path + " cannot be loaded: " + libraryFailure + ".";
        case LoadStage::Refused:
            return headline + "The engine refused " + path + ": " + ResultCodeText(outcome.code) +
                   (outcome.previousKept ? ". The volume on screen is kept." : ".");
        case LoadStage::NotDisplayable:
            return headline + path +
                   " loads but cannot be displayed: " + ResultCodeText(outcome.code) + ".";
    }
    return std::nullopt;
}

}  // namespace quadrel
