// The post-processing state: what each setter sends and the order of its
// calls, the clamps, the gradient side, Reset, the speckle slice, and the
// command slots.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "viewer/binding/PostProcessSender.h"
#include "viewer/view/TPostProcess.h"
#include "viewer/view/TVSMCommandListManager.h"

namespace quadrel {
namespace {

// Writes every send and every callback into one ordered list.
class RecordingSender final : public PostProcessSender {
public:
    // Holds the list by reference; it must outlive the sender.
    explicit RecordingSender(std::vector<std::string>& events) : events_(events) {}

    void SendPostNone() override { events_.push_back("none"); }
    // A bool becomes 1 or 0 in the list, so switching on reads "invert 1".
    void SendPostInvert(bool on) override { Add("invert", {on}); }
    void SendPostSharpen(bool on, int32_t level) override { Add("sharpen", {on, level}); }
    void SendPostThreshold(bool on, int32_t low, int32_t high) override
    {
        Add("threshold", {on, low, high});
    }
    void SendPostGradientMask(int32_t side, int32_t value) override
    {
        Add("gradient", {side, value});
    }
    void SendPostAutoContrast(bool on) override { Add("autocontrast", {on}); }
    void SendPostFlipImageLR(bool on) override { Add("fliplr", {on}); }
    void SendPostFlipImageTB(bool on) override { Add("fliptb", {on}); }
    void SendPostSpeckrest(bool on, int32_t value) override { Add("speckrest", {on, value}); }

private:
    // Joins the name and the values with spaces, in the order of the arguments: a threshold that
    // is on from 0 to 255 is "threshold 1 0 255".
    void Add(const std::string& name, std::initializer_list<int32_t> values)
    {
        std::string text = name;
        for (const int32_t value : values) {
            text += ' ';
            text += std::to_string(value);
        }
        events_.push_back(text);
    }

    std::vector<std::string>& events_;
};

// Gives each test a fresh state object wired to one list. Sends and callbacks go into the same
// list, so a test can check their order against each other and not just that they happened.
class PostProcessTest : public ::testing::Test {
protected:
    // TPostProcess gets its sender on construction; the callbacks are assigned afterwards, so the
    // list would show just sends from before that point.
    PostProcessTest() : sender_(events_), post_(sender_)
    {
        const auto hook = [this](const char* name) {
            // Keeps the bare pointer to the name, which works because the names passed are string
            // literals and live as long as the program.
            return [this, name](TPostProcess&) {
                std::string event = "on ";
                event.append(name);
                events_.push_back(event);
            };
        };
        post_.OnInvertChange = hook("invert");
        post_.OnSharpenChange = hook("sharpen");
        post_.OnSharpenLevelChange = hook("sharpen level");
        post_.OnAutoContrastChange = hook("autocontrast");
        post_.OnSpeckleChange = hook("speckle");
        post_.OnFlipLRChange = hook("fliplr");
        post_.OnFlipTBChange = hook("fliptb");
        post_.OnThresholdChange = hook("threshold");
        post_.OnThresholdLowChange = hook("threshold low");
        post_.OnThresholdHighChange = hook("threshold high");
        post_.OnGradientChange = hook("gradient");
        post_.OnRequestRender = hook("render");
    }

    // An action and the complete list it must produce. An empty list means neither a send nor a
    // callback.
    struct Step {
        const char* name;
        std::function<void(TPostProcess&)> action;
        std::vector<std::string> events;
    };

    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            // Clears the list but not the state, so later steps see the settings of earlier ones
            // and their order matters. It also drops what a test did before calling Run.
            events_.clear();
            step.action(post_);
            EXPECT_EQ(events_, step.events);
        }
    }

    // The order of these three members matters: the sender refers to the list and the state object
    // is built on the sender, so each must be declared after what it uses.
    std::vector<std::string> events_;
    RecordingSender sender_;
    TPostProcess post_;
};

