// The track bar as a widget: its position setters and events, the end timer,
// keys, presses and drags, the value label, the disabled state and the focus
// colour.
#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

#include "viewer/controls/TKelvoTrackBar.h"

namespace quadrel {
namespace {

// A track bar 200 x 20 with its three events counted.
struct CountedBar {
    // At 200 x 20 with the initial range of 0 to 100, one unit is 1.86 pixels wide; the positions
    // expected in the pointer and layout tests rest on that.
    CountedBar()
    {
        bar.resize(200, 20);
        bar.OnPosChg = [this](TKelvoTrackBar& sender, int32_t) {
            EXPECT_EQ(&sender, &bar);
            ++changes;
        };
        bar.OnSilentPosChg = [this](TKelvoTrackBar&, int32_t) { ++silentChanges; };
        bar.OnPosChgEnd = [this](TKelvoTrackBar&, int32_t) { ++endChanges; };
    }
    // The handlers hold a pointer to this object, so a copy would go on counting into the
    // original.
    CountedBar(const CountedBar&) = delete;
    CountedBar& operator=(const CountedBar&) = delete;

    TKelvoTrackBar bar;
    int changes = 0;
    int silentChanges = 0;
    int endChanges = 0;
};

// Sends a left-button event with an explicit screen x, as a press, a move
// during a drag or a release arrives.
void SendMouse(QWidget& target, QEvent::Type type, QPoint local, int globalX)
{
    // The screen x is given separately from the local point because the bar works out positions
    // from the screen x. The y has no such role and is simply mapped from the local point.
    const QPoint global(globalX, target.mapToGlobal(local).y());
    // Follows Qt's convention: a release no longer lists its button as held, and a move names no
    // button as its cause but still reports the left one as held.
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(local), QPointF(global),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

class TrackBarWidgetTest : public ::testing::Test {
protected:
    CountedBar counted_;
    // Must stay below counted_, since members are initialised in the order of their declaration
    // and this one refers into the other.
    TKelvoTrackBar& bar_ = counted_.bar;
};

TEST_F(TrackBarWidgetTest, SettersClampAndReportAsSpecified)
{
    struct Case {
        const char* name;
        std::function<void(TKelvoTrackBar&)> action;
        int32_t position;
        int changes;
        int silentChanges;
        bool timerRunning;
    };
    // Every case starts from position 0. Storing -3 therefore clamps to the value already there
    // and reports nothing. The end timer runs only in the cases where OnPosChg fired; silent
    // changes and changes on a disabled bar leave it alone. Moving Min or Max does not touch the
    // position, which can stay out of range until finishSetup() clamps it and reports that as an
    // ordinary change.
    const Case cases[] = {
        {"beyond Max stores Max", [](TKelvoTrackBar& b) { b.SetPosition(150); }, 100, 1, 0, true},
        {"below Min stores Min", [](TKelvoTrackBar& b) { b.SetPosition(-3); }, 0, 0, 0, false},
        {"the stored value fires nothing", [](TKelvoTrackBar& b) { b.SetPosition(0); }, 0, 0, 0,
         false},
        {"silent", [](TKelvoTrackBar& b) { b.SetPositionSilent(40); }, 40, 0, 1, false},
        {"silent beyond Max", [](TKelvoTrackBar& b) { b.SetPositionSilent(101); }, 100, 0, 1,
         false},
        {"disabled: stored, not reported",
         [](TKelvoTrackBar& b) {
             b.SetEnabled(false);
             b.SetPosition(30);
         },
         30, 0, 0, false},
        {"disabled: silent still reported",
         [](TKelvoTrackBar& b) {
             b.SetEnabled(false);
             b.SetPositionSilent(30);
         },
         30, 0, 1, false},
        {"Max below Min becomes Min + 1, position kept",
         [](TKelvoTrackBar& b) {
             b.SetPositionSilent(50);
             b.SetMax(-5);
         },
         50, 0, 1, false},
        {"Min above Max becomes Max - 1, position kept",
         [](TKelvoTrackBar& b) {
             b.SetPositionSilent(50);
             b.SetMin(300);
         },
         50, 0, 1, false},
        {"finishSetup keeps a position in range without an event",
         [](TKelvoTrackBar& b) {
             b.SetPositionSilent(50);
             b.finishSetup();
         },
         50, 0, 1, false},
        {"finishSetup clamps a position left out of range",
         [](TKelvoTrackBar& b) {
             b.SetPositionSilent(50);
             b.SetMax(20);
             b.finishSetup();
         },
         20, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new bar for each case, because the counts and the timer state would otherwise carry
        // over from the previous one.
        CountedBar fresh;
        c.action(fresh.bar);
        EXPECT_EQ(fresh.bar.Position(), c.position);
        EXPECT_EQ(fresh.changes, c.changes);
        EXPECT_EQ(fresh.silentChanges, c.silentChanges);
        EXPECT_EQ(fresh.bar.EndTimer().isActive(), c.timerRunning);
    }
}

// A limit that would cross the other one stops one unit short of it: with Min at 0, -5 becomes 1,
// and with Max at 1, 7 becomes 0. Equal limits are accepted, and the scale of 1 then avoids a
// division by an empty range.
TEST_F(TrackBarWidgetTest, MaxAndMinRespectEachOther)
{
    bar_.SetMax(-5);
    EXPECT_EQ(bar_.Max(), 1);
    bar_.SetMin(7);
    EXPECT_EQ(bar_.Min(), 0);
    bar_.SetMax(0);  // Max = Min: one pixel per unit
    EXPECT_EQ(TrackBarScale(bar_.Metrics()), 1.0);
    EXPECT_EQ(bar_.Thumb().x(), 2);
}

TEST_F(TrackBarWidgetTest, WithoutOnPosChgTheEndTimerNeverStarts)
{
    bar_.OnPosChg = nullptr;
    bar_.SetPosition(10);
    EXPECT_EQ(bar_.Position(), 10);
    EXPECT_FALSE(bar_.EndTimer().isActive());
    // Waits three full delays, so that a timer started by mistake would have had time to fire.
    QTest::qWait(3 * TKelvoTrackBar::kDefaultEndDelayMs);
    EXPECT_EQ(counted_.endChanges, 0);
}

TEST_F(TrackBarWidgetTest, ARunOfChangesEndsWithOneEndEvent)
{
    EXPECT_EQ(bar_.EndTimer().interval(), TKelvoTrackBar::kDefaultEndDelayMs);
    EXPECT_EQ(bar_.PosChgEndTimerDelay(), TKelvoTrackBar::kDefaultEndDelayMs);
    // Ten changes 20 ms apart; a longer delay than the default keeps the test
    // steady on a busy machine, the rule being the same.
    bar_.SetPosChgEndTimerDelay(400);
    // Restarted just before each change, so at the end it measures the time since the last one
    // only.
    QElapsedTimer clock;
    for (int32_t step = 1; step <= 10; ++step) {
        QTest::qWait(20);
        clock.start();
        bar_.SetPosition(step);
    }
    EXPECT_EQ(counted_.changes, 10);
    EXPECT_EQ(bar_.EndTimer().interval(), 400);
    // Polls until the end event arrives but gives up after about 2 seconds, so a timer that never
    // fires fails the test and does not hang it.
    for (int wait = 0; wait < 200 && counted_.endChanges == 0; ++wait) {
        QTest::qWait(10);
    }
    EXPECT_EQ(counted_.endChanges, 1);
    // The full delay must have passed since the last change. If the changes did not restart the
    // timer, it would fire 400 ms after the first one, which is too early here.
    EXPECT_GE(clock.elapsed(), 400);
    EXPECT_FALSE(bar_.EndTimer().isActive());
}

TEST_F(TrackBarWidgetTest, KeysOfTheSlideStepThroughTheRange)
{
    bar_.SetLineSize(7);
    bar_.SetPosition(50);
    struct Case {
        Qt::Key key;
        int32_t position;
    };
    // The cases build on each other: each key starts from the position the previous one left. With
    // a line size of 7, Right goes from 50 to 57, and at either end a further step is clamped. A
    // key without a meaning changes nothing.
    const Case cases[] = {{Qt::Key_Right, 57},  {Qt::Key_Left, 50}, {Qt::Key_End, 100},
                          {Qt::Key_Right, 100}, {Qt::Key_Home, 0},  {Qt::Key_Left, 0},
                          {Qt::Key_A, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QTest::keyClick(&bar_.Slide(), c.key);
        EXPECT_EQ(bar_.Position(), c.position);
    }
}

TEST_F(TrackBarWidgetTest, APressOnTheBarJumpsToThePointer)
{
    const int originX = bar_.mapToGlobal(QPoint(0, 0)).x();
    int downs = 0;
    bar_.OnMouseDown = [&downs](TTridentCustomPanel&, const QMouseEvent&) { ++downs; };
    // The pointer at x 100 stands for x - thumb width / 2 = 95: (95 - 2) / 1.86 = 50.
    SendMouse(bar_, QEvent::MouseButtonPress, QPoint(100, 10), originX + 100);
    EXPECT_EQ(bar_.Position(), 50);
    EXPECT_EQ(downs, 1);
    // The local point and the screen x disagree on purpose, as the slide starts at x 9 and its
    // point 5 would be 14. The screen x decides: 30 - 5 = 25, and (25 - 2) / 1.86 rounds to 12.
    SendMouse(bar_.Slide(), QEvent::MouseButtonPress, QPoint(5, 2), originX + 30);
    EXPECT_EQ(bar_.Position(), TrackBarPositionFromX(bar_.Metrics(), originX + 25, originX));
    // A press on the slide moves the thumb but is not passed on to the bar's own OnMouseDown.
    EXPECT_EQ(downs, 1);
}

TEST_F(TrackBarWidgetTest, DragsPastBothEndsStopAtMinAndMax)
{
    bar_.SetMin(-90);
    bar_.SetMax(90);
    bar_.SetPosition(0);
    TTridentPanel& thumb = bar_.Thumb();
    std::vector<std::string> passedOn;
    bar_.OnMouseDown = [&](TTridentCustomPanel& sender, const QMouseEvent& event) {
        EXPECT_EQ(&sender, &bar_);
        passedOn.push_back("down " + std::to_string(event.position().toPoint().x()));
    };
    bar_.OnMouseUp = [&](TTridentCustomPanel&, const QMouseEvent&) { passedOn.push_back("up"); };

    // Read once before the drag, since the thumb moves along with the position and a later reading
    // would shift every target.
    const int thumbX = thumb.mapToGlobal(QPoint(0, 0)).x();
    SendMouse(thumb, QEvent::MouseButtonPress, QPoint(4, 5), thumbX + 4);
    EXPECT_EQ(thumb.Color(), bar_.ThumbSelInColor());
    // Far beyond the bar on either side, where the computed position has to be clamped by the
    // setter.
    SendMouse(thumb, QEvent::MouseMove, QPoint(4, 5), thumbX - 500);
    EXPECT_EQ(bar_.Position(), -90);
    SendMouse(thumb, QEvent::MouseMove, QPoint(4, 5), thumbX + 1000);
    EXPECT_EQ(bar_.Position(), 90);
    SendMouse(thumb, QEvent::MouseButtonRelease, QPoint(4, 5), thumbX + 1000);
    EXPECT_EQ(thumb.Color(), bar_.ThumbSelOutColor());
    SendMouse(thumb, QEvent::MouseMove, QPoint(4, 5), thumbX - 500);
    EXPECT_EQ(bar_.Position(), 90);  // no drag after the release
    // The thumb's press and release reach the bar's callbacks with the bar as the sender, but with
    // the x still relative to the thumb: 4, as sent. Moves are not passed on.
    EXPECT_EQ(passedOn, (std::vector<std::string>{"down 4", "up"}));
}

TEST_F(TrackBarWidgetTest, TheValueLabelShowsEveryPositionItIsGiven)
{
    auto label = std::make_unique<QLabel>();
    bar_.SetValueLabel(label.get());
    bar_.SetValueUnit(QStringLiteral(" mm"));
    bar_.SetPosition(42);
    EXPECT_EQ(label->text(), QStringLiteral("42 mm"));
    label->setText(QStringLiteral("stale"));
    // The same position again fires no event, yet the label is written anew, which replaces text
    // set from elsewhere.
    bar_.SetPosition(42);
    EXPECT_EQ(label->text(), QStringLiteral("42 mm"));
    bar_.SetPositionSilent(7);
    EXPECT_EQ(label->text(), QStringLiteral("7 mm"));
    // The bar does not own the label. Once the label is gone, a new position must still be stored
    // without reaching for it.
    label.reset();
    bar_.SetPosition(43);
    EXPECT_EQ(bar_.Position(), 43);
}

TEST_F(TrackBarWidgetTest, ValueOnTheThumb)
{
    bar_.SetValueToThumb(true);
    bar_.SetValueUnit(QStringLiteral("%"));
    bar_.SetPosition(12);
    EXPECT_EQ(bar_.Thumb().Caption(), QStringLiteral("12%"));
    // Switching the option off has to leave the caption empty by the next position at the latest,
    // or an old value would stay on the thumb.
    bar_.SetValueToThumb(false);
    bar_.SetPosition(13);
    EXPECT_TRUE(bar_.Thumb().Caption().isEmpty());
}

// The disabled colour is set even though the thumb is hidden by default, so it is right as soon as
// hiding is turned off. isHidden() reads the thumb's own state; the bar is never shown here, so
// isVisible() would be false throughout.
TEST_F(TrackBarWidgetTest, TheDisabledThumbTakesItsColourOrHides)
{
    bar_.SetEnabled(false);
    EXPECT_FALSE(bar_.isEnabled());
    EXPECT_EQ(bar_.Thumb().Color(), bar_.ThumbDisableColor());
    EXPECT_TRUE(bar_.Thumb().isHidden());
    bar_.SetEnabled(true);
    EXPECT_EQ(bar_.Thumb().Color(), bar_.ThumbSelOutColor());
    EXPECT_FALSE(bar_.Thumb().isHidden());
    bar_.SetHideThumbWhenDisabled(false);
    bar_.SetEnabled(false);
    EXPECT_FALSE(bar_.Thumb().isHidden());
}

TEST_F(TrackBarWidgetTest, TheFocusColourHoldsWhileTheSlideHasTheFocus)
{
    const uint32_t normal = bar_.Color();
    // Focus events are sent by hand, so the test needs neither a shown window nor the real
    // keyboard focus. The first pair runs with the focus colour switched off and must leave the
    // colour alone.
    QFocusEvent focusIn(QEvent::FocusIn);
    QFocusEvent focusOut(QEvent::FocusOut);
    QApplication::sendEvent(&bar_.Slide(), &focusIn);
    EXPECT_EQ(bar_.Color(), normal);  // not enabled yet
    QApplication::sendEvent(&bar_.Slide(), &focusOut);
    bar_.SetFocusEnabled(true);
    QApplication::sendEvent(&bar_.Slide(), &focusIn);
    EXPECT_EQ(bar_.Color(), bar_.FocusColor());
    QApplication::sendEvent(&bar_.Slide(), &focusOut);
    EXPECT_EQ(bar_.Color(), normal);
}

TEST_F(TrackBarWidgetTest, ChildrenAreLaidOutAndTheSlideIsFramed)
{
    bar_.SetPosition(50);
    // Position 50 puts the thumb at 2 + 93 = 95. The slide's edges 9 and 191 become a width of
    // 182, as QRect takes sizes and not edges.
    EXPECT_EQ(bar_.Thumb().geometry(), QRect(95, 2, 10, 16));
    EXPECT_EQ(bar_.Slide().geometry(), QRect(9, 8, 182, 4));
    const QImage image = bar_.grab().toImage();
    // Left edges are drawn in their first column, 7 and 8. Bottom edges are exclusive, so frames
    // ending at 14 and 13 have their last rows at y 13 and 12.
    EXPECT_EQ(image.pixelColor(7, 10), QColor(0x80, 0x80, 0x80));   // outer frame, left
    EXPECT_EQ(image.pixelColor(8, 10), QColor(0, 0, 0));            // inner frame, left
    EXPECT_EQ(image.pixelColor(50, 13), QColor(0xFF, 0xFF, 0xFF));  // outer frame, bottom
    EXPECT_EQ(image.pixelColor(50, 12), QColor(0xC0, 0xC0, 0xC0));  // inner frame, bottom
}

}  // namespace
}  // namespace quadrel
