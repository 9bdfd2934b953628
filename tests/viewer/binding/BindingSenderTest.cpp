// The library binding against the scripted fake library: the words and log
// lines of every sender, the command mappings, the image slots, the sticky
// records and their pointers, returned values and the exception guards.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/viewer/support/BindingTestSupport.h"

namespace quadrel::testing {
namespace {

// Runs the binding against the scripted fake library and compares three records of one send: the
// calls the fake noted, the lines added to the log file, and the request and reply the binding
// still holds. The fixture loads the fake through the environment, so each test starts with a
// fresh binding that has already sent its init message. A test therefore calls Restart first,
// which empties the fake's record and sets its answers, then sends, then reads Calls or LogFrom.
// The request and reply survive a Restart, and several tests depend on that.
class BindingSenderTest : public ::testing::Test {
protected:
    BindingSenderTest()
        : logPath_(TemporaryPath("senders")),
          libraryVariable_("BRISCA_SWEEPCAST", std::string(BRISCA_FAKE_SWEEPCAST)),
          logVariable_("BRISCA_MSG_LOG", logPath_)
    {
        // The script must be in place before the binding exists, because the constructor already
        // sends a message. Resetting afterwards would erase that call, and the loading test
        // expects to find exactly it.
        fake_.Reset(DefaultScript());
        binding_ = std::make_unique<TVSMDllWrapper>(true);
    }

    ~BindingSenderTest() override
    {
        // Destroying the binding writes "DLL Free" to the log, so the file is removed only after
        // that. In a test that has already reset the binding this is a no-op on an empty pointer.
        binding_.reset();
        std::remove(logPath_.c_str());
    }

    // Clears the fake's record with a new script and returns the log's length,
    // so a test can read the lines that follow.
    size_t Restart(const FakeSweepcastScript& script)
    {
        fake_.Reset(script);
        // The log file is not truncated, so the length is the offset of the first line still to
        // come. Straight after construction it is 2: the success line and the init line.
        return ReadLines(logPath_).size();
    }

    // Takes an offset from Restart. It must not exceed the current number of lines, or the
    // iterator range would start past the end.
    std::vector<std::string> LogFrom(size_t first) const
    {
        const std::vector<std::string> lines = ReadLines(logPath_);
        return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(first),
                                        lines.end());
    }

    // Keeps the order of the calls, so a sender that issues several messages is also checked for
    // their sequence.
    std::vector<Words> CallWords() const
    {
        std::vector<Words> words;
        for (const FakeSweepcastCall& call : fake_.Calls()) {
            words.push_back(WordsOf(call));
        }
        return words;
    }

    // The declaration order matters: members are initialised in this order whatever the
    // constructor's list says, and logVariable_ reads logPath_. The binding comes last and is
    // created only in the constructor body, when both variables are already set.
    std::string logPath_;
    ScopedEnvironment libraryVariable_;
    ScopedEnvironment logVariable_;
    FakeLibraryControl fake_;
    std::unique_ptr<TVSMDllWrapper> binding_;
};

// Only construction has happened when this test starts, so the single recorded call and the two
// log lines all come from loading.
TEST_F(BindingSenderTest, LoadingLogsSuccessAndSendsInitVirtualScan)
{
    ASSERT_TRUE(binding_->IsLoaded());
    EXPECT_FALSE(binding_->IsBusy());
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Msg, ICM_INIT_VIRTUALSCAN);
    // The whole log is compared, not just its end, so an extra line written during loading would
    // fail here as well.
    EXPECT_EQ(ReadLines(logPath_), (std::vector<std::string>{"[Comment] Dll Load Success!!!]",
                                                             "[Msg] ICM_INIT_VIRTUALSCAN"}));
    // The binding is destroyed by hand to see the line its destructor adds while the log file
    // still exists; the fixture removes the file later.
    binding_.reset();
    EXPECT_EQ(ReadLines(logPath_).back(), "DLL Free");
}

