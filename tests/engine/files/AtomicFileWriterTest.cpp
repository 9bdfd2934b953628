// The all-or-nothing file writer: the file appears only on Commit, a writer
// given up leaves the old file and no .tmp, a rename that fails leaves
// nothing behind either, a save killed half-way leaves no temporary past
// the next save, and a read-only target is refused. The saved file keeps
// the old one's mode, owner and group, a save through a link writes the
// link's file, and nothing found at "<path>.tmp" is followed or written:
// as this process and, run as root, as a user without privileges. A link in
// a sticky folder anyone may write is followed only as the kernel's rule for
// such folders allows, and a save killed before its file is named leaves
// nothing behind.
#include "engine/files/AtomicFileWriter.h"

#include <gtest/gtest.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "engine/document/VolumeDocument.h"
#include "engine/files/VolumeFiles.h"
#include "platform/ChildProcess.h"
#include "tests/engine/files/VolumeFileTestSupport.h"

namespace quadrel {
namespace {

TEST(AtomicFileWriterTest, FileAppearsOnlyOnCommit)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("out.qdr");
    const std::vector<uint8_t> big = test::NoiseBytes(3u << 20, 1);
    {
        AtomicFileWriter writer;
        ASSERT_EQ(writer.Open(path), ERR_OK);
        EXPECT_EQ(writer.Open(path), ERR_CANNOT_OPEN_FILE);
        ASSERT_TRUE(writer.WriteU32(0x04030201u));
        ASSERT_TRUE(writer.WriteF64(1.0));
        ASSERT_TRUE(writer.Write(big));
        // Unnamed while it is written, where the file system allows it.
        const std::vector<std::string> written =
            writer.IsUnnamed() ? std::vector<std::string>{}
                               : std::vector<std::string>{"out.qdr.tmp"};
        EXPECT_EQ(folder.Entries(), written);
        ASSERT_TRUE(writer.Commit());
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
    const std::vector<uint8_t> written = test::ReadWholeFile(path);
    ASSERT_EQ(written.size(), 12u + big.size());
    EXPECT_EQ((std::vector<uint8_t>(written.begin(), written.begin() + 12)),
              (std::vector<uint8_t>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    EXPECT_TRUE(std::equal(big.begin(), big.end(), written.begin() + 12));
}

TEST(AtomicFileWriterTest, AbandonedWriteLeavesTheOldFile)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("out.qdr");
    const std::vector<uint8_t> old = test::NoiseBytes(100, 2);
    test::WriteWholeFile(path, old);
    {
        AtomicFileWriter writer;
        ASSERT_EQ(writer.Open(path), ERR_OK);
        ASSERT_TRUE(writer.Write(test::NoiseBytes(50, 3)));
    }
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
    EXPECT_EQ(test::ReadWholeFile(path), old);
}

TEST(AtomicFileWriterTest, FailedOpenOrRenameLeavesNothing)
{
    const test::ScratchFolder folder;
    AtomicFileWriter noFolder;
    EXPECT_EQ(noFolder.Open(folder.File("missing/out.qdr")), ERR_CANNOT_OPEN_FILE);
    EXPECT_FALSE(noFolder.Write(test::NoiseBytes(4, 4)));

    // A folder cannot be replaced by a file.
    const std::string path = folder.File("taken");
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    AtomicFileWriter writer;
    ASSERT_EQ(writer.Open(path), ERR_OK);
    ASSERT_TRUE(writer.Write(test::NoiseBytes(10, 5)));
    EXPECT_FALSE(writer.Commit());
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"taken"}));
}

// Whether a save of `path` writes an unnamed file here (the file system has
// O_TMPFILE); the probe leaves nothing behind.
bool SavesUnnamed(const std::string& path)
{
    AtomicFileWriter probe;
    return probe.Open(path) == ERR_OK && probe.IsUnnamed();
}

