#pragma once
// A table of files the program must refuse, written into a folder beside
// the demo volumes: missing, a folder, unreadable, empty, a text file named
// .vol, a truncated .qdr, a truncated scanner file, and a .qdr that loads but
// whose grid flag (0.5) no renderer takes. Each with the message the program
// gives for it.

#include <string>
#include <vector>

namespace quadrel::testing {

struct BadVolumeFile {
    std::string name;
    std::string path;
    // The message when no volume was shown before.
    std::string message;
    // The engine refused the file after the program let it through: with a
    // volume shown, the program keeps it and says so.
    bool refusedByEngine = false;
    // The file loads: the volume shown before is gone either way.
    bool dropsShownVolume = false;
};

// The message of a refusal while a volume was shown.
[[nodiscard]] std::string MessageWhileShown(const BadVolumeFile& file);

// demoQdr and demoFan: the demo volumes make-demo-volume wrote. Root reads
// any file, so for root the table holds no unreadable file.
[[nodiscard]] std::vector<BadVolumeFile> WriteBadVolumeFiles(const std::string& folder,
                                                             const std::string& demoQdr,
                                                             const std::string& demoFan);

}  // namespace quadrel::testing