TEST_F(BindingSenderTest, EverySenderSendsItsWordsAndWritesItsLogLines)
{
    for (const SenderCase& sender : AllSenderCases()) {
        SCOPED_TRACE(sender.name);
        // Priming puts known values into the request, so words the sender leaves alone can be
        // predicted too. It comes before Restart so that anything it sends or logs stays out of
        // the comparison.
        PrimeRequest(*binding_);
        const size_t logStart = Restart(DefaultScript());
        sender.send(*binding_);
        EXPECT_EQ(CallWords(), sender.calls);
        EXPECT_EQ(LogFrom(logStart), sender.log);
    }
}

// Each case sends one message and looks only at its command word. The tables are not all in
// counting order: offset variant 0 selects ICC_OBLIQUE_OFFSET_2 and variant 1
// ICC_OBLIQUE_OFFSET_1, and an execute index other than 0 to 2, such as 0x1100, goes through
// unchanged.
TEST_F(BindingSenderTest, IndexesMapToTheirCommands)
{
    using B = TVSMDllWrapper;
    struct Case {
        const char* name;
        std::function<void(B&)> send;
        int32_t command;
    };
    // In SendVCTMove the flag decides which argument picks the command. With true it is the third:
    // plane 0 gives 0x1310 although the last argument is 5. With false it is the last: surface 5
    // gives 0x1360 although the third is 2. Surfaces 2 and 3 are crossed, giving 0x1340 and
    // 0x1330, and SendSetVCTPlaneDir crosses them the same way.
    const Case cases[] = {
        {"execute plane 0", [](B& b) { b.SendExecuteDirect(0); }, ICC_PLANE_A},
        {"execute plane 1", [](B& b) { b.SendExecuteDirect(1); }, ICC_PLANE_B},
        {"execute plane 2", [](B& b) { b.SendExecuteDirect(2); }, ICC_PLANE_C},
        {"execute other", [](B& b) { b.SendExecuteDirect(0x1100); }, 0x1100},
        {"image plane 0", [](B& b) { b.SendGetImage(0, 0); }, ICC_IMAGE_A},
        {"image plane 1", [](B& b) { b.SendGetImage(1, 0); }, ICC_IMAGE_B},
        {"image plane 2", [](B& b) { b.SendGetImage(2, 0); }, ICC_IMAGE_C},
        {"colour plane 0", [](B& b) { b.SendGetColorImage(0, 0); }, ICC_COLOR_IMAGE_A},
        {"colour plane 1", [](B& b) { b.SendGetColorImage(1, 0); }, ICC_COLOR_IMAGE_B},
        {"colour plane 2", [](B& b) { b.SendGetColorImage(2, 0); }, ICC_COLOR_IMAGE_C},
        {"rotation axis 0", [](B& b) { b.SendSliceRotation(0, 1); }, ICC_AXIS_X},
        {"rotation axis 1", [](B& b) { b.SendSliceRotation(1, 1); }, ICC_AXIS_Y},
        {"rotation axis 2", [](B& b) { b.SendSliceRotation(2, 1); }, ICC_AXIS_Z},
        {"translation first axis", [](B& b) { b.SendSliceTranslation(false, 1); }, ICC_AXIS_X},
        {"translation second axis", [](B& b) { b.SendSliceTranslation(true, 1); }, ICC_AXIS_Y},
        {"oblique style 0",
         [](B& b) { static_cast<void>(b.SendObliqueMouseDown(0, PixelPoint{})); },
         ICC_OBLIQUE_STYLE_1},
        {"oblique style 1",
         [](B& b) { static_cast<void>(b.SendObliqueMouseDown(1, PixelPoint{})); },
         ICC_OBLIQUE_STYLE_2},
        {"offset variant 0", [](B& b) { b.SendSetObliqueOffset(0, 1); }, ICC_OBLIQUE_OFFSET_2},
        {"offset variant 1", [](B& b) { b.SendSetObliqueOffset(1, 1); }, ICC_OBLIQUE_OFFSET_1},
        {"oblique execute 0", [](B& b) { static_cast<void>(b.SendObliqueExecute(0)); }, 0x1410},
        {"oblique execute 1", [](B& b) { static_cast<void>(b.SendObliqueExecute(1)); }, 0x1420},
        {"oblique execute 2", [](B& b) { static_cast<void>(b.SendObliqueExecute(2)); }, 0x1430},
        {"vct axis 0", [](B& b) { static_cast<void>(b.SendVCTRotation(0, 1)); }, 0x1310},
        {"vct axis 1", [](B& b) { static_cast<void>(b.SendVCTRotation(1, 1)); }, 0x1320},
        {"vct axis 2", [](B& b) { static_cast<void>(b.SendVCTRotation(2, 1)); }, 0x1330},
        {"cross plane 0", [](B& b) { static_cast<void>(b.SendVCTMove(1, true, 0, 5)); }, 0x1310},
        {"cross plane 1", [](B& b) { static_cast<void>(b.SendVCTMove(1, true, 1, 5)); }, 0x1320},
        {"cross plane 2", [](B& b) { static_cast<void>(b.SendVCTMove(1, true, 2, 5)); }, 0x1330},
        {"cube surface 0", [](B& b) { static_cast<void>(b.SendVCTMove(1, false, 2, 0)); }, 0x1310},
        {"cube surface 1", [](B& b) { static_cast<void>(b.SendVCTMove(1, false, 2, 1)); }, 0x1320},
        {"cube surface 2", [](B& b) { static_cast<void>(b.SendVCTMove(1, false, 2, 2)); }, 0x1340},
        {"cube surface 3", [](B& b) { static_cast<void>(b.SendVCTMove(1, false, 2, 3)); }, 0x1330},
        {"cube surface 4", [](B& b) { static_cast<void>(b.SendVCTMove(1, false, 2, 4)); }, 0x1350},
        {"cube surface 5", [](B& b) { static_cast<void>(b.SendVCTMove(1, false, 2, 5)); }, 0x1360},
        {"plane dir 2", [](B& b) { static_cast<void>(b.SendSetVCTPlaneDir(2)); }, 0x1340},
        {"plane dir 3", [](B& b) { static_cast<void>(b.SendSetVCTPlaneDir(3)); }, 0x1330},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static_cast<void>(Restart(DefaultScript()));
        c.send(*binding_);
        const std::vector<FakeSweepcastCall> calls = fake_.Calls();
        // Fatal, because the next line indexes the first call. It also holds each of these senders
        // to a single message.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].Cmd, c.command);
    }
}