// The library has the new value before a listener hears of it, and the render request comes last,
// so the picture is made with the new setting. Values that share a command go out together:
// changing the level sends "sharpen 1 250" with the switch, and the high threshold goes out with
// the low one of 40 set a step before. Switching a flip off takes the same path as switching it
// on.
TEST_F(PostProcessTest, EachSetterSendsThenCallsItsOwnCallbackThenRender)
{
    Run({
        {"invert",
         [](TPostProcess& p) { p.SetInvert(true); },
         {"invert 1", "on invert", "on render"}},
        {"sharpen",
         [](TPostProcess& p) { p.SetSharpen(true); },
         {"sharpen 1 100", "on sharpen", "on render"}},
        {"sharpen level",
         [](TPostProcess& p) { p.SetSharpenLevel(250); },
         {"sharpen 1 250", "on sharpen level", "on render"}},
        {"auto contrast",
         [](TPostProcess& p) { p.SetAutoContrast(true); },
         {"autocontrast 1", "on autocontrast", "on render"}},
        {"speckle",
         [](TPostProcess& p) { p.SetSpeckle(true); },
         {"speckrest 1 0", "on speckle", "on render"}},
        {"flip left/right",
         [](TPostProcess& p) { p.SetFlipLR(true); },
         {"fliplr 1", "on fliplr", "on render"}},
        {"flip top/bottom",
         [](TPostProcess& p) { p.SetFlipTB(false); },
         {"fliptb 0", "on fliptb", "on render"}},
        {"threshold",
         [](TPostProcess& p) { p.SetThreshold(true); },
         {"threshold 1 0 255", "on threshold", "on render"}},
        {"threshold low",
         [](TPostProcess& p) { p.SetThresholdLow(40); },
         {"threshold 1 40 255", "on threshold low", "on render"}},
        {"threshold high",
         [](TPostProcess& p) { p.SetThresholdHigh(200); },
         {"threshold 1 40 200", "on threshold high", "on render"}},
        {"gradient",
         [](TPostProcess& p) { p.SetGradientSide(3); },
         {"gradient 3 200", "on gradient", "on render"}},
    });
}

TEST_F(PostProcessTest, UnassignedCallbacksAreSkipped)
{
    // The send must still go out when nobody listens; dropping a callback changes nothing but the
    // call itself.
    post_.OnInvertChange = nullptr;
    post_.OnRequestRender = nullptr;
    Run({{"invert", [](TPostProcess& p) { p.SetInvert(true); }, {"invert 1"}}});
}

// The level is held to 100..400. The low threshold stays at least 0 and below the high one, so 300
// against 255 gives 254. A high threshold at or below the low one becomes low + 1: with a low of
// 90, both 90 and -4 give 91.
TEST_F(PostProcessTest, LevelsAndThresholdsAreClamped)
{
    struct Case {
        const char* name;
        std::function<void(TPostProcess&)> action;
        int32_t level;
        int32_t low;
        int32_t high;
    };
    const Case cases[] = {
        {"level below 100", [](TPostProcess& p) { p.SetSharpenLevel(50); }, 100, 0, 255},
        {"level above 400", [](TPostProcess& p) { p.SetSharpenLevel(401); }, 400, 0, 255},
        {"low above high", [](TPostProcess& p) { p.SetThresholdLow(300); }, 100, 254, 255},
        {"low below 0", [](TPostProcess& p) { p.SetThresholdLow(-5); }, 100, 0, 255},
        {"high above 254", [](TPostProcess& p) { p.SetThresholdHigh(255); }, 100, 0, 255},
        {"high of 254", [](TPostProcess& p) { p.SetThresholdHigh(254); }, 100, 0, 254},
        {"high not above low",
         [](TPostProcess& p) {
             // The low bound comes first, because the high one is clamped against it.
             p.SetThresholdLow(90);
             p.SetThresholdHigh(90);
         },
         100, 90, 91},
        {"high below low",
         [](TPostProcess& p) {
             p.SetThresholdLow(90);
             p.SetThresholdHigh(-4);
         },
         100, 90, 91},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the defaults 100, 0 and 255 back, so that no case inherits the bounds of the one
        // before.
        post_.Reset();
        // Must follow Reset, which switches the threshold off; while it is off the bound setters
        // do nothing and the threshold cases would test nothing.
        post_.SetThreshold(true);
        c.action(post_);
        EXPECT_EQ(post_.SharpenLevel(), c.level);
        EXPECT_EQ(post_.ThresholdLow(), c.low);
        EXPECT_EQ(post_.ThresholdHigh(), c.high);
    }
}

