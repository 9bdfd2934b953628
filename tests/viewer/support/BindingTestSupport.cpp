/*
 * Gives the binding tests a controlled environment, a scripted library to answer them and a table
 * of the traffic each listed sender must produce. The parts build on each other: the script from
 * DefaultScript supplies the numbers that the expected log lines quote, and PrimeRequest leaves
 * known words in the binding's request, which the table's expected words take as their starting
 * point. A row therefore holds only when both have been applied before its sender runs. Priming
 * sends requests of its own, so a comparison must keep those calls apart from the sender's.
 */
#include "tests/viewer/support/BindingTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <atomic>
#include <fstream>
#include <utility>

namespace quadrel::testing {

// An empty previous_ records that the variable was not set at all, which differs from being set to
// an empty string. The destructor relies on that difference to choose between setting and
// unsetting.
ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name))
{
    // getenv returns a pointer into the environment itself, which the setenv below may change, so
    // the old value is copied into a string first.
    if (const char* previous = std::getenv(name_.c_str())) {
        previous_ = previous;
    }
    // An empty string still sets the variable; only a missing value removes it. The last argument,
    // 1, makes setenv replace a value that is already there.
    if (value) {
        setenv(name_.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

// Two objects for the same variable must be destroyed in the reverse order of their creation, as
// nested scopes do, or the older value is not the one left behind. Changing the environment while
// another thread reads it is a data race.
ScopedEnvironment::~ScopedEnvironment()
{
    if (previous_) {
        setenv(name_.c_str(), previous_->c_str(), 1);
    } else {
        unsetenv(name_.c_str());
    }
}

// Problems are reported with ADD_FAILURE because the fatal ASSERT macros return from the function
// and cannot be used in a constructor. The object therefore exists even after a failure, and its
// methods have to cope with null pointers.
FakeLibraryControl::FakeLibraryControl()
{
    // The path comes from the build as a macro. Returning here leaves all three function pointers
    // null, so no lookup is tried on a library that did not open.
    if (!library_.Open(BRISCA_FAKE_SWEEPCAST)) {
        ADD_FAILURE() << library_.ErrorText();
        return;
    }
    // The lookup is by name only, so the compiler cannot compare these types with the real
    // functions. A changed signature in the fake must be repeated in the typedefs of its header.
    // The pointers lead into library_, which this object keeps beside them.
    reset_ = reinterpret_cast<FakeSweepcastResetFunction>(library_.Symbol("FakeSweepcastReset"));
    count_ =
        reinterpret_cast<FakeSweepcastCallCountFunction>(library_.Symbol("FakeSweepcastCallCount"));
    callAt_ = reinterpret_cast<FakeSweepcastCallAtFunction>(library_.Symbol("FakeSweepcastCallAt"));
    // One missing name marks the test as failed but leaves the pointers that were found in place,
    // which is why each method checks the ones it uses itself.
    if (reset_ == nullptr || count_ == nullptr || callAt_ == nullptr) {
        ADD_FAILURE() << "the fake library lacks its control functions";
    }
}

// Without the control function this does nothing; the constructor has already recorded the
// failure, so the test cannot pass unnoticed.
void FakeLibraryControl::Reset(const FakeSweepcastScript& script)
{
    if (reset_ != nullptr) {
        reset_(&script);
    }
}

// Returns copies, so a test can keep one list and compare it with a later one. The path text is an
// array inside the record and is copied whole, but RequestPtr and ReplyPtr are copied as bare
// addresses: compare them, and do not follow them once the sender's buffers are gone.
std::vector<FakeSweepcastCall> FakeLibraryControl::Calls() const
{
    std::vector<FakeSweepcastCall> calls;
    // An empty list here looks the same as no calls made; the failure recorded by the constructor
    // tells the two apart.
    if (count_ == nullptr || callAt_ == nullptr) {
        return calls;
    }
    // The count is read once, so a call recorded while the loop runs is left out of this list.
    const int32_t count = count_();
    for (int32_t index = 0; index < count; ++index) {
        // The result is dereferenced without a null check, which relies on the fake having a
        // record for each index below its count.
        calls.push_back(*callAt_(index));
    }
    return calls;
}

FakeSweepcastScript DefaultScript()
{
    // The braces zero the fields not set below. With ThrowOnMessage and FailMessage at 0 no
    // message throws or fails, and with DataCode at 0 the scan block gets no code, flag or
    // geometry.
    FakeSweepcastScript script{};
    script.Result = 1;
    // The Cmd is added to this number in the reply, so plane 1 reports 300 + 1 = 301, the value
    // the GetPlaneSize row expects in the log.
    script.PlaneSize = 300;
    // This value and the next are quoted in the table's log lines as 87.2 and 312.5000000, so
    // changing either one means changing its row.
    script.RefSizeMm = 87.25;
    script.MmPerPixel = 312.5;
    script.ContourCount = 0;
    // Each pair has its own limits, so mixing up two planes changes the result. The script's
    // fields are plain arrays, which cannot be assigned, hence the copy.
    const std::array<int32_t, 6> ranges{-10, 10, -20, 20, -30, 30};
    std::copy(ranges.begin(), ranges.end(), script.SliceRanges);
    const std::array<int32_t, 4> ends{1, 2, 3, 4};
    std::copy(ends.begin(), ends.end(), script.EndPoints);
    // Buffer bytes start at 5, 12, 19 and wrap at 256: byte 36 is 36 * 7 + 5 = 257, stored as 1.
    script.Seed = 5;
    return script;
}

// A file that cannot be opened gives an empty list, just like an empty file. A final newline adds
// no extra empty line, and a last line without one is still returned.
std::vector<std::string> ReadLines(const std::string& path)
{
    std::vector<std::string> lines;
    // Binary mode keeps the bytes as written, so a carriage return before the newline would stay
    // at the end of the line and show up in a comparison.
    std::ifstream file(path, std::ios::binary);
    std::string line;
    while (std::getline(file, line)) {
        lines.push_back(line);
    }
    return lines;
}

// Only makes up the name and creates no file. The process number keeps test programs running side
// by side apart, and the counter separates calls within one process.
std::string TemporaryPath(const std::string& stem)
{
    // Shared by all stems and atomic, so two threads asking at once still get different numbers.
    static std::atomic<int> counter{0};
    return ::testing::TempDir() + "brisca_" + std::to_string(getpid()) + "_" + stem + "_" +
           std::to_string(counter++) + ".txt";
}

// Keeps the six words that can be compared exactly and drops the pointers, text and number. The
// values are matched by position, and the parameters share one type, so a swapped pair would still
// compile.
Words WordsOf(const FakeSweepcastCall& call)
{
    return Words{call.Msg, call.Cmd, call.Param0, call.Param1, call.Param2, call.Param3};
}

// The same reduction for a request held by the binding, so that it can be compared with a recorded
// call or a table entry.
Words WordsOf(const Msg2DRequest& request)
{
    return Words{request.Msg,    request.Cmd,    request.Param0,
                 request.Param1, request.Param2, request.Param3};
}

// Reaches the request through two ordinary senders: the first fills the four parameters and leaves
// Cmd alone, the second sets Cmd and leaves the parameters alone. Both also go out to the library
// as calls.
void PrimeRequest(TVSMDllWrapper& binding)
{
    // The two points land in Param0 to Param3 in order, giving 11, 12, 13, 14. The result does not
    // matter here and is dropped on purpose.
    static_cast<void>(
        binding.SendSetObliqueLineControlXY(PixelPoint{kPrimedParams[0], kPrimedParams[1]},
                                            PixelPoint{kPrimedParams[2], kPrimedParams[3]}));
    binding.SendExecuteDirect(kPrimedCmd);
}

namespace {

// The words of a call that sets only Msg and the given words; the others keep
// their primed values.
Words Primed(uint32_t msg)
{
    // Primed(ICM_INIT_MSV) gives Cmd 77 and parameters 11, 12, 13, 14. A sender that cleared
    // unused words to zero would fail against it.
    return Words{
        msg, kPrimedCmd, kPrimedParams[0], kPrimedParams[1], kPrimedParams[2], kPrimedParams[3]};
}

// Takes the words by value, so a shared starting set such as post in the table stays unchanged
// from row to row.
Words WithCmd(Words words, int32_t cmd)
{
    words.cmd = cmd;
    return words;
}

// Fills the parameters from Param0 on and leaves the rest primed: {3} gives 3, 12, 13, 14. The
// list may hold at most four values, as there are only four slots and the loop does not check.
Words WithParams(Words words, std::initializer_list<int32_t> params)
{
    // The pointers refer to this function's own copy of the words, so the writes reach the
    // returned value and not the caller's.
    int32_t* slots[4] = {&words.param0, &words.param1, &words.param2, &words.param3};
    size_t index = 0;
    for (const int32_t value : params) {
        *slots[index++] = value;
    }
    return words;
}

}  // namespace

// Each row names a sender, runs it with fixed arguments, and lists the calls in order and the log
// lines it must leave. Log texts are matched as spelt, and may name something other than the
// message sent: GetColorImage sends ICM_GET_IMAGE but logs ICM_GET_COLOR_IMAGE. Arguments are
// often mapped to a constant, as when SliceRotation turns axis 2 into ICC_AXIS_Z. Flags left out
// of a row are false.
std::vector<SenderCase> AllSenderCases()
{
    using B = TVSMDllWrapper;
    // The post-processing rows share this message and differ in Cmd and parameters. A switch
    // travels as 0 or 1 in Param0: sharpen with false and 250 gives 0, 250, and then the primed 13
    // and 14.
    const Words post = Primed(ICM_SET_POST_PROCESSING);
    return {
        {"InitVirtualScan",
         [](B& b) { b.SendInitVirtualScan(); },
         {Primed(ICM_INIT_VIRTUALSCAN)},
         {"[Msg] ICM_INIT_VIRTUALSCAN"}},
        {"CreateVirtualScan",
         [](B& b) { b.SendCreateVirtualScan(); },
         {Primed(ICM_CREATE_VIRTUALSCAN)},
         {"[Msg] ICM_CREATE_VIRTUALSCAN"}},
        {"ReleaseVirtualScan",
         [](B& b) { b.SendReleaseVirtualScan(); },
         {Primed(ICM_RELEASE_VIRTUALSCAN)},
         {"[Msg] ICM_RELEASE_VIRTUALSCAN"}},
        {"ExitVirtualScan",
         [](B& b) { b.SendExitVirtualScan(); },
         {Primed(ICM_EXIT_VIRTUALSCAN)},
         {"[Msg] ICM_EXIT_VIRTUALSCAN"}},
        {"ResetStatus",
         [](B& b) { b.ResetStatus(); },
         {Primed(ICM_EXIT_VIRTUALSCAN), Primed(ICM_INIT_VIRTUALSCAN)},
         {"[Procedure] ReSet Status", "[Msg] ICM_EXIT_VIRTUALSCAN", "[Msg] ICM_INIT_VIRTUALSCAN"}},
        {"FileLoad",
         [](B& b) { b.SendFileLoad("/scans/fetus 1.vol"); },
         {Primed(ICM_FILE_LOAD)},
         {"[Msg] ICM_FILE_LOAD", "------[Ptr]  = /scans/fetus 1.vol"}},
        {"SetVScanMode",
         [](B& b) { b.SendSetVScanMode(3); },
         {WithParams(Primed(ICM_SET_VSCAN_MODE), {3})},
         {"[Msg] ICM_SET_VSCAN_MODE", "----[Param0] = 3"}},
        {"GetScanInfo",
         [](B& b) {
             // This row ends with false, true: it needs no image buffers, and the reply's Ptr
             // stays on the binding's own buffer instead of pointing at this local block.
             std::array<uint8_t, B::kScanInfoBytes> block{};
             b.SendGetScanInfo(block);
         },
         {WithCmd(Primed(ICM_GET_INFO), ICC_SCAN_INFO)},
         {"[Msg] ICM_GET_INFO", "--[Cmd] ICC_SCAN_INFO"},
         false,
         true},
        {"GetUserInfo",
         [](B& b) {
             // Unlike the scan info row, this one and the next expect no [Cmd] line, although Cmd
             // is set.
             std::array<uint8_t, B::kUserInfoBytes> block{};
             b.SendGetUserInfo(block);
         },
         {WithCmd(Primed(ICM_GET_INFO), ICC_USER_INFO)},
         {"[Msg] ICM_GET_INFO"}},
        {"GetUser2Info",
         [](B& b) {
             std::array<uint8_t, B::kUserInfoBytes> block{};
             b.SendGetUser2Info(block);
         },
         {WithCmd(Primed(ICM_GET_INFO), ICC_USER2_INFO)},
         {"[Msg] ICM_GET_INFO"}},
        {"SetUser2Info",
         [](B& b) {
             // The block is not carried in the request words, so all of them except Msg keep their
             // primed values.
             const std::array<uint8_t, B::kUserInfoBytes> block{};
             b.SendSetUser2Info(block);
         },
         {Primed(ICM_SET_USER2_INFO)},
         {"[Msg] ICM_SET_USER2_INFO"}},
        {"InitMSV", [](B& b) { b.SendInitMSV(); }, {Primed(ICM_INIT_MSV)}, {"[Msg] ICM_INIT_MSV"}},
        {"ExitMSV", [](B& b) { b.SendExitMSV(); }, {Primed(ICM_EXIT_MSV)}, {"[Msg] ICM_EXIT_MSV"}},
        {"SetDisplaySize",
         [](B& b) { b.SendSetDisplaySize(320, 240); },
         {WithParams(Primed(ICM_SET_DISPLAY_SIZE), {320, 240})},
         {"[Msg] ICM_SET_DISPLAY_SIZE", "----[Param0] SizeWwidth = 320",
          "----[Param1] SizeHeight = 240"}},
        {"GetRefSizeMM",
         [](B& b) {
             // Starts at zero, so the logged number has to come from the script's reference size.
             double millimetres = 0.0;
             b.SendGetRefSizeMM(millimetres);
         },
         {Primed(ICM_GET_REF_SIZE_MM)},
         // 87.25 is a tie at one decimal: it rounds to the even digit.
         {"[Msg] ICM_GET_REF_SIZE_MM", "------[Ptr] dRefMM = 87.2"}},
        {"SetRefSizeMM",
         [](B& b) { b.SendSetRefSizeMM(7.5); },
         {Primed(ICM_SET_REF_SIZE_MM)},
         {"[Msg] ICM_SET_REF_SIZE_MM", "------[irs.Ptr] dRefMM =  7.5"}},
        {"GetPlaneSize",
         [](B& b) {
             int32_t size = 0;
             b.SendGetPlaneSize(1, size);
         },
         {WithCmd(Primed(ICM_GET_PLANE_SIZE), 1)},
         {"[Msg] ICM_GET_PLANE_SIZE", "--------[Ptr] PlaneSize = 301"}},
        {"SetLayoutSize",
         [](B& b) { b.SendSetLayoutSize(6); },
         {WithParams(Primed(ICM_SET_LAYOUT_SIZE), {6})},
         {"[Msg] ICM_SET_LAYOUT_SIZE", "----[Param0] NubmerOfLayout = 6"}},
        {"SetSelectPlane",
         [](B& b) { b.SendSetSelectPlane(2); },
         {WithParams(Primed(ICM_SET_SELECT_PLANE), {2})},
         {"[Msg] ICM_SET_SELECT_PLANE", "----[Param0] DLLRefPlaneIndex = 2"}},
        {"SetMagnification",
         [](B& b) { b.SendSetMagnification(150); },
         {WithParams(Primed(ICM_SET_MAGNIFICATION), {150})},
         {"[Msg] ICM_SET_MAGNIFICATION", "----[Param0] = 150"}},
        {"SliceOrientation",
         [](B& b) { b.SendSliceOrientation(4); },
         {WithParams(Primed(ICM_SLICE_ORIENTATION), {4})},
         {"[Msg] ICM_SLICE_ORIENTATION"}},
        {"SliceRotation",
         [](B& b) { b.SendSliceRotation(2, -30); },
         {WithParams(WithCmd(Primed(ICM_SLICE_ROTATION), ICC_AXIS_Z), {-30})},
         {"[Msg] ICM_SLICE_ROTATION"}},
        {"SliceTranslation",
         [](B& b) { b.SendSliceTranslation(true, -7); },
         {WithParams(WithCmd(Primed(ICM_SLICE_TRANSLATION), ICC_AXIS_Y), {-7})},
         {"[Msg] ICM_SLICE_TRANSLATION"}},
        {"SliceControl",
         [](B& b) { b.SendSliceControl(-5); },
         {WithParams(Primed(ICM_SLICE_CONTROL), {-5})},
         {"[Msg] ICM_SLICE_CONTROL"}},
        {"Execute",
         [](B& b) { static_cast<void>(b.SendExecute(1)); },
         {WithCmd(Primed(ICM_EXECUTE), ICC_PLANE_B)},
         {"[Msg] ICM_EXECUTE", "--[Cmd] = 1"}},
        {"ExecuteDirect",
         [](B& b) { b.SendExecuteDirect(2); },
         {WithCmd(Primed(ICM_EXECUTE), ICC_PLANE_C)},
         {"[Msg] ICM_EXECUTE", "--[Cmd] = 2"}},
        {"GetImage",
         [](B& b) { b.SendGetImage(2, 5); },
         {WithCmd(Primed(ICM_GET_IMAGE), ICC_IMAGE_C)},
         {"[Msg] ICM_GET_IMAGE", "--[Cmd] = 2"},
         true},
        {"GetColorImage",
         [](B& b) { b.SendGetColorImage(0, 5); },
         {WithCmd(Primed(ICM_GET_IMAGE), ICC_COLOR_IMAGE_A)},
         {"[Msg] ICM_GET_COLOR_IMAGE"},
         true},
        {"GetMMPerPixel",
         [](B& b) { static_cast<void>(b.SendGetMMPerPixel()); },
         {Primed(ICM_GET_MM_PER_PIXEL)},
         {"[Msg] ICM_GET_MM_PER_PIXEL", "------[Ptr] mm_per_pixel = 312.5000000"}},
        {"PostNone",
         [](B& b) { b.SendPostNone(); },
         {WithCmd(post, MI_POST_NONE)},
         {"[Msg] ICM_SET_POST_PROCESSING", "--[Cmd] MI_POST_NONE"}},
        {"PostInvert",
         [](B& b) { b.SendPostInvert(true); },
         {WithParams(WithCmd(post, MI_POST_INVERT), {1})},
         {"[Msg] ICM_SET_POST_PROCESSING"}},
        {"PostSharpen",
         [](B& b) { b.SendPostSharpen(false, 250); },
         {WithParams(WithCmd(post, MI_POST_SHARPEN), {0, 250})},
         {"[Msg] ICM_SET_POST_PROCESSING"}},
        {"PostThreshold",
         [](B& b) { b.SendPostThreshold(true, 20, 200); },
         {WithParams(WithCmd(post, MI_POST_THRESHOLD), {1, 20, 200})},
         {"[Msg] ICM_SET_POST_PROCESSING"}},
        {"PostGradientMask",
         [](B& b) { b.SendPostGradientMask(3, 200); },
         {WithParams(WithCmd(post, MI_POST_GRADIENT_MASK), {3, 200})},
         {"[Msg] ICM_SET_POST_PROCESSING"}},
        {"PostAutoContrast",
         [](B& b) { b.SendPostAutoContrast(true); },
         {WithParams(WithCmd(post, MI_POST_AUTOCONTRAST), {1})},
         {"[Msg] ICM_SET_POST_PROCESSING"}},
        {"PostFlipImageLR",
         [](B& b) { b.SendPostFlipImageLR(true); },
         {WithParams(WithCmd(post, MI_POST_FLIPIMAGE_LR), {1})},
         {"[Msg] ICM_SET_POST_PROCESSING"}},
        {"PostFlipImageTB",
         [](B& b) { b.SendPostFlipImageTB(false); },
         {WithParams(WithCmd(post, MI_POST_FLIPIMAGE_TB), {0})},
         {"[Msg] ICM_SET_POST_PROCESSING"}},
        {"PostSpeckrest",
         [](B& b) { b.SendPostSpeckrest(true, 12); },
         {WithParams(WithCmd(post, MI_POST_SPECKREST), {1, 12})},
         {"[Msg] ICM_SET_POST_PROCESSING", "--[Cmd] MI_POST_SPECKREST"}},
        {"VCTInitCross",
         [](B& b) { b.SendVCTInit(true); },
         {WithParams(WithCmd(Primed(ICM_VCT_INIT), ICC_VCT_CROSS), {576, 576})},
         {"[Msg] ICM_VCT_INIT", "--[Cmd] ICC_VCT_CROSS", "----[Param0] Param0 = 576",
          "----[Param1] Param1 = 576"}},
        {"VCTInitCube",
         [](B& b) { b.SendVCTInit(false); },
         {WithParams(WithCmd(Primed(ICM_VCT_INIT), ICC_VCT_CUBE), {576, 576})},
         {"[Msg] ICM_VCT_INIT", "--[Cmd] ICC_VCT_CUBE", "----[Param0] Param0 = 576",
          "----[Param1] Param1 = 576"}},
        {"ExitVCT", [](B& b) { b.SendExitVCT(); }, {Primed(ICM_VCT_EXIT)}, {"[Msg] ICM_EXIT_VCT"}},
        {"VCTRotation",
         [](B& b) { static_cast<void>(b.SendVCTRotation(1, 30)); },
         {WithParams(WithCmd(Primed(ICM_VCT_ROTATION), ICC_VCT_AXIS_Y), {30})},
         {"[Msg] ICM_VCT_ROTATION"}},
        {"VCTMagnification",
         [](B& b) { static_cast<void>(b.SendVCTMagnification(200)); },
         {WithParams(Primed(ICM_VCT_MAGNIFICATION), {200})},
         {"[Msg] ICM_VCT_MAGNIFICATION"}},
        {"VCTMoveCross",
         [](B& b) { static_cast<void>(b.SendVCTMove(9, true, 2, 0)); },
         {WithParams(WithCmd(Primed(ICM_VCT_MOVE_CROSS), ICC_VCT_PLANE_3), {1, 9})},
         {"[Msg] ICM_VCT_MOVE_CROSS"}},
        {"VCTMoveCube",
         [](B& b) { static_cast<void>(b.SendVCTMove(-4, false, 0, 3)); },
         {WithParams(WithCmd(Primed(ICM_VCT_MOVE_CUBE), ICC_VCT_FACE_3), {1, -4})},
         {"[Msg] ICM_VCT_MOVE_CUBE"}},
        {"VCTBoundaryOn",
         [](B& b) { b.SendVCTBoundaryState(true); },
         {WithCmd(Primed(ICM_VCT_BOUNDARY_STATE), ICC_VCT_BOUNDARY_ON)},
         {"[Msg] ICM_VCT_BOUNDARY_STATE", "--[Cmd] ICC_VCT_BOUNDARY_ON"}},
        {"VCTBoundaryOff",
         [](B& b) { b.SendVCTBoundaryState(false); },
         {WithCmd(Primed(ICM_VCT_BOUNDARY_STATE), ICC_VCT_BOUNDARY_OFF)},
         {"[Msg] ICM_VCT_BOUNDARY_STATE", "--[Cmd] ICC_VCT_BOUNDARY_OFF"}},
        {"VCTExecute",
         [](B& b) { static_cast<void>(b.SendVCTExecute()); },
         {Primed(ICM_VCT_EXECUTE)},
         {"[Msg] ICM_VCT_EXECUTE"}},
        {"GetVCTImage",
         [](B& b) { static_cast<void>(b.SendGetVCTImage()); },
         {Primed(ICM_GET_VCT_IMAGE)},
         {"[Msg] ICM_GET_VCT_IMAGE"},
         true},
        {"GetSliceRange",
         [](B& b) {
             // One sender makes three calls, one for each plane, each changing only Cmd, yet the
             // message is logged once. The six numbers are two for each plane.
             std::array<int32_t, 6> ranges{};
             b.SendGetSliceRange(ranges);
         },
         {WithCmd(Primed(ICM_GET_SLICE_RANGE), ICC_VCT_PLANE_1),
          WithCmd(Primed(ICM_GET_SLICE_RANGE), ICC_VCT_PLANE_2),
          WithCmd(Primed(ICM_GET_SLICE_RANGE), ICC_VCT_PLANE_3)},
         {"[Msg] ICM_GET_SLICE_RANGE"}},
        {"SetVCTPlaneDir",
         [](B& b) { static_cast<void>(b.SendSetVCTPlaneDir(2)); },
         {WithCmd(Primed(ICM_SET_VCT_PLANE_DIR), ICC_VCT_FACE_4)},
         {"[Msg] ICM_SET_VCT_PLANE_DIR"}},
        {"SetVCTColorPalette",
         [](B& b) {
             // Static, so the palette outlives the lambda and its address stays good after the
             // sender returns. The length passed must match the array, and it goes out in Param0.
             static const std::array<uint8_t, 768> palette{};
             b.SendSetVCTColorPalette(768, palette.data());
         },
         {WithParams(Primed(ICM_SET_VCT_COLOR_PALETTE), {768})},
         {"[Msg] ICM_SET_VCT_COLOR_PALETTE"}},
        {"ObliqueInit",
         [](B& b) { b.SendObliqueInit(); },
         {Primed(ICM_OBLIQUE_INIT)},
         {"[Msg] ICM_OBLIQUE_INIT"}},
        {"ObliqueExit",
         [](B& b) { b.SendObliqueExit(); },
         {Primed(ICM_OBLIQUE_EXIT)},
         {"[Msg] ICM_OBLIQUE_EXIT"}},
        {"ObliqueMouseDown",
         [](B& b) {
             // The style argument counts from 0 and the constants from 1, so 1 becomes
             // ICC_OBLIQUE_STYLE_2. The point fills Param0 and Param1 only.
             static_cast<void>(b.SendObliqueMouseDown(1, PixelPoint{5, 6}));
         },
         {WithParams(WithCmd(Primed(ICM_OBLIQUE_MOUSE_DOWN), ICC_OBLIQUE_STYLE_2), {5, 6})},
         {"[Msg] ICM_OBLIQUE_MOUSE_DOWN"}},
        {"ObliqueMouseMove",
         [](B& b) {
             // No style is sent with a move, so Cmd stays at 77.
             static_cast<void>(b.SendObliqueMouseMove(PixelPoint{7, 8}));
         },
         {WithParams(Primed(ICM_OBLIQUE_MOUSE_MOVE), {7, 8})},
         {"[Msg] ICM_OBLIQUE_MOUSE_MOVE"}},
        {"ObliqueMouseUp",
         [](B& b) {
             static_cast<void>(b.SendObliqueMouseUp(PixelPoint{9, 10}));
         },
         {WithParams(Primed(ICM_OBLIQUE_MOUSE_UP), {9, 10})},
         {"[Msg] ICM_OBLIQUE_MOUSE_UP"}},
        {"SetObliqueLineControlXY",
         [](B& b) {
             // Replaces all four primed parameters, two for each point, while Cmd stays primed.
             static_cast<void>(b.SendSetObliqueLineControlXY(PixelPoint{1, 2}, PixelPoint{3, 4}));
         },
         {WithParams(Primed(ICM_SET_OBLIQUE_LINE_CONTROL_XY), {1, 2, 3, 4})},
         {"[Msg] ICM_SET_OBLIQUE_LINE_CONTROL_XY"}},
        {"ObliqueExecute",
         [](B& b) { static_cast<void>(b.SendObliqueExecute(2)); },
         {WithCmd(Primed(ICM_OBLIQUE_EXECUTE), ICC_OBLIQUE_EXECUTE_3)},
         {"[Msg] ICM_OBLIQUE_EXECUTE"}},
        {"GetObliqueImage",
         [](B& b) { static_cast<void>(b.SendGetObliqueImage()); },
         {WithCmd(Primed(ICM_GET_OBLIQUE_IMAGE), ICC_OBLIQUE_IMAGE_1)},
         {"[Msg] ICM_GET_OBLIQUE_IMAGE"},
         true},
        {"GetObliqueImage2",
         [](B& b) { static_cast<void>(b.SendGetObliqueImage2()); },
         {WithCmd(Primed(ICM_GET_OBLIQUE_IMAGE), ICC_OBLIQUE_IMAGE_2)},
         {"[Msg] ICM_GET_OBLIQUE_IMAGE"},
         true},
        {"SetObliqueOffset",
         [](B& b) { b.SendSetObliqueOffset(0, 3); },
         {WithParams(WithCmd(Primed(ICM_SET_OBLIQUE_OFFSET), ICC_OBLIQUE_OFFSET_2), {3})},
         {"[Msg] ICM_SET_OBLIQUE_OFFSET"}},
        {"ObliqueLineRotation",
         [](B& b) { b.SendObliqueLineRotation(45); },
         {WithParams(Primed(ICM_OBLIQUE_LINE_ROTATION), {45})},
         {"[Msg] ICM_OBLIQUE_LINE_ROTATION", "----[Param0] = 45"}},
        {"GetObliqueContour4Load",
         [](B& b) {
             // Two calls are expected: the first asks for the number of points, the second for the
             // data. Param0 of the second is the array's full capacity, not the number just
             // reported, and it is sent even though the default script stores no points.
             int32_t lastIndex = 0;
             std::array<PixelPoint, B::kContourPoints> points{};
             b.SendGetObliqueContour4Load(lastIndex, points);
         },
         {WithCmd(Primed(ICM_GET_OBLIQUE_CONTOUR_4LOAD), ICC_GET_OBLIQUE_CONTOUR_NUMBER),
          WithParams(WithCmd(Primed(ICM_GET_OBLIQUE_CONTOUR_4LOAD), ICC_GET_OBLIQUE_CONTOUR_DATA),
                     {static_cast<int32_t>(TVSMDllWrapper::kContourPoints)})},
         {"[Msg] ICM_GET_OBLIQUE_CONTOUR_4LOAD;", "--[Cmd] ICC_GET_OBLIQUE_CONTOUR_NUMBER",
          "--[Cmd] ICC_GET_OBLIQUE_CONTOUR_DATA"}},
        {"OHRenderInit",
         [](B& b) { b.SendOHRenderInit(576, 400); },
         {WithParams(Primed(ICM_OH_RENDER_INIT), {576, 400})},
         {"[Msg] ICM_OH_RENDER_INIT"}},
        {"OHExecute",
         [](B& b) { b.SendOHExecute(); },
         {Primed(ICM_OH_EXECUTE)},
         {"[Msg] ICM_OH_EXECUTE"}},
        {"GetOHImage",
         [](B& b) { b.SendGetOHImage(); },
         {Primed(ICM_GET_OH_IMAGE)},
         {"[Msg] ICM_GET_OH_IMAGE"},
         true},
        {"OHExit", [](B& b) { b.SendOHExit(); }, {Primed(ICM_OH_EXIT)}, {"[Msg] ICM_OH_EXIT;"}},
    };
}

}  // namespace quadrel::testing