// A tile's grey image goes to slot 2 * tile + 1 and its colour image to the slot after it: tile 5
// gives 11, tile 23 gives 47 and 48. The plane argument has no influence on the slot. The two
// oblique images use slots 1 and 2, the same buffers as tile 0, so each overwrites what the other
// left there.
TEST_F(BindingSenderTest, ImagesGoToTheirSlotsAndTheReplyKeepsTheBuffer)
{
    using B = TVSMDllWrapper;
    struct Case {
        const char* name;
        std::function<uint8_t*(B&)> send;
        int32_t slot;
        size_t bytes;
    };
    // One byte per pixel makes 331776 bytes. The vct and oh images take three bytes per pixel,
    // 995328 in all.
    const size_t plane = 576u * 576u;
    const Case cases[] = {
        {"grey tile 0", [](B& b) { return b.SendGetImage(0, 0); }, 1, plane},
        {"colour tile 0", [](B& b) { return b.SendGetColorImage(0, 0); }, 2, plane},
        {"grey tile 5", [](B& b) { return b.SendGetImage(1, 5); }, 11, plane},
        {"grey tile 23", [](B& b) { return b.SendGetImage(0, 23); }, 47, plane},
        {"colour tile 23", [](B& b) { return b.SendGetColorImage(2, 23); }, 48, plane},
        {"vct", [](B& b) { return b.SendGetVCTImage().image; }, 49, 3 * plane},
        {"oh", [](B& b) { return b.SendGetOHImage(); }, 50, 3 * plane},
        {"oblique 1", [](B& b) { return b.SendGetObliqueImage().image; }, 1, plane},
        {"oblique 2", [](B& b) { return b.SendGetObliqueImage2().image; }, 2, plane},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSweepcastScript script = DefaultScript();
        // The seed follows the slot number, and the bytes expected below are computed from that
        // same seed.
        script.Seed = static_cast<uint8_t>(c.slot);
        static_cast<void>(Restart(script));
        uint8_t* image = c.send(*binding_);
        TImageInfo* slot = binding_->Images()->Slot(c.slot);
        ASSERT_NE(slot, nullptr);
        // The returned pointer, the pointer handed to the library and the one left in the reply
        // must all be the slot's own buffer. It may stay in the reply because the binding owns
        // that memory.
        EXPECT_EQ(image, slot->Data());
        ASSERT_EQ(fake_.Calls().size(), 1u);
        EXPECT_EQ(fake_.Calls()[0].ReplyPtr, slot->Data());
        EXPECT_EQ(binding_->Reply().Ptr, slot->Data());
        ASSERT_EQ(slot->ByteCount(), c.bytes);
        // The first and last byte together show that the library filled the buffer over its full
        // length, which matters for the slots of three times the size.
        EXPECT_EQ(slot->Data()[0], FakeSweepcastPattern(0, script.Seed));
        EXPECT_EQ(slot->Data()[c.bytes - 1], FakeSweepcastPattern(c.bytes - 1, script.Seed));
    }
}