// While the threshold is off, a new bound is dropped and not kept for later. A caller that
// restores saved bounds must therefore switch the threshold on first.
TEST_F(PostProcessTest, ThresholdBoundsChangeOnlyWhileTheThresholdIsOn)
{
    Run({
        {"low while off", [](TPostProcess& p) { p.SetThresholdLow(40); }, {}},
        {"high while off", [](TPostProcess& p) { p.SetThresholdHigh(100); }, {}},
    });
    EXPECT_EQ(post_.ThresholdLow(), 0);
    EXPECT_EQ(post_.ThresholdHigh(), 255);
}

// Choosing the active side again works as a switch: side 2 twice sends "gradient 2 200" and then
// "gradient 0 0". Side 0 stands for no mask and its value is 0. Sides outside 0..4 are ignored
// without a send, so side 4 is still set at the end.
TEST_F(PostProcessTest, TheSameGradientSideTurnsTheMaskOff)
{
    Run({
        {"side 2",
         [](TPostProcess& p) { p.SetGradientSide(2); },
         {"gradient 2 200", "on gradient", "on render"}},
        {"side 2 again",
         [](TPostProcess& p) { p.SetGradientSide(2); },
         {"gradient 0 0", "on gradient", "on render"}},
        {"side 4",
         [](TPostProcess& p) { p.SetGradientSide(4); },
         {"gradient 4 200", "on gradient", "on render"}},
        {"side 5", [](TPostProcess& p) { p.SetGradientSide(5); }, {}},
        {"side -1", [](TPostProcess& p) { p.SetGradientSide(-1); }, {}},
    });
    EXPECT_EQ(post_.GradientSide(), 4);
}

TEST_F(PostProcessTest, ResetSendsNoneAndRestoresTheDefaults)
{
    // Moves the settings away from their defaults, so that Reset has something to restore. The
    // threshold is switched on before its bounds, which would otherwise be ignored.
    post_.SetInvert(true);
    post_.SetSharpen(true);
    post_.SetSharpenLevel(300);
    post_.SetThreshold(true);
    post_.SetThresholdLow(10);
    post_.SetThresholdHigh(20);
    post_.SetGradientSide(1);
    post_.SetAutoContrast(true);
    post_.SetSpeckle(true);
    post_.SetFlipLR(true);
    post_.SetFlipTB(true);
    // The slice is not among the things Reset restores: its speckle command still carries 12.
    // Reset makes no callbacks and no render request, so its caller has to refresh controls and
    // picture itself.
    post_.SetSpeckleSlice(12);
    // MI_POST_NONE keeps the library's speckle filter: Reset turns it off itself.
    Run({{"reset", [](TPostProcess& p) { p.Reset(); }, {"none", "speckrest 0 12"}}});
    EXPECT_FALSE(post_.Invert());
    EXPECT_FALSE(post_.Sharpen());
    EXPECT_FALSE(post_.AutoContrast());
    EXPECT_FALSE(post_.Speckle());
    EXPECT_FALSE(post_.FlipLR());
    EXPECT_FALSE(post_.FlipTB());
    EXPECT_FALSE(post_.Threshold());
    EXPECT_EQ(post_.SharpenLevel(), 100);
    EXPECT_EQ(post_.ThresholdLow(), 0);
    EXPECT_EQ(post_.ThresholdHigh(), 255);
    EXPECT_EQ(post_.GradientSide(), 0);
    // One value for each side, with the side as index; entry 0 belongs to the mask being off.
    EXPECT_EQ(post_.GradientValues(), (std::array<int32_t, 5>{0, 200, 200, 200, 200}));
}

