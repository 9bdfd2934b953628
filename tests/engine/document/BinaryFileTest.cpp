/*
 * Checks a file wrapper against real files: how access codes and text flags become mode strings,
 * what each mode does to existing content, and who closes the stream. Each test works in its own
 * temporary folder and compares the wrapper's answers with the disk, read through separate
 * standard streams. Written data may sit in a buffer, so the tests close, destroy or assign over
 * the wrapper before they look at the disk.
 */
#include "engine/document/BinaryFile.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The range constructor copies each character as one byte and adds no terminator, so "xy" gives
// two bytes.
std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

class BinaryFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's folder.
        folder_ = fs::temp_directory_path() /
                  ("quadrel-binaryfile-" + std::to_string(::getpid()) + "-" + info->name());
        // A leftover folder must go first: create_directories returns false when the folder
        // already exists, which would fail the assertion below.
        fs::remove_all(folder_);
        ASSERT_TRUE(fs::create_directories(folder_));
    }

    void TearDown() override
    {
        // The overload with an error code reports a failed removal there instead of throwing out
        // of TearDown.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }

    std::string PathOf(const std::string& name) const
    {
        return (folder_ / name).string();
    }

    // The local stream closes on return, so the content is on disk before a test opens the same
    // path.
    static void WriteContent(const std::string& path, const std::string& content)
    {
        std::ofstream stream(path, std::ios::binary);
        stream << content;
    }

    static std::string ReadContent(const std::string& path)
    {
        std::ifstream stream(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream),
                           std::istreambuf_iterator<char>());
    }

private:
    fs::path folder_;
};

TEST_F(BinaryFileTest, ModeTextFromAccessCodeAndTextFlag)
{
    // The index is the access code; 0 and 7 have no letters. Code 4 with flag 0 gives "r+b", and
    // with flag 1 "r+t".
    const std::array<const char*, 8> letters = {"", "r", "w", "a", "r+", "w+", "a+", ""};
    for (int32_t access = 0; access <= 7; ++access) {
        const std::string base = letters[static_cast<size_t>(access)];
        SCOPED_TRACE("access " + std::to_string(access));
        EXPECT_EQ(quadrel::BinaryFile::ModeText(access, 0), base + "b");
        EXPECT_EQ(quadrel::BinaryFile::ModeText(access, 1), base + "t");
        // Flags other than 0 and 1 add no letter, so code 4 with flag 2 gives plain "r+".
        EXPECT_EQ(quadrel::BinaryFile::ModeText(access, 2), base);
        EXPECT_EQ(quadrel::BinaryFile::ModeText(access, -1), base);
    }
    // A negative access code lies outside the table and gives no letters, as code 0 does.
    EXPECT_EQ(quadrel::BinaryFile::ModeText(-1, 0), "b");
}

TEST_F(BinaryFileTest, OpenWriteAndReadBackByAccessCode)
{
    struct Case {
        const char* name;
        int32_t access;
        int32_t textMode;
        std::optional<std::string> before;  // no file when empty
        bool opens;
        std::string readBack;  // after writing "xy" and rewinding
        std::optional<std::string> after;
    };
    // Appending puts "xy" at the end, so "abc" becomes "abcxy". Access 4 starts at offset 0
    // without emptying the file, so the same write gives "xyc". Modes 2 and 3 cannot read, so
    // their read-back is empty even though the write succeeds.
    const Case cases[] = {
        {"rb reads, cannot write", 1, 0, "abc", true, "abc", "abc"},
        {"rb of a missing file", 1, 0, std::nullopt, false, "", std::nullopt},
        {"wb empties", 2, 0, "abc", true, "", "xy"},
        {"ab appends", 3, 0, "abc", true, "", "abcxy"},
        {"r+b overwrites in place", 4, 0, "abc", true, "xyc", "xyc"},
        {"r+b of a missing file", 4, 0, std::nullopt, false, "", std::nullopt},
        {"w+b empties and reads", 5, 0, "abc", true, "xy", "xy"},
        {"a+b appends and reads", 6, 0, "abc", true, "abcxy", "abcxy"},
        {"wt", 2, 1, std::nullopt, true, "", "xy"},
        {"w without a flag letter", 2, 2, std::nullopt, true, "", "xy"},
        {"t alone is no mode", 7, 1, std::nullopt, false, "", std::nullopt},
        {"b alone is no mode", 0, 0, "abc", false, "", "abc"},
    };
    int index = 0;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Every row gets its own file name, so a row without earlier content really starts with a
        // missing file.
        const std::string path = PathOf("case" + std::to_string(index++) + ".bin");
        if (testCase.before) {
            WriteContent(path, *testCase.before);
        }
        quadrel::BinaryFile file;
        // The rest of the row depends on this answer, so a mismatch ends the test here.
        ASSERT_EQ(file.Open(path.c_str(), testCase.access, testCase.textMode), testCase.opens);
        EXPECT_EQ(file.IsOpen(), testCase.opens);
        if (testCase.opens) {
            EXPECT_EQ(file.Name(), path);
            const std::vector<uint8_t> written = Bytes("xy");
            // Access 1 is read-only, so the write must report 0 bytes; the other opening modes
            // take both.
            const size_t expectedWritten = testCase.access == 1 ? 0u : 2u;
            EXPECT_EQ(file.Write(written), expectedWritten);
            // Without the rewind, the "r+b" row would read on after "xy" and get only "c" instead
            // of "xyc".
            file.Rewind();
            std::vector<uint8_t> buffer(16, 0);
            const size_t count = file.Read(buffer);
            // Only the first count bytes are compared; the rest of the 16-byte buffer still holds
            // its zeros.
            EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(count)),
                      testCase.readBack);
            EXPECT_TRUE(file.Close());
        } else {
            EXPECT_EQ(file.Name(), "");
        }
        EXPECT_FALSE(file.IsOpen());
        // A refused open must leave the disk as it was: the missing file is not created, and the
        // row with mode "b" keeps "abc".
        EXPECT_EQ(fs::exists(path), testCase.after.has_value());
        if (testCase.after) {
            EXPECT_EQ(ReadContent(path), *testCase.after);
        }
    }
}