// Valid tiles are 0 to 23. Without the range check tile 24 would work out to slot 49, the vct
// image, and overwrite it.
TEST_F(BindingSenderTest, TilesOutsideTheSetSendNothing)
{
    for (const int32_t tile : {-1, 24, 1000}) {
        SCOPED_TRACE(tile);
        static_cast<void>(Restart(DefaultScript()));
        EXPECT_EQ(binding_->SendGetImage(0, tile), nullptr);
        EXPECT_EQ(binding_->SendGetColorImage(0, tile), nullptr);
        EXPECT_TRUE(fake_.Calls().empty());
    }
}

// The request is one record that is reused for every message. The display size leaves 240 in
// Param1, and the slice control that follows sets Param0 to 9 but not Param1, so the library
// receives 240 again.
TEST_F(BindingSenderTest, WordsASenderDoesNotSetKeepTheirValues)
{
    binding_->SendSetDisplaySize(320, 240);
    // This clears the fake's record only; the words in the binding's request stay, which is what
    // the test relies on.
    static_cast<void>(Restart(DefaultScript()));
    binding_->SendSliceControl(9);
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Param0, 9);
    EXPECT_EQ(calls[0].Param1, 240);
    EXPECT_EQ(WordsOf(binding_->Request()), WordsOf(calls[0]));
}

// The library never sees the caller's block: it writes into a buffer of the binding, which is then
// copied out. That buffer outlives the call, so the reply may keep its pointer, unlike the
// pointers to callers' memory.
TEST_F(BindingSenderTest, ScanInfoArrivesInTheBindingsBufferAndIsCopiedOut)
{
    std::array<uint8_t, TVSMDllWrapper::kScanInfoBytes> block{};
    static_cast<void>(Restart(DefaultScript()));
    binding_->SendGetScanInfo(block);
    ASSERT_EQ(fake_.Calls().size(), 1u);
    EXPECT_NE(fake_.Calls()[0].ReplyPtr, block.data());
    EXPECT_EQ(binding_->Reply().Ptr, fake_.Calls()[0].ReplyPtr);
    // Mismatches are counted and checked once, so a wrong copy gives one failure instead of one
    // for every byte.
    size_t mismatches = 0;
    for (size_t index = 0; index < block.size(); ++index) {
        mismatches += block[index] != FakeSweepcastPattern(index, DefaultScript().Seed) ? 1 : 0;
    }
    EXPECT_EQ(mismatches, 0u);
}