// A slice set while the filter is off is stored and goes out with the next switch: 7 appears in
// "speckrest 1 7". While the filter is on, a new slice is sent at once but makes no callback and
// asks for no render, so whoever changes it must see to the repaint. Negative slices are passed on
// unclamped, and switching off sends the slice as well.
TEST_F(PostProcessTest, TheSpeckleSliceIsSentAgainOnlyWhileTheFilterIsOn)
{
    Run({
        {"slice while off", [](TPostProcess& p) { p.SetSpeckleSlice(7); }, {}},
        {"filter on",
         [](TPostProcess& p) { p.SetSpeckle(true); },
         {"speckrest 1 7", "on speckle", "on render"}},
        {"slice while on", [](TPostProcess& p) { p.SetSpeckleSlice(-9); }, {"speckrest 1 -9"}},
        {"filter off",
         [](TPostProcess& p) { p.SetSpeckle(false); },
         {"speckrest 0 -9", "on speckle", "on render"}},
    });
}

// Slots 2 to 4 add to what they hold, enabled or not: 5 + 1 = 6 and 6 - 10 = -4. The other slots
// tried here take the new values while the list is enabled, and drop to 0, 0 and unchanged while
// it is disabled.
TEST(CommandListTest, CommandsAccumulateReplaceOrClear)
{
    struct Case {
        const char* name;
        bool enabled;
        int32_t id;
        int32_t a;
        int32_t b;
        int32_t slotA;
        int32_t slotB;
        bool changed;
    };
    // Each case starts from slots holding (5, 6), changed.
    const Case cases[] = {
        {"accumulating 2", false, 2, 1, -10, 6, -4, true},
        {"accumulating 4, enabled", true, 4, 3, 3, 8, 9, true},
        {"accumulation wraps", false, 3, 2147483647, 0, -2147483644, 6, true},
        {"replacing while enabled", true, 7, 1, 2, 1, 2, true},
        {"cleared while disabled", false, 7, 1, 2, 0, 0, false},
        {"slot 0", true, 0, 9, 9, 9, 9, true},
        {"slot 21", false, 21, 9, 9, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVSMCommandListManager list;
        // Enabled for the filling, because the replacing slots would otherwise be cleared to 0
        // instead of holding 5 and 6.
        list.SetEnabled(true);
        // The accumulating slots 2..4 start from 0, so they too hold (5, 6).
        for (int32_t id = 0; id < TVSMCommandListManager::kSlotCount; ++id) {
            list.ApplyCommand(id, 5, 6);
        }
        // Switching the list off leaves the stored slots alone, so an accumulating slot still adds
        // to its 5 and 6.
        list.SetEnabled(c.enabled);
        list.ApplyCommand(c.id, c.a, c.b);
        const TVSMCommandListManager::Slot* slot = list.Find(c.id);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->id, c.id);
        EXPECT_EQ(slot->a, c.slotA);
        EXPECT_EQ(slot->b, c.slotB);
        EXPECT_EQ(slot->changed, c.changed);
    }
}

// Slot ids run from 0 to 21. Of the three commands, the one for slot 8 alone finds a slot; Find
// gives null for the other two ids.
TEST(CommandListTest, IdsOutsideTheSlotsAreIgnoredAndResetZeroes)
{
    TVSMCommandListManager list;
    list.SetEnabled(true);
    list.ApplyCommand(8, 1, 1);
    list.ApplyCommand(22, 1, 1);
    list.ApplyCommand(-1, 1, 1);
    EXPECT_EQ(list.Find(22), nullptr);
    EXPECT_EQ(list.Find(-1), nullptr);
    int changed = 0;
    for (int32_t id = 0; id < TVSMCommandListManager::kSlotCount; ++id) {
        // Counting over the whole list would also catch a command for 22 or -1 that landed in some
        // other slot.
        changed += list.Find(id)->changed ? 1 : 0;
    }
    EXPECT_EQ(changed, 1);
    list.Reset();
    const TVSMCommandListManager::Slot* slot = list.Find(8);
    // Reset clears the values and the changed flag but keeps the id, which belongs to the slot's
    // place in the list.
    EXPECT_EQ(slot->id, 8);
    EXPECT_EQ(slot->a, 0);
    EXPECT_FALSE(slot->changed);
}

}  // namespace
}  // namespace quadrel
