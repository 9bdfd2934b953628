// Brisca: the viewer program. One window runs per user: a start that would
// open a second one ends at once when it finds an earlier instance of the
// same executable, with one line on stderr and exit code 1 and no window.
// Otherwise it shows the main window "Zeb Viewer". Every start but --help
// needs a display (or QT_QPA_PLATFORM=offscreen): without one the program
// says so on stderr and exits with code 1.
//
// Scripted mode (the same on a display and on QT_QPA_PLATFORM=offscreen;
// brisca --help prints the usage):
//   brisca --load F [--layout CxR] [--plane A|B|C] [--next-page N] [--oh]
//          [--oblique X0,Y0,X1,Y1] [--screenshot out.bmp] [--quit]
// loads F, applies the options, renders, saves the screenshot and prints its
// absolute path. --oblique switches to the oblique view and cuts along the
// line between the two points of the reference image. With --quit any
// failure goes to stderr with exit code 1; without it the failure goes to
// stderr and to a message box, and the window stays. A run with
// --screenshot or --quit is a batch job and runs beside an open viewer.
#include <unistd.h>
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ProcessScan.h"
#include "viewer/app/MissingDisplay.h"
#include "viewer/app/QtFileChooser.h"
#include "viewer/app/QtNotifier.h"
#include "viewer/app/ScriptOptions.h"
#include "viewer/app/TDlgVsView.h"
#include "viewer/view/TVSMode.h"
#include "viewer/view/TVsModeObliqueManager.h"

namespace {

using namespace quadrel;

void Report(const std::string& text)
{
    std::fprintf(stderr, "brisca: %s\n", text.c_str());
}

// Runs the scripted options on the shown window. Empty after success, else
// why the run failed.
std::optional<std::string> RunScript(const ScriptOptions& options, TDlgVsView& window)
{
    TVSMode& view = window.View();
    // The load renders the first full page before it returns.
    if (std::optional<std::string> failure = window.LoadVolume(*options.load)) {
        return failure;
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
            return "the volume has no oblique view: " + *options.load;
        }
        if (!view.Oblique().SetLine(options.obliqueLine->first, options.obliqueLine->second)) {
            return std::string("the oblique line was refused");
        }
    }
    view.RenderCurrentMode();
    window.ShowViewState();
    QApplication::processEvents();
    if (options.screenshot) {
        std::error_code error;
        const std::filesystem::path path = std::filesystem::absolute(*options.screenshot, error);
        if (error || !window.SaveScreenshot(path.string())) {
            return "cannot write the screenshot " + *options.screenshot;
        }
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
    }
    return std::nullopt;
}

// A start that is to stay open as the user's window gives way to a viewer of
// the same user that runs already; true then. It says so: ending without a
// word would look like a success to a script and like a crash to the user.
bool GivesWayToRunningViewer(std::span<const std::string> arguments)
{
    if (IsBatchRun(arguments)) {
        return false;
    }
    const std::string ownName = OwnExecutableName();
    const pid_t running = ownName.empty() ? 0 : FindProcessByName(ownName, getpid());
    if (running == 0) {
        return false;
    }
    Report("another viewer of this user is running (process " + std::to_string(running) +
           "); no second window is opened");
    return true;
}

int ProgramBody(int argc, char** argv)
{
    const std::vector<std::string> given(argv + std::min(argc, 1), argv + argc);
    if (AsksForHelp(given)) {
        std::fputs(ScriptUsage().c_str(), stdout);
        return 0;
    }
    // The arguments are read before the one-window rule, so that a mistyped
    // option is answered with its own error whether or not a viewer is open.
    // Arguments refused here may hold the platform's own options (-platform
    // and the like), which only the application takes out: those are read,
    // and the rule applied, once it exists.
    const bool readBeforeStart = ParseScriptOptions(given).options.has_value();
    if (readBeforeStart && GivesWayToRunningViewer(given)) {
        return 1;
    }
    // Without a display Qt would end the process in an abort that names no
    // cause the user can act on; the program says what to set instead.
    if (const std::optional<std::string> missing = MissingDisplay(given)) {
        Report(*missing);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brisca"));

    std::vector<std::string> arguments;
    const QStringList qtArguments = QApplication::arguments();
    for (qsizetype index = 1; index < qtArguments.size(); ++index) {
        arguments.push_back(qtArguments[index].toStdString());
    }
    const ParsedScript script = ParseScriptOptions(arguments);
    if (!script.options) {
        Report(script.error);
        return 1;
    }
    if (!readBeforeStart && GivesWayToRunningViewer(arguments)) {
        return 1;
    }

    TDlgVsView window(std::make_unique<QtFileChooser>(nullptr),
                      std::make_unique<QtNotifier>(nullptr));
    window.show();
    if (script.options->load) {
        if (const std::optional<std::string> failure = RunScript(*script.options, window)) {
            Report(*failure);
            if (script.options->quit) {
                return 1;
            }
            window.Warn(*failure);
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