// A child writes half a save and dies without a word (as under SIGKILL: no
// destructor runs). With an unnamed file nothing is left; in any case the
// next save of the path leaves only the path.
TEST(AtomicFileWriterTest, KilledSaveLeavesNoTemporaryBehindTheNextSave)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("out.qdr");
    const std::vector<uint8_t> old = test::NoiseBytes(100, 2);
    test::WriteWholeFile(path, old);
    const bool unnamed = SavesUnnamed(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        AtomicFileWriter writer;
        const bool written =
            writer.Open(path) == ERR_OK && writer.Write(test::NoiseBytes(3u << 20, 6));
        _exit(written ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(test::ReadWholeFile(path), old);
    const std::vector<std::string> left =
        unnamed ? std::vector<std::string>{"out.qdr"}
                : std::vector<std::string>{"out.qdr", "out.qdr.tmp"};
    EXPECT_EQ(folder.Entries(), left);

    AtomicFileWriter next;
    ASSERT_EQ(next.Open(path), ERR_OK);
    ASSERT_TRUE(next.Write(test::NoiseBytes(10, 7)));
    ASSERT_TRUE(next.Commit());
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
    EXPECT_EQ(test::ReadWholeFile(path), test::NoiseBytes(10, 7));
}

// The filter that kills this process at its first call of `syscall`, as
// SIGKILL would at that instant; false where no filter can be installed.
bool KillAtSyscall(uint32_t syscall)
{
#if defined(__x86_64__)
    constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    std::array<sock_filter, 7> filter{{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, syscall, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    }};
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// A save killed while its bytes go to disk (at fsync), or just before the
// file takes its temporary name (at linkat), leaves the old file and nothing
// else: the unnamed file is named only after its fsync.
TEST(AtomicFileWriterTest, SaveKilledBeforeItsFileIsNamedLeavesNothing)
{
    constexpr int kFilterRefused = 3;
    struct Case {
        const char* Name;
        uint32_t Syscall;
    };
    for (const Case& c :
         {Case{"killed at fsync", SYS_fsync}, Case{"killed at linkat", SYS_linkat}}) {
        SCOPED_TRACE(c.Name);
        const test::ScratchFolder folder;
        const std::string path = folder.File("out.qdr");
        const std::vector<uint8_t> old = test::NoiseBytes(100, 2);
        test::WriteWholeFile(path, old);
        if (!SavesUnnamed(path)) {
            GTEST_SKIP() << "the file system has no unnamed files; the temporary is named at once";
        }
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (!KillAtSyscall(c.Syscall)) {
                _exit(kFilterRefused);
            }
            AtomicFileWriter writer;
            const bool saved = writer.Open(path) == ERR_OK &&
                               writer.Write(test::NoiseBytes(3u << 20, 6)) && writer.Commit();
            _exit(saved ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kFilterRefused) {
            GTEST_SKIP() << "no system-call filter may be installed here";
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS) << status;
        EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
        EXPECT_EQ(test::ReadWholeFile(path), old);
    }
}

// A temporary of the path left by an earlier save (killed between naming
// and renaming) goes with the next save.
TEST(AtomicFileWriterTest, StaleTemporaryIsRemovedByTheNextSave)
{
    const test::ScratchFolder folder;
    const std::string path = folder.File("out.qdr");
    test::WriteWholeFile(folder.File("out.qdr.tmp"), test::NoiseBytes(64, 8));
    AtomicFileWriter writer;
    ASSERT_EQ(writer.Open(path), ERR_OK);
    ASSERT_TRUE(writer.Write(test::NoiseBytes(10, 9)));
    ASSERT_TRUE(writer.Commit());
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"out.qdr"}));
    EXPECT_EQ(test::ReadWholeFile(path), test::NoiseBytes(10, 9));
}

// A read-only file in a writable folder stays as it is: the writer refuses
// it and a save answers ERR_CANNOT_OPEN_FILE. (The superuser may write any
// file, so the check does not apply to it.)
TEST(AtomicFileWriterTest, ReadOnlyTargetIsRefused)
{
    if (geteuid() == 0) {
        GTEST_SKIP() << "the superuser may write a read-only file";
    }
    const test::ScratchFolder folder;
    const std::string path = folder.File("kept.qdr");
    const std::vector<uint8_t> old = test::NoiseBytes(100, 10);
    test::WriteWholeFile(path, old);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    AtomicFileWriter writer;
    EXPECT_EQ(writer.Open(path), ERR_CANNOT_OPEN_FILE);

    VolumeDocument document;
    const std::vector<uint8_t> header = test::CartesianHeader(2, 2, 2, DATA_CODE_GREY);
    ASSERT_EQ(document.SetInfoBlock(header.data()), ERR_OK);
    ASSERT_EQ(document.AdoptVoxelBuffer(1, test::NoiseBytes(8, 11)), ERR_OK);
    EXPECT_EQ(VolumeFiles::Save(document, path.c_str(), SAVE_MODE_VOLUME), ERR_CANNOT_OPEN_FILE);
    EXPECT_EQ(test::ReadWholeFile(path), old);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"kept.qdr"}));
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0444u);
}

