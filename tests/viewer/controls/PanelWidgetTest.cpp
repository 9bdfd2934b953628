// The bevelled panel as painted: bevel colours raised and lowered, border and
// inner bevel, window borders, contents margins, re-creation and mouse events;
// sizing itself to its children and to a docked client.
#include <gtest/gtest.h>
#include <QImage>
#include <QMouseEvent>
#include <QTest>

#include "viewer/controls/ColorFromWord.h"
#include "viewer/controls/TTridentPanel.h"

namespace quadrel {
namespace {

// Paints real panels into images and compares single pixels, then checks the margins, window
// re-creation, callbacks and automatic sizing that belong to the same frame. The pixel tests share
// a small panel with one loud colour each for the upper bevel, the lower bevel and the fill, so a
// wrong ring shows up as a wrong colour. The sizing tests work on child geometry instead, and a
// docking client queries the panel from inside the docking call. Colour words keep red in the
// lowest byte, which is why red is 0x0000FF here.
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

struct PixelCase {
    int x;
    int y;
    uint32_t colorWord;
};

// Renders the panel through grab(), which paints a widget that was never shown, and then looks up
// each pixel in that one image. The coordinates are those of the widget, including its window
// border, and match the image at a device pixel ratio of 1. A mismatch reports its position, since
// many pixels share one expectation.
void ExpectPixels(TTridentPanel& panel, std::initializer_list<PixelCase> pixels)
{
    const QImage image = panel.grab().toImage();
    for (const PixelCase& pixel : pixels) {
        EXPECT_EQ(image.pixelColor(pixel.x, pixel.y), colorFromWord(pixel.colorWord))
            << "at (" << pixel.x << ", " << pixel.y << ")";
    }
}

// Gives a 40 x 30 panel, so the right column is x = 39 and the bottom row y = 29. The bevel is 2
// wide to tell a second ring from the first. The panel is returned by reference so that a test can
// chain the one setting it is about.
TTridentPanel& Styled(TTridentPanel& panel)
{
    panel.resize(40, 30);
    panel.SetUpperBorderColor(kRed);
    panel.SetLowerBorderColor(kBlue);
    panel.SetColor(kGreen);
    panel.SetBevelWidth(2);
    return panel;
}

// The 2-pixel bevel fills rings 0 and 1, and the fill starts at 2. The two mixed corners are
// pinned down because they depend on the order in which the sides are drawn: right and bottom win
// over top and left.
TEST(PanelWidgetTest, RaisedBevelIsUpperAtTopLeftAndLowerAtBottomRight)
{
    TTridentPanel panel;
    Styled(panel).SetBevelOuter(BevelCut::Raised);
    ExpectPixels(panel, {
                            {0, 10, kRed},    // left column
                            {10, 0, kRed},    // top row
                            {1, 10, kRed},    // second ring
                            {39, 10, kBlue},  // right column
                            {10, 29, kBlue},  // bottom row
                            {38, 10, kBlue},  // second ring
                            {39, 0, kBlue},   // the top-right corner belongs to the right
                            {0, 29, kBlue},   // the bottom-left corner to the bottom
                            {2, 10, kGreen},  // the fill
                            {20, 15, kGreen},
                        });
}

TEST(PanelWidgetTest, LoweredBevelSwapsTheColours)
{
    TTridentPanel panel;
    Styled(panel).SetBevelOuter(BevelCut::Lowered);
    ExpectPixels(
        panel, {{0, 10, kBlue}, {10, 0, kBlue}, {39, 10, kRed}, {10, 29, kRed}, {20, 15, kGreen}});
}

// Counts the rings from outside in: 2 for the outer bevel, 1 for the border and 2 for the inner
// bevel make an inset of 5. On the right side x = 35 is ring 4, red because the lowered inner
// bevel swaps the colours, while x = 38 is ring 1 and still blue.
TEST(PanelWidgetTest, BorderAndInnerBevelFollowTheOuterBevel)
{
    TTridentPanel panel;
    Styled(panel).SetBevelOuter(BevelCut::Raised);
    panel.SetBorderWidth(1);
    panel.SetBevelInner(BevelCut::Lowered);
    // Outer bevel in rings 0-1, border (panel colour) in ring 2, lowered inner
    // bevel in rings 3-4, fill from 5.
    ExpectPixels(panel, {{1, 10, kRed},
                         {2, 10, kGreen},
                         {3, 10, kBlue},
                         {4, 10, kBlue},
                         {5, 10, kGreen},
                         {35, 10, kRed},
                         {37, 10, kGreen},
                         {38, 10, kBlue}});
    EXPECT_EQ(panel.contentsMargins(), QMargins(5, 5, 5, 5));
}

// The margin is the bevel and border inset plus the window border. Two bevels of 3 and a border of
// 2 give 8; a bevel of 2 with a flat window border gives 2 + 1 = 3; a bare panel with a sunken
// edge has only the 2 of that edge.
TEST(PanelWidgetTest, ContentsMarginsFollowTheFrame)
{
    struct Case {
        const char* name;
        BevelCut outer;
        BevelCut inner;
        int bevelWidth;
        int borderWidth;
        PanelBorderStyle borderStyle;
        bool look3D;
        int margin;
    };
    const Case cases[] = {
        {"default", BevelCut::Raised, BevelCut::None, 1, 0, PanelBorderStyle::None, true, 1},
        {"bare", BevelCut::None, BevelCut::None, 1, 0, PanelBorderStyle::None, true, 0},
        {"both bevels", BevelCut::Raised, BevelCut::Raised, 3, 2, PanelBorderStyle::None, true, 8},
        {"sunken edge", BevelCut::None, BevelCut::None, 1, 0, PanelBorderStyle::Single, true, 2},
        {"flat border", BevelCut::Raised, BevelCut::None, 2, 0, PanelBorderStyle::Single, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTridentPanel panel;
        panel.SetBevelOuter(c.outer);
        panel.SetBevelInner(c.inner);
        panel.SetBevelWidth(c.bevelWidth);
        panel.SetBorderWidth(c.borderWidth);
        panel.SetCtl3D(c.look3D);
        panel.SetBorderStyle(c.borderStyle);
        EXPECT_EQ(panel.contentsMargins(), QMargins(c.margin, c.margin, c.margin, c.margin));
    }
}

// Follows one panel through a series of settings, so each count builds on the one before. Setting
// a value that is already stored must not re-create the window, and a change of the 3D look counts
// only while a window border is there to be drawn differently.
TEST(PanelWidgetTest, OnlyAChangedBorderStyleRecreatesTheWindow)
{
    TTridentPanel panel;
    EXPECT_EQ(panel.size(), QSize(185, 41));
    panel.SetBorderStyle(PanelBorderStyle::None);
    EXPECT_EQ(panel.RecreateCount(), 0);
    panel.SetCtl3D(false);  // no border: nothing to re-create
    EXPECT_EQ(panel.RecreateCount(), 0);
    panel.SetBorderStyle(PanelBorderStyle::Single);
    EXPECT_EQ(panel.RecreateCount(), 1);
    panel.SetBorderStyle(PanelBorderStyle::Single);
    EXPECT_EQ(panel.RecreateCount(), 1);
    panel.SetCtl3D(true);
    EXPECT_EQ(panel.RecreateCount(), 2);
    panel.SetCtl3D(true);
    EXPECT_EQ(panel.RecreateCount(), 2);
}

// The window border lies outside the bevel and pushes it inward: the flat one takes ring 0, so the
// bevel starts at x = 1, and the 3D one takes rings 0 and 1, so it starts at x = 2. The 3D border
// is dark at the left and light at the right, which makes the panel look sunken.
TEST(PanelWidgetTest, WindowBordersArePaintedRoundThePanel)
{
    TTridentPanel panel;
    Styled(panel).SetBevelOuter(BevelCut::Raised);
    panel.SetBorderStyle(PanelBorderStyle::Single);
    panel.SetCtl3D(false);
    ExpectPixels(
        panel,
        {{0, 10, kColorWindowFrame}, {39, 10, kColorWindowFrame}, {1, 10, kRed}, {38, 10, kBlue}});
    panel.SetCtl3D(true);
    ExpectPixels(panel, {{0, 10, kColorButtonShadow},
                         {39, 10, kColorButtonHighlight},
                         {1, 10, kColor3DDarkShadow},
                         {38, 10, kColor3DLight},
                         {2, 10, kRed}});
}

// The answer is the reverse of the locked flag, and a new panel starts unlocked.
TEST(PanelWidgetTest, AnUnlockedPanelIsAToolControl)
{
    TTridentPanel panel;
    EXPECT_TRUE(panel.IsToolControl());
    panel.SetLocked(true);
    EXPECT_FALSE(panel.IsToolControl());
}

TEST(PanelWidgetTest, MouseEventsReachTheCallbacksWithTheSender)
{
    TTridentPanel panel;
    std::vector<std::string> events;
    panel.OnMouseDown = [&](TTridentCustomPanel& sender, const QMouseEvent& event) {
        EXPECT_EQ(&sender, &panel);
        events.push_back("down " + std::to_string(event.position().toPoint().x()));
    };
    panel.OnMouseUp = [&](TTridentCustomPanel&, const QMouseEvent&) { events.push_back("up"); };
    // mouseClick sends a press and a release straight to the panel, so both callbacks have run by
    // the time it returns and the events can be compared in order.
    QTest::mouseClick(&panel, Qt::LeftButton, Qt::NoModifier, QPoint(12, 7));
    EXPECT_EQ(events, (std::vector<std::string>{"down 12", "up"}));
}

// A plain word holds blue, green and red from high to low, so 0x00336699 becomes red 0x99, green
// 0x66 and blue 0x33. Words with the top bit set are looked up as system colours instead, and the
// index 0x40 used here comes out black.
TEST(PanelWidgetTest, ColourWordsAndSystemColours)
{
    EXPECT_EQ(colorFromWord(0x00336699), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(colorFromWord(kColorButtonFace), QColor(0xF0, 0xF0, 0xF0));
    EXPECT_EQ(colorFromWord(kColorButtonHighlight), QColor(0xFF, 0xFF, 0xFF));
    EXPECT_EQ(colorFromWord(kColorButtonShadow), QColor(0xA0, 0xA0, 0xA0));
    EXPECT_EQ(colorFromWord(0x80000040u), QColor(0, 0, 0));
}

// The wanted size is the furthest right and bottom edge of the children plus the frame inset. The
// child ends at 10 + 40 = 50 and 5 + 20 = 25, and the inset of 3 makes that 53 x 28. The hidden
// child must not count, or the panel would be over 300 wide.
TEST(PanelWidgetTest, AutoSizeHoldsTheChildrenInsideTheFrame)
{
    QWidget parent;
    TTridentPanel panel(&parent);
    panel.SetBorderWidth(2);  // inset 3 with the raised outer bevel
    auto* child = new QWidget(&panel);
    child->setGeometry(10, 5, 40, 20);
    auto* hidden = new QWidget(&panel);
    hidden->setGeometry(0, 0, 300, 300);
    hidden->hide();
    EXPECT_EQ(panel.size(), QSize(185, 41));  // AutoSize off: nothing changes

    // Both arguments go in with the current size and come back holding the size the children need.
    int width = panel.width();
    int height = panel.height();
    EXPECT_TRUE(panel.CanAutoSize(width, height));
    EXPECT_EQ(QSize(width, height), QSize(53, 28));
    panel.SetAutoSize(true);
    EXPECT_EQ(panel.size(), QSize(53, 28));

    // A new child grows the panel; a removed one lets it shrink back.
    auto* wide = new QWidget(&panel);
    wide->setGeometry(0, 0, 70, 10);
    wide->show();
    // The growth is checked after pending events have run, while the shrinking below is checked
    // straight after the delete, with no event loop in between. The new width is 70 + 3 = 73, and
    // the first child still sets the height.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.size(), QSize(73, 28));
    delete wide;
    EXPECT_EQ(panel.size(), QSize(53, 28));
}

// A client that notes what the panel answers when it becomes the panel's
// child.
class DockingClient final : public QWidget {
public:
    // Both flags start as the opposite of what docking into an AutoSize panel should answer, so a
    // parent change that never arrives fails the test.
    bool panelDocking = false;
    bool panelCouldAutoSize = true;

protected:
    // Qt sends ParentChange from within setParent(), so this runs while DockClient is still at
    // work, the only moment at which the docking state can be seen from outside. The cast gives
    // null for a parent that is not a panel, and the flags then stay as they were. The event goes
    // on to QWidget in either case.
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::ParentChange) {
            if (auto* panel = qobject_cast<TTridentPanel*>(parentWidget())) {
                int width = 0;
                int height = 0;
                panelDocking = panel->IsDocking();
                panelCouldAutoSize = panel->CanAutoSize(width, height);
            }
        }
        return QWidget::event(event);
    }
};

TEST(PanelWidgetTest, DockedClientSizesABottomPanelAndFillsIt)
{
    QWidget parent;
    parent.resize(200, 100);
    TTridentPanel panel(&parent);
    panel.SetAlign(PanelAlign::Bottom);
    // The height must be zero when the client docks, because a panel that already has a height
    // keeps it.
    panel.setGeometry(0, 100, 200, 0);
    panel.SetAutoSize(true);
    // The client is declared after the panel so that it is destroyed first and takes itself off
    // the panel's child list. In the other order the panel would delete a child that lives on the
    // stack.
    DockingClient client;
    client.resize(60, 30);
    panel.DockClient(client);
    // While the client docks, the docking rule alone sizes the panel.
    EXPECT_TRUE(client.panelDocking);
    EXPECT_FALSE(client.panelCouldAutoSize);
    EXPECT_FALSE(panel.IsDocking());
    // The client's height, growing upward from the bottom edge.
    EXPECT_EQ(panel.geometry(), QRect(0, 70, 200, 30));
    EXPECT_EQ(client.parentWidget(), &panel);
    // The client gives up its own 60 x 30 and takes the area inside the frame: with the default
    // bevel of 1, that is 198 x 28 at (1, 1).
    EXPECT_EQ(client.geometry(), panel.contentsRect());

    // Without AutoSize the panel keeps its bounds and is not docking.
    TTridentPanel fixed(&parent);
    fixed.SetAlign(PanelAlign::Bottom);
    fixed.setGeometry(0, 100, 200, 0);
    DockingClient other;
    other.resize(60, 30);
    fixed.DockClient(other);
    EXPECT_FALSE(other.panelDocking);
    EXPECT_EQ(fixed.geometry(), QRect(0, 100, 200, 0));
    EXPECT_EQ(other.parentWidget(), &fixed);
}

}  // namespace
}  // namespace quadrel