TEST_F(BinaryFileTest, BinaryBytesRoundTripUnchanged)
{
    const std::string path = PathOf("bytes.bin");
    std::vector<uint8_t> bytes(256);
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The values run from 255 down to 0, so every byte value occurs once, including line feed,
        // carriage return and zero, which text handling could change.
        bytes[i] = static_cast<uint8_t>(255 - i);
    }
    quadrel::BinaryFile writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 2, 0));
    EXPECT_EQ(writer.Write(bytes), bytes.size());
    // The writer closes before the reader opens, so all 256 bytes have left its buffer.
    EXPECT_TRUE(writer.Close());

    quadrel::BinaryFile reader;
    ASSERT_TRUE(reader.Open(path.c_str(), 1, 0));
    std::vector<uint8_t> back(300, 0);
    EXPECT_EQ(reader.Read(back), bytes.size());  // short count at the end of the file
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    // The reader is already at the end, so a further read gives 0 bytes.
    EXPECT_EQ(reader.Read(back), 0u);
}

TEST_F(BinaryFileTest, SecondOpenFailsAndKeepsTheFirstFile)
{
    const std::string first = PathOf("first.bin");
    const std::string second = PathOf("second.bin");
    quadrel::BinaryFile file;
    ASSERT_TRUE(file.Open(first.c_str(), 2, 0));
    // Access 2 would create second.bin, so its absence below shows that the refusal comes before
    // the path is touched.
    EXPECT_FALSE(file.Open(second.c_str(), 2, 0));
    EXPECT_EQ(file.Name(), first);
    EXPECT_EQ(file.Write(Bytes("kept")), 4u);
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(ReadContent(first), "kept");
    EXPECT_FALSE(fs::exists(second));

    // Once closed, the object opens again.
    ASSERT_TRUE(file.Open(second.c_str(), 2, 0));
    EXPECT_EQ(file.Name(), second);
}

TEST_F(BinaryFileTest, FailedOrNullOpenLeavesTheObjectUsable)
{
    quadrel::BinaryFile file;
    EXPECT_FALSE(file.Open(nullptr, 2, 0));
    // Write mode can create a file but not its parent folder, so this open fails.
    EXPECT_FALSE(file.Open(PathOf("missing/deeper.bin").c_str(), 2, 0));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Name(), "");
    const std::string path = PathOf("later.bin");
    EXPECT_TRUE(file.Open(path.c_str(), 2, 0));
}

TEST_F(BinaryFileTest, WithoutAFileEveryOperationIsHarmless)
{
    quadrel::BinaryFile file;
    // The sevens make a stray write visible: a read that returns 0 must leave the buffer alone.
    std::vector<uint8_t> buffer(4, 7);
    EXPECT_EQ(file.Read(buffer), 0u);
    EXPECT_EQ(file.Write(buffer), 0u);
    file.Rewind();
    EXPECT_FALSE(file.WriteText("text"));
    // Closing with nothing open counts as success.
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(buffer, std::vector<uint8_t>(4, 7));
}