// ---- The saved file's identity and the temporary's name ----

constexpr uid_t kNobody = 65534;
constexpr gid_t kNobodyGroup = 65534;
// A user that is neither a saver nor the scratch folder's owner.
constexpr uid_t kStranger = 4321;
const std::string kOldText = "old volume";
const std::string kNewText = "new volume, saved";

// Who saves: this process, or user nobody (no groups) through the helper
// program under setpriv.
enum class Saver { ThisProcess, Nobody };

// What the saved path names before the save.
enum class Target {
    NewFile,            // nothing yet
    PrivateFile,        // the saver's file, 0600
    SharedFile,         // the saver's file, 0644
    OthersFile,         // another user's file, 0646 (the saver may write it as "other")
    LinkToFile,         // out.qdr -> real.qdr, the saver's file, 0600
    LinkFromSubFolder,  // sub/out.qdr -> ../real.qdr, the saver's file, 0600
    LinkToNothing,      // out.qdr -> real.qdr, not there yet
    LinkLoop,           // out.qdr -> out.qdr
    // out.qdr -> real.qdr (the saver's file, 0600) in a sticky folder anyone
    // may write, the link owned by:
    SharedLinkOfStranger,     // neither the saver nor the folder's owner
    SharedLinkOfSaver,        // the saver
    SharedLinkOfFolderOwner,  // the folder's owner
};

// What holds the temporary's name, "<file>.tmp", before the save.
enum class Planted {
    Nothing,
    LinkToVictim,   // -> victim, a file anyone may write
    LinkToNothing,  // -> planted, not there
    EmptyFolder,
    FolderWithFile,   // holds inner, a file
    SaversStaleFile,  // a temporary the saver left, killed at its end
    OthersStaleFile,  // another user's file
};

struct IdentityCase {
    const char* Name;
    Target Named;
    Planted AtTemporary;
    uint32_t Result;
    // The saved file's mode after a save by a saver that may set the old
    // file's group, and by one that may not (group bits become the others').
    mode_t Mode;
    mode_t ModeWithoutItsGroup;
    std::vector<std::string> EntriesAfter;
};

struct Account {
    uid_t User;
    gid_t Group;
};

class IdentityTable {
public:
    IdentityTable(Saver saver, AtomicFileWriter::Temporary temporary)
        : saver_(saver), temporary_(temporary)
    {
        saverAccount_ =
            saver == Saver::Nobody ? Account{kNobody, kNobodyGroup} : Account{geteuid(), getegid()};
        // Another user: nobody for the superuser, the superuser for anyone else.
        otherAccount_ = saverAccount_.User == 0 ? Account{kNobody, kNobodyGroup} : Account{0, 0};
        const mode_t mask = umask(0);
        umask(mask);
        newFileMode_ = 0666 & ~mask;
    }

    void Run(const IdentityCase& c) const
    {
        const bool needsOther = c.Named == Target::OthersFile ||
                                c.AtTemporary == Planted::OthersStaleFile ||
                                c.Named == Target::SharedLinkOfStranger;
        if (needsOther && geteuid() != 0) {
            return;  // only the superuser can make another user's file or link
        }
        const test::ScratchFolder folder;
        // The helper runs as nobody: the folder must let it make files.
        ASSERT_EQ(chmod(folder.Path().c_str(), IsSharedLink(c.Named) ? 01777 : 0777), 0);
        const std::string path = MakeTarget(folder, c.Named);
        const std::string file = TargetFile(folder, c.Named);
        const std::string temporary = file + ".tmp";
        Plant(folder, temporary, c.AtTemporary);

        EXPECT_EQ(Save(path), c.Result);

        EXPECT_EQ(folder.Entries(), c.EntriesAfter);
        const std::optional<Account> old = OldOwner(c.Named);
        if (c.Result == ERR_OK) {
            EXPECT_EQ(test::ReadWholeFile(file), Bytes(kNewText));
            ExpectIdentity(file, old, c.Mode, c.ModeWithoutItsGroup);
        } else if (old) {
            EXPECT_EQ(test::ReadWholeFile(file), Bytes(kOldText));
        }
        if (c.Named != Target::NewFile && c.Named != Target::PrivateFile &&
            c.Named != Target::SharedFile && c.Named != Target::OthersFile) {
            struct stat status {};
            ASSERT_EQ(lstat(path.c_str(), &status), 0);
            EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the saved path stays a link";
        }
        ExpectPlantedUntouched(folder, temporary, c.AtTemporary);
    }

private:
    static bool IsSharedLink(Target target)
    {
        return target == Target::SharedLinkOfStranger || target == Target::SharedLinkOfSaver ||
               target == Target::SharedLinkOfFolderOwner;
    }