// The records keep the words a message does not set, but a Ptr to the sender's
// data would dangle after the call: the binding clears it.
TEST_F(BindingSenderTest, PointersToForeignMemoryAreClearedAfterTheCall)
{
    using B = TVSMDllWrapper;
    std::array<uint8_t, B::kUserInfoBytes> userBlock{};
    std::array<uint8_t, B::kUserInfoBytes> user2Block{};
    user2Block[0] = 3;
    user2Block[8191] = 4;
    std::array<uint8_t, 768> palette{};
    double reference = 0.0;
    int32_t planeSize = 0;
    // A case says which of the two pointers its message uses. The addresses are compared only
    // where the test owns the memory; for a temporary inside the sender it can merely require that
    // the pointer was not null.
    struct Case {
        const char* name;
        std::function<void(B&)> send;
        const void* handedRequestPtr;  // null: handed over, address not known beforehand
        const void* handedReplyPtr;
        bool requestPtrUsed;
        bool replyPtrUsed;
    };
    const Case cases[] = {
        {"file load", [](B& b) { b.SendFileLoad("/a.vol"); }, nullptr, nullptr, true, false},
        {"user2 set", [&](B& b) { b.SendSetUser2Info(user2Block); }, user2Block.data(), nullptr,
         true, false},
        {"ref size set", [](B& b) { b.SendSetRefSizeMM(7.5); }, nullptr, nullptr, true, false},
        {"vct palette", [&](B& b) { b.SendSetVCTColorPalette(768, palette.data()); },
         palette.data(), nullptr, true, false},
        {"user get", [&](B& b) { b.SendGetUserInfo(userBlock); }, nullptr, userBlock.data(), false,
         true},
        {"user2 get", [&](B& b) { b.SendGetUser2Info(userBlock); }, nullptr, userBlock.data(),
         false, true},
        {"ref size get", [&](B& b) { b.SendGetRefSizeMM(reference); }, nullptr, &reference, false,
         true},
        {"plane size", [&](B& b) { b.SendGetPlaneSize(0, planeSize); }, nullptr, &planeSize, false,
         true},
        {"mm per pixel", [](B& b) { static_cast<void>(b.SendGetMMPerPixel()); }, nullptr, nullptr,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the address of slot 1 in the reply. Without a known value there, an untouched
        // reply pointer could not be told from a cleared one.
        static_cast<void>(binding_->SendGetImage(0, 0));  // reply Ptr = an owned buffer
        static_cast<void>(Restart(DefaultScript()));
        c.send(*binding_);
        const std::vector<FakeSweepcastCall> calls = fake_.Calls();
        ASSERT_EQ(calls.size(), 1u);
        if (c.requestPtrUsed) {
            EXPECT_NE(calls[0].RequestPtr, nullptr);
        }
        if (c.handedRequestPtr != nullptr) {
            EXPECT_EQ(calls[0].RequestPtr, c.handedRequestPtr);
        }
        if (c.replyPtrUsed) {
            EXPECT_NE(calls[0].ReplyPtr, nullptr);
        }
        if (c.handedReplyPtr != nullptr) {
            EXPECT_EQ(calls[0].ReplyPtr, c.handedReplyPtr);
        }
        // Holds for all cases, including those whose message carries no request pointer.
        EXPECT_EQ(binding_->Request().Ptr, nullptr);
        // A sender that lends the caller's memory through the reply must end with null. One that
        // does not must leave the reply pointer alone, so slot 1 from the image call is still
        // there.
        const void* expectedReply = c.replyPtrUsed ? nullptr : binding_->Images()->Slot(1)->Data();
        EXPECT_EQ(binding_->Reply().Ptr, expectedReply);
    }
}

// The fake has to read through the pointers during the call, since the binding clears them
// afterwards. The test therefore compares the text and number the fake kept, not the memory behind
// its recorded pointers.
TEST_F(BindingSenderTest, PointedDataReachesTheLibrary)
{
    std::array<uint8_t, TVSMDllWrapper::kUserInfoBytes> block{};
    block[0] = 3;
    block[100] = 200;
    block[8191] = 4;
    static_cast<void>(Restart(DefaultScript()));
    binding_->SendFileLoad("/scans/fetus 1.vol");
    binding_->SendSetRefSizeMM(7.5);
    binding_->SendSetUser2Info(block);
    const std::vector<FakeSweepcastCall> calls = fake_.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_STREQ(calls[0].Text, "/scans/fetus 1.vol");
    EXPECT_EQ(calls[1].Number, 7.5);
    // The fake's number for a block is the sum of its bytes, here 207. The values sit at the
    // start, inside and at index 8191, so a block cut short would give less, and 200 would count
    // wrongly if bytes were read as signed.
    EXPECT_EQ(calls[2].Number, 3.0 + 200.0 + 4.0);
}

// Covers the ways a result gets back to the caller: through a reference, as a plain return value,
// in an array, and as a pair of points.
TEST_F(BindingSenderTest, ReturnedValuesComeFromTheReply)
{
    static_cast<void>(Restart(DefaultScript()));
    double reference = 0.0;
    binding_->SendGetRefSizeMM(reference);
    EXPECT_EQ(reference, 87.25);
    int32_t planeSize = 0;
    binding_->SendGetPlaneSize(2, planeSize);
    // The fake answers 300 plus the plane index, so the result also shows that plane 2 was the one
    // asked for.
    EXPECT_EQ(planeSize, 300 + 2);
    EXPECT_EQ(binding_->SendGetMMPerPixel(), 312.5);
    std::array<int32_t, 6> ranges{};
    binding_->SendGetSliceRange(ranges);
    EXPECT_EQ(ranges, (std::array<int32_t, 6>{-10, 10, -20, 20, -30, 30}));
    const ObliqueEndPoints expected{PixelPoint{1, 2}, PixelPoint{3, 4}};
    EXPECT_EQ(binding_->SendSetObliqueOffset(1, 2), expected);
    EXPECT_EQ(binding_->SendObliqueLineRotation(10), expected);
}

// These senders hand on the library's result unchanged. An error code is scripted, so a sender
// that returned a fixed 0 or 1 would be noticed.
TEST_F(BindingSenderTest, ResultSendersReturnTheLibrarysResult)
{
    using B = TVSMDllWrapper;
    struct Case {
        const char* name;
        std::function<int32_t(B&)> send;
    };
    const Case cases[] = {
        {"vct rotation", [](B& b) { return b.SendVCTRotation(0, 1); }},
        {"vct magnification", [](B& b) { return b.SendVCTMagnification(100); }},
        {"vct move", [](B& b) { return b.SendVCTMove(1, true, 0, 0); }},
        {"vct execute", [](B& b) { return b.SendVCTExecute(); }},
        {"vct image", [](B& b) { return b.SendGetVCTImage().result; }},
        {"vct plane dir", [](B& b) { return b.SendSetVCTPlaneDir(0); }},
        {"mouse down", [](B& b) { return b.SendObliqueMouseDown(0, PixelPoint{}); }},
        {"mouse move", [](B& b) { return b.SendObliqueMouseMove(PixelPoint{}); }},
        {"mouse up", [](B& b) { return b.SendObliqueMouseUp(PixelPoint{}); }},
        {"line control", [](B& b) { return b.SendSetObliqueLineControlXY({}, {}); }},
        {"oblique execute", [](B& b) { return b.SendObliqueExecute(0); }},
        {"oblique image", [](B& b) { return b.SendGetObliqueImage().result; }},
        {"oblique image 2", [](B& b) { return b.SendGetObliqueImage2().result; }},
        {"call", [](B& b) { return b.CallMsg2DPool(); }},
    };
    FakeSweepcastScript script = DefaultScript();
    script.Result = static_cast<int32_t>(ERR_BAD_INDEX);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        static_cast<void>(Restart(script));
        EXPECT_EQ(c.send(*binding_), static_cast<int32_t>(ERR_BAD_INDEX));
    }
    // The execute sender reports that it sent, whatever the library answered.
    EXPECT_EQ(binding_->SendExecute(0), 1);
    // The script of the loop's last Restart is still in force, so the library did answer with the
    // error. A caller of SendExecute finds it in the reply only.
    EXPECT_EQ(binding_->Reply().Result, static_cast<int32_t>(ERR_BAD_INDEX));
}

