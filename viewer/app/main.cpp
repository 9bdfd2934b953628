// Brisca: the viewer program. One instance runs per user: a start that finds
// an earlier instance of the same executable ends at once, silently, before
// any window exists. Otherwise it shows the main window "Zeb Viewer".
//
// Scripted mode (the same with or without a display):
//   brisca --load F [--layout CxR] [--plane A|B|C] [--next-page N] [--oh]
//          [--oblique X0,Y0,X1,Y1] [--screenshot out.bmp] [--quit]
// loads F, applies the options, renders, saves the screenshot and prints its
// absolute path; any failure goes to stderr with exit code 1. --oblique
// switches to the oblique view and cuts along the line between the two
// points of the reference image.
#include <unistd.h>
#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/ProcessScan.h"
#include "viewer/app/QtFileChooser.h"
#include "viewer/app/QtNotifier.h"
#include "viewer/app/ScriptOptions.h"
#include "viewer/app/TDlgVsView.h"
#include "viewer/app/VolumeChoice.h"
#include "viewer/view/TVSMode.h"
#include "viewer/view/TVsModeObliqueManager.h"

namespace {

using namespace quadrel;

int Fail(const std::string& text)
{
    std::fprintf(stderr, "brisca: %s\n", text.c_str());
    return 1;
}

// Runs the scripted options on the shown window. 0 to go on (or to quit
// successfully with --quit), 1 after a failure.
int RunScript(const ScriptOptions& options, TDlgVsView& window)
{
    TVSMode& view = window.View();
    const VolumeChoice choice = CheckVolumeChoice(options.load);
    if (choice != VolumeChoice::Accepted) {
        return Fail(std::string(MessageFor(choice)) + " " + *options.load);
    }
    // The load renders the first full page before it returns.
    if (!view.LoadFile(*options.load)) {
        return Fail(std::string(kFileOpenError) + " " + *options.load);
    }
    if (options.columns && options.rows) {
        view.SetLayout(*options.columns, *options.rows);
    }
    if (options.plane) {
        view.SetReferencePlane(*options.plane);
    }
    for (int32_t page = 0; page < options.nextPages; ++page) {
        view.NextPage();
    }
    if (options.oh) {
        view.SetOrientationView(true);
    }
    if (options.obliqueLine) {
        if (!view.SetViewMode(ViewMode::Oblique)) {
            return Fail("the volume has no oblique view: " + *options.load);
        }
        if (!view.Oblique().SetLine(options.obliqueLine->first, options.obliqueLine->second)) {
            return Fail("the oblique line was refused");
        }
    }
    view.RenderCurrentMode();
    window.ShowViewState();
    QApplication::processEvents();
    if (options.screenshot) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(*options.screenshot, error);
        if (error || !window.SaveScreenshot(path.string())) {
            return Fail("cannot write the screenshot " + *options.screenshot);
        }
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
    }
    return 0;
}

int ProgramBody(int argc, char** argv)
{
    const std::string ownName = OwnExecutableName();
    if (!ownName.empty() && FindProcessByName(ownName, getpid()) != 0) {
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brisca"));

    std::vector<std::string> arguments;
    const QStringList given = QApplication::arguments();
    for (qsizetype index = 1; index < given.size(); ++index) {
        arguments.push_back(given[index].toStdString());
    }
    const ParsedScript script = ParseScriptOptions(arguments);
    if (!script.options) {
        return Fail(script.error);
    }

    TDlgVsView window(std::make_unique<QtFileChooser>(nullptr),
                      std::make_unique<QtNotifier>(nullptr));
    window.show();
    if (script.options->load) {
        if (RunScript(*script.options, window) != 0) {
            return 1;
        }
    }
    if (script.options->quit) {
        return 0;
    }
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv)
{
    return ProgramBody(argc, argv);
}