    // The link's owner in the sticky folder; the folder is this process's.
    uid_t SharedLinkOwner(Target target) const
    {
        switch (target) {
            case Target::SharedLinkOfSaver:
                return saverAccount_.User;
            case Target::SharedLinkOfFolderOwner:
                return geteuid();
            default:
                return kStranger;
        }
    }

    static std::vector<uint8_t> Bytes(const std::string& text)
    {
        return {text.begin(), text.end()};
    }

    void MakeFile(const std::string& path, mode_t mode, const Account& owner) const
    {
        test::WriteWholeFile(path, Bytes(kOldText));
        ASSERT_EQ(chown(path.c_str(), owner.User, owner.Group), 0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
    }

    // Makes what the case's path names; answers the path to save.
    std::string MakeTarget(const test::ScratchFolder& folder, Target target) const
    {
        const std::string out = folder.File("out.qdr");
        const std::string real = folder.File("real.qdr");
        switch (target) {
            case Target::NewFile:
                break;
            case Target::PrivateFile:
                MakeFile(out, 0600, saverAccount_);
                break;
            case Target::SharedFile:
                MakeFile(out, 0644, saverAccount_);
                break;
            case Target::OthersFile:
                MakeFile(out, 0646, otherAccount_);
                break;
            case Target::LinkToFile:
                MakeFile(real, 0600, saverAccount_);
                EXPECT_EQ(symlink("real.qdr", out.c_str()), 0);
                break;
            case Target::LinkFromSubFolder: {
                const std::string sub = folder.File("sub");
                EXPECT_EQ(mkdir(sub.c_str(), 0777), 0);
                EXPECT_EQ(chmod(sub.c_str(), 0777), 0);
                MakeFile(real, 0600, saverAccount_);
                EXPECT_EQ(symlink("../real.qdr", (sub + "/out.qdr").c_str()), 0);
                return sub + "/out.qdr";
            }
            case Target::LinkToNothing:
                EXPECT_EQ(symlink("real.qdr", out.c_str()), 0);
                break;
            case Target::LinkLoop:
                EXPECT_EQ(symlink("out.qdr", out.c_str()), 0);
                break;
            case Target::SharedLinkOfStranger:
            case Target::SharedLinkOfSaver:
            case Target::SharedLinkOfFolderOwner:
                MakeFile(real, 0600, saverAccount_);
                EXPECT_EQ(symlink("real.qdr", out.c_str()), 0);
                EXPECT_EQ(lchown(out.c_str(), SharedLinkOwner(target), static_cast<gid_t>(-1)), 0);
                break;
        }
        return out;
    }

    // Whose file the save replaces; none for a new file.
    std::optional<Account> OldOwner(Target target) const
    {
        switch (target) {
            case Target::NewFile:
            case Target::LinkToNothing:
            case Target::LinkLoop:
                return std::nullopt;
            case Target::OthersFile:
                return otherAccount_;
            default:
                return saverAccount_;
        }
    }

    // The file the save writes.
    static std::string TargetFile(const test::ScratchFolder& folder, Target target)
    {
        const bool linked = target == Target::LinkToFile || target == Target::LinkFromSubFolder ||
                            target == Target::LinkToNothing || IsSharedLink(target);
        return folder.File(linked ? "real.qdr" : "out.qdr");
    }

    void Plant(const test::ScratchFolder& folder, const std::string& temporary,
               Planted planted) const
    {
        switch (planted) {
            case Planted::Nothing:
                break;
            case Planted::LinkToVictim:
                test::WriteWholeFile(folder.File("victim"), Bytes("victim"));
                ASSERT_EQ(chmod(folder.File("victim").c_str(), 0666), 0);
                ASSERT_EQ(symlink(folder.File("victim").c_str(), temporary.c_str()), 0);
                break;
            case Planted::LinkToNothing:
                ASSERT_EQ(symlink(folder.File("planted").c_str(), temporary.c_str()), 0);
                break;
            case Planted::EmptyFolder:
                ASSERT_EQ(mkdir(temporary.c_str(), 0700), 0);
                ASSERT_EQ(chown(temporary.c_str(), saverAccount_.User, saverAccount_.Group), 0);
                break;
            case Planted::FolderWithFile:
                ASSERT_EQ(mkdir(temporary.c_str(), 0777), 0);
                ASSERT_EQ(chmod(temporary.c_str(), 0777), 0);
                MakeFile(temporary + "/inner", 0644, saverAccount_);
                break;
            case Planted::SaversStaleFile:
                MakeFile(temporary, 0644, saverAccount_);
                break;
            case Planted::OthersStaleFile:
                MakeFile(temporary, 0666, otherAccount_);
                break;
        }
    }

    void ExpectPlantedUntouched(const test::ScratchFolder& folder, const std::string& temporary,
                                Planted planted) const
    {
        switch (planted) {
            case Planted::LinkToVictim:
                EXPECT_EQ(test::ReadWholeFile(folder.File("victim")), Bytes("victim"));
                break;
            case Planted::FolderWithFile:
                EXPECT_EQ(test::ReadWholeFile(temporary + "/inner"), Bytes(kOldText));
                break;
            case Planted::OthersStaleFile: {
                EXPECT_EQ(test::ReadWholeFile(temporary), Bytes(kOldText));
                struct stat status {};
                ASSERT_EQ(lstat(temporary.c_str(), &status), 0);
                EXPECT_EQ(status.st_uid, otherAccount_.User);
                break;
            }
            default:
                break;
        }
    }

    // The old file's owner and group stay where the saver may set them (the
    // superuser: always; anyone else: a group it belongs to); otherwise the
    // file is the saver's, with its own group.
    void ExpectIdentity(const std::string& file, const std::optional<Account>& old, mode_t mode,
                        mode_t modeWithoutItsGroup) const
    {
        struct stat status {};
        ASSERT_EQ(lstat(file.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        if (!old) {
            EXPECT_EQ(status.st_uid, saverAccount_.User);
            EXPECT_EQ(status.st_mode & 07777, newFileMode_) << std::oct << status.st_mode;
            return;
        }
        const bool privileged = saverAccount_.User == 0;
        const bool keepsGroup = privileged || old->Group == saverAccount_.Group;
        EXPECT_EQ(status.st_uid, privileged ? old->User : saverAccount_.User);
        EXPECT_EQ(status.st_gid, keepsGroup ? old->Group : saverAccount_.Group);
        EXPECT_EQ(status.st_mode & 07777, keepsGroup ? mode : modeWithoutItsGroup)
            << std::oct << status.st_mode;
    }

    uint32_t Save(const std::string& path) const
    {
        if (saver_ == Saver::ThisProcess) {
            AtomicFileWriter writer(temporary_);
            const uint32_t opened = writer.Open(path);
            if (opened != ERR_OK) {
                return opened;
            }
            return writer.Write(Bytes(kNewText)) && writer.Commit() ? ERR_OK : ERR_IO;
        }
        const ChildProcess::Result run = ChildProcess::Run(
            SetprivPath(),
            {"--reuid=65534", "--regid=65534", "--clear-groups", QUADREL_ATOMIC_SAVE_HELPER, path,
             temporary_ == AtomicFileWriter::Temporary::Named ? "named" : "unnamed", kNewText},
            std::chrono::seconds(20));
        EXPECT_EQ(run.How, ChildProcess::Outcome::Exited);
        return run.ExitCode == 0 ? ERR_OK : 1100u + static_cast<uint32_t>(run.ExitCode);
    }

public:
    static std::string SetprivPath()
    {
        for (const char* path : {"/usr/bin/setpriv", "/bin/setpriv"}) {
            if (access(path, X_OK) == 0) {
                return path;
            }
        }
        return {};
    }

private:
    Saver saver_;
    AtomicFileWriter::Temporary temporary_;
    Account saverAccount_{};
    Account otherAccount_{};
    mode_t newFileMode_ = 0;
};

const std::vector<IdentityCase>& IdentityCases()
{
    static const std::vector<IdentityCase> cases = {
        {"a new file", Target::NewFile, Planted::Nothing, ERR_OK, 0, 0, {"out.qdr"}},
        {"a private file stays private",
         Target::PrivateFile,
         Planted::Nothing,
         ERR_OK,
         0600,
         0600,
         {"out.qdr"}},
        {"a shared file", Target::SharedFile, Planted::Nothing, ERR_OK, 0644, 0644, {"out.qdr"}},
        {"another user's file keeps owner and group where it may",
         Target::OthersFile,
         Planted::Nothing,
         ERR_OK,
         0646,
         0666,
         {"out.qdr"}},
        {"a link writes its file",
         Target::LinkToFile,
         Planted::Nothing,
         ERR_OK,
         0600,
         0600,
         {"out.qdr", "real.qdr"}},
        {"a relative link counts from its own folder",
         Target::LinkFromSubFolder,
         Planted::Nothing,
         ERR_OK,
         0600,
         0600,
         {"real.qdr", "sub"}},
        {"a link to a file not there yet makes it",
         Target::LinkToNothing,
         Planted::Nothing,
         ERR_OK,
         0,
         0,
         {"out.qdr", "real.qdr"}},
        {"a loop of links",
         Target::LinkLoop,
         Planted::Nothing,
         ERR_CANNOT_OPEN_FILE,
         0,
         0,
         {"out.qdr"}},
        {"a stranger's link in a sticky folder anyone may write",
         Target::SharedLinkOfStranger,
         Planted::Nothing,
         ERR_IO,
         0,
         0,
         {"out.qdr", "real.qdr"}},
        {"the saver's own link in a sticky folder anyone may write",
         Target::SharedLinkOfSaver,
         Planted::Nothing,
         ERR_OK,
         0600,
         0600,
         {"out.qdr", "real.qdr"}},
        {"the folder owner's link in a sticky folder anyone may write",
         Target::SharedLinkOfFolderOwner,
         Planted::Nothing,
         ERR_OK,
         0600,
         0600,
         {"out.qdr", "real.qdr"}},
        {"a link planted at the temporary's name",
         Target::SharedFile,
         Planted::LinkToVictim,
         ERR_OK,
         0644,
         0644,
         {"out.qdr", "victim"}},
        {"a link planted beside a linked file",
         Target::LinkToFile,
         Planted::LinkToVictim,
         ERR_OK,
         0600,
         0600,
         {"out.qdr", "real.qdr", "victim"}},
        {"a dangling link planted at the temporary's name",
         Target::SharedFile,
         Planted::LinkToNothing,
         ERR_OK,
         0644,
         0644,
         {"out.qdr"}},
        {"an empty folder at the temporary's name",
         Target::SharedFile,
         Planted::EmptyFolder,
         ERR_OK,
         0644,
         0644,
         {"out.qdr"}},
        {"a folder with a file at the temporary's name",
         Target::SharedFile,
         Planted::FolderWithFile,
         ERR_IO,
         0,
         0,
         {"out.qdr", "out.qdr.tmp"}},
        {"the saver's stale temporary",
         Target::SharedFile,
         Planted::SaversStaleFile,
         ERR_OK,
         0644,
         0644,
         {"out.qdr"}},
        {"another user's file at the temporary's name",
         Target::SharedFile,
         Planted::OthersStaleFile,
         ERR_IO,
         0,
         0,
         {"out.qdr", "out.qdr.tmp"}},
    };
    return cases;
}

void RunIdentityCases(Saver saver)
{
    for (const AtomicFileWriter::Temporary temporary :
         {AtomicFileWriter::Temporary::UnnamedWherePossible, AtomicFileWriter::Temporary::Named}) {
        const IdentityTable table(saver, temporary);
        for (const IdentityCase& c : IdentityCases()) {
            SCOPED_TRACE(std::string(c.Name) + (temporary == AtomicFileWriter::Temporary::Named
                                                    ? ", named temporary"
                                                    : ", unnamed where possible"));
            table.Run(c);
        }
    }
}

// Cases that need another user's file run only as the superuser.
TEST(AtomicFileWriterTest, SavesKeepTheFilesIdentityAndFollowNothingPlanted)
{
    RunIdentityCases(Saver::ThisProcess);
}

TEST(AtomicFileWriterTest, SavesByAUserWithoutPrivilegesKeepWhatTheyMay)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "only the superuser saves as another user; the table above ran as this one";
    }
    if (IdentityTable::SetprivPath().empty()) {
        GTEST_SKIP() << "setpriv is not installed";
    }
    RunIdentityCases(Saver::Nobody);
}

}  // namespace
}  // namespace quadrel