// Loading a contour takes two messages: one yields the stored count, the second fetches the
// points. The last index is the count limited to 0 to 1000, minus one: 1500 gives 999, while 0 and
// -3 both give -1. Both messages are sent even when nothing is stored.
TEST_F(BindingSenderTest, StoredContourIsConvertedUpToAThousandPoints)
{
    struct Case {
        int32_t stored;
        int32_t lastIndex;
    };
    const Case cases[] = {{0, -1}, {1, 0}, {1000, 999}, {1500, 999}, {-3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        FakeSweepcastScript script = DefaultScript();
        script.ContourCount = c.stored;
        static_cast<void>(Restart(script));
        // The index and the points start with values no case expects, so anything the sender
        // leaves unwritten shows. Points past the last index must come back as default points, not
        // as (-9, -9).
        int32_t lastIndex = 12345;
        std::array<PixelPoint, TVSMDllWrapper::kContourPoints> points;
        points.fill(PixelPoint{-9, -9});
        binding_->SendGetObliqueContour4Load(lastIndex, points);
        EXPECT_EQ(lastIndex, c.lastIndex);
        ASSERT_EQ(fake_.Calls().size(), 2u);
        EXPECT_EQ(fake_.Calls()[1].Cmd, ICC_GET_OBLIQUE_CONTOUR_DATA);
        // The request carries the capacity of the receiving buffer in points.
        EXPECT_EQ(fake_.Calls()[1].Param0, static_cast<int32_t>(TVSMDllWrapper::kContourPoints));
        EXPECT_EQ(binding_->Reply().Ptr, nullptr);
        for (size_t index = 0; index < points.size(); ++index) {
            PixelPoint expected{};
            // The cast is needed because the last index can be -1. Compared as an unsigned size it
            // would become huge, and every point would be taken for a stored one.
            if (static_cast<int32_t>(index) <= c.lastIndex) {
                // x = i + 0.5 is a tie: it goes to the even neighbour. y = 1000 - 1.5 i
                // is whole for even i and a tie for odd i.
                const auto i = static_cast<int32_t>(index);
                // Worked in integers, so the expected values do not depend on a rounding function.
                // For i = 1, x = 1.5 goes to 2 and y = 998.5 to 998. For i = 3, y = 995.5 has yLow
                // 995, which is odd, so 996 is expected. yLow is the lower neighbour for negative
                // y too: i = 999 gives -498.5, yLow -499 and the result -498.
                expected.x = i % 2 == 0 ? i : i + 1;
                const int32_t yLow = 1000 - (3 * i + 1) / 2;
                expected.y = i % 2 == 0 ? 1000 - 3 * i / 2 : (yLow % 2 == 0 ? yLow : yLow + 1);
            }
            if (!(points[index] == expected)) {
                ADD_FAILURE() << "point " << index << " is (" << points[index].x << ", "
                              << points[index].y << "), expected (" << expected.x << ", "
                              << expected.y << ")";
                // Leaves only the loop over the points: one bad point is reported per case, and
                // the remaining counts are still tried.
                break;
            }
        }
    }
}

// A standard exception from the library does not reach the caller, and the reply keeps the result
// of the message before it.
TEST_F(BindingSenderTest, StandardExceptionsOfTheLibraryAreSwallowed)
{
    FakeSweepcastScript script = DefaultScript();
    script.Result = static_cast<int32_t>(ERR_BAD_INDEX);
    static_cast<void>(Restart(script));
    binding_->SendExitMSV();  // leaves Result 1109
    // The fake throws for this message alone. Kind 1 is a standard exception; the tests below use
    // kind 2 for one of another type.
    script.ThrowOnMessage = ICM_SLICE_CONTROL;
    script.ThrowKind = 1;
    static_cast<void>(Restart(script));
    binding_->SendSliceControl(3);
    EXPECT_EQ(binding_->Reply().Result, static_cast<int32_t>(ERR_BAD_INDEX));
    // The fake notes the call before it throws, so the count shows that the message was really
    // sent.
    EXPECT_EQ(fake_.Calls().size(), 1u);
}

// These five senders catch exceptions of other types as well and write an error line instead. If
// one got out of c.send, the test itself would fail.
TEST_F(BindingSenderTest, GuardedSendersLogAnyOtherException)
{
    using B = TVSMDllWrapper;
    struct Case {
        const char* name;
        uint32_t message;
        std::function<void(B&)> send;
        const char* errorLine;
    };
    const Case cases[] = {
        {"init", ICM_INIT_VIRTUALSCAN, [](B& b) { b.SendInitVirtualScan(); },
         "!!!!!!!!!!!!!!!![Error!]!!!!!!!!!!!!!!!!!!!!!!!!!!"},
        {"create", ICM_CREATE_VIRTUALSCAN, [](B& b) { b.SendCreateVirtualScan(); },
         "!!!!!!!!!!!!!!!![Error!]!!!!!!!!!!!!!!!!!!!!!!!!!!"},
        {"release", ICM_RELEASE_VIRTUALSCAN, [](B& b) { b.SendReleaseVirtualScan(); },
         "!!!!!!!!!!!!!!!![Error!]!!!!!!!!!!!!!!!!!!!!!!!!!!"},
        {"exit", ICM_EXIT_VIRTUALSCAN, [](B& b) { b.SendExitVirtualScan(); },
         "!!!!!!!!!!!!!!!![Error!]!!!!!!!!!!!!!!!!!!!!!!!!!!"},
        {"vct init", ICM_VCT_INIT, [](B& b) { b.SendVCTInit(true); }, "[Error!!!!!!] In - VCTInit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSweepcastScript script = DefaultScript();
        script.ThrowOnMessage = c.message;
        script.ThrowKind = 2;
        // The throwing script is set only now, so the init message that the constructor sent was
        // answered normally.
        static_cast<void>(Restart(script));
        c.send(*binding_);
        // The error line is written after whatever the sender logged before the call, so only the
        // last line is compared.
        EXPECT_EQ(ReadLines(logPath_).back(), c.errorLine);
    }
}

// SendFileLoad has no such guard, so the exception passes to the caller. The request pointer must
// be cleared on that way out too: it referred to the path text, which need not outlive the call.
TEST_F(BindingSenderTest, OtherExceptionsPassOnWithThePointersCleared)
{
    FakeSweepcastScript script = DefaultScript();
    script.ThrowOnMessage = ICM_FILE_LOAD;
    script.ThrowKind = 2;
    static_cast<void>(Restart(script));
    EXPECT_ANY_THROW(binding_->SendFileLoad("/a.vol"));
    EXPECT_EQ(binding_->Request().Ptr, nullptr);
}

}  // namespace
}  // namespace quadrel::testing