TEST_F(BinaryFileTest, OpeningConstructorThrowsAPlainStandardException)
{
    const std::string missing = PathOf("missing.bin");
    try {
        quadrel::BinaryFile file(missing.c_str(), 1, 0);
        FAIL() << "opening a missing file for reading did not throw";
    } catch (const std::exception& caught) {
        // typeid on a reference gives the dynamic type, so a class derived from std::exception
        // would fail here although the handler catches it.
        EXPECT_TRUE(typeid(caught) == typeid(std::exception));
    }

    const std::string path = PathOf("opened.txt");
    // Access 3 appends and creates the missing file, so the constructor succeeds.
    quadrel::BinaryFile file(path.c_str(), 3, 1);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Name(), path);
}

TEST_F(BinaryFileTest, WriteTextWritesPercentSignsAsTheyAre)
{
    const std::string path = PathOf("log.txt");
    // Used as a format string, this line would make %s, %d and %n look for arguments that are not
    // there. It has to reach the file unchanged.
    const std::string line = "100% done, %s %d %n\n";
    {
        quadrel::BinaryFile file(path.c_str(), 3, 1);
        EXPECT_TRUE(file.WriteText(line.c_str()));
        // Null text is refused and adds nothing, which the final comparison also confirms.
        EXPECT_FALSE(file.WriteText(nullptr));
    }
    {
        // The first block has closed the file, and append mode puts this text after the first
        // line.
        quadrel::BinaryFile file(path.c_str(), 3, 1);
        EXPECT_TRUE(file.WriteText("\tsecond"));
    }
    EXPECT_EQ(ReadContent(path), line + "\tsecond");
}

TEST_F(BinaryFileTest, DestructorAndCloseEachCloseOnce)
{
    // Each stream has one owner; a copy would leave two objects closing the same one.
    static_assert(!std::is_copy_constructible_v<quadrel::BinaryFile>);
    static_assert(!std::is_copy_assignable_v<quadrel::BinaryFile>);
    const std::string path = PathOf("scoped.bin");
    {
        // There is no Close call in this block, so the destructor alone has to flush the seven
        // bytes.
        quadrel::BinaryFile file;
        ASSERT_TRUE(file.Open(path.c_str(), 2, 0));
        EXPECT_EQ(file.Write(Bytes("flushed")), 7u);
    }
    EXPECT_EQ(ReadContent(path), "flushed");

    quadrel::BinaryFile file;
    ASSERT_TRUE(file.Open(path.c_str(), 1, 0));
    EXPECT_TRUE(file.Close());
    EXPECT_EQ(file.Name(), "");
    // The second Close finds nothing open and still returns true.
    EXPECT_TRUE(file.Close());
}

TEST_F(BinaryFileTest, MovingHandsOverTheStream)
{
    const std::string first = PathOf("a.bin");
    const std::string second = PathOf("b.bin");
    quadrel::BinaryFile original;
    ASSERT_TRUE(original.Open(first.c_str(), 2, 0));
    EXPECT_EQ(original.Write(Bytes("one")), 3u);

    quadrel::BinaryFile moved(std::move(original));
    // The moved-from object stays usable for queries and reports itself closed, with no name.
    EXPECT_FALSE(original.IsOpen());
    EXPECT_EQ(original.Name(), "");
    EXPECT_TRUE(moved.IsOpen());
    EXPECT_EQ(moved.Name(), first);
    // The stream moves with its position and pending data, so "two" follows "one".
    EXPECT_EQ(moved.Write(Bytes("two")), 3u);

    // Assigning over an open file closes it (flushing its data) and takes the other one.
    quadrel::BinaryFile other;
    ASSERT_TRUE(other.Open(second.c_str(), 2, 0));
    EXPECT_EQ(other.Write(Bytes("three")), 5u);
    moved = std::move(other);
    // The moved object is still open here, but on second.bin, so "onetwo" can only be complete if
    // the assignment closed first.bin.
    EXPECT_EQ(ReadContent(first), "onetwo");
    EXPECT_EQ(moved.Name(), second);
    EXPECT_FALSE(other.IsOpen());
    // Closing first flushes "three" before the file is read.
    EXPECT_TRUE(moved.Close());
    EXPECT_EQ(ReadContent(second), "three");
}

}  // namespace
