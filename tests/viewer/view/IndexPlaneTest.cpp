// Slice paging: the states of a plane and the order of its callbacks over
// runs of paging steps, count and page-size changes, derived step by step
// from the paging rules; and the manager's routing to the active plane.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "viewer/view/TImageIndexManager.h"
#include "viewer/view/TIndexPlane.h"

namespace quadrel {
namespace {

// The value that the plane's getters return before a count is set and after Reset.
constexpr int32_t kUnset = TIndexPlane::kUnset;

// A snapshot of the paging values. First and last bound the page, position is the offset of the
// selected tile in it, and current is the slice index. Current usually equals first + position,
// but SetFirst and SetPosition move the page or the tile without it.
struct State {
    int32_t first;
    int32_t last;
    int32_t position;
    int32_t current;
    int32_t pageSize;

    // Compares all five members, so a step that disturbs a value it should keep fails as well.
    friend bool operator==(const State&, const State&) = default;
};

// Lets the test library print a readable state when a comparison fails.
std::ostream& operator<<(std::ostream& out, const State& state)
{
    return out << "{first " << state.first << ", last " << state.last << ", position "
               << state.position << ", current " << state.current << ", page " << state.pageSize
               << "}";
}

State StateOf(const TIndexPlane& plane)
{
    return State{plane.First(), plane.Last(), plane.Position(), plane.Current(), plane.PageSize()};
}

// Records the callbacks as "first F", "position P" and "current C".
void Record(TIndexPlane& plane, std::vector<std::string>& events)
{
    // The value is read from the plane when the callback runs, so the list shows what a listener
    // would see at that moment, including values halfway through a change. The position is taken
    // from the argument instead.
    plane.OnFirstChanged = [&events](TIndexPlane& sender) {
        events.push_back("first " + std::to_string(sender.First()));
    };
    plane.OnPositionChanged = [&events](TIndexPlane&, int32_t position) {
        events.push_back("position " + std::to_string(position));
    };
    plane.OnCurrentChanged = [&events](TIndexPlane& sender) {
        events.push_back("current " + std::to_string(sender.Current()));
    };
}

// One action with the complete state and the exact list of callbacks expected after it. An empty
// list means that the action must call nothing.
struct Step {
    const char* name;
    std::function<void(TIndexPlane&)> action;
    State after;
    std::vector<std::string> events;
};

void RunSteps(TIndexPlane& plane, const std::vector<Step>& steps)
{
    // The callbacks keep a reference to this local list. After RunSteps returns, the plane must
    // get new callbacks through Record before it is paged again while active.
    std::vector<std::string> events;
    Record(plane, events);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Drops the calls of the step before; the plane itself is kept, so each step starts from
        // the state its predecessor left and the order of the steps matters.
        events.clear();
        step.action(plane);
        EXPECT_EQ(StateOf(plane), step.after);
        EXPECT_EQ(events, step.events);
    }
}

TEST(IndexPlaneTest, TheFirstCountOpensThePageAtZero)
{
    struct Case {
        int32_t count;
        int32_t takenCount;
        int32_t lowest;
        int32_t highest;
    };
    // Index 0 is the middle of the range: the lowest is -((count - 1) div 2) and the highest count
    // div 2, so 100 gives -49..50 and 101 gives -50..50. Counts below 48, here 10 and -5, are
    // taken as 48.
    const Case cases[] = {{100, 100, -49, 50},
                          {48, 48, -23, 24},
                          {10, 48, -23, 24},
                          {-5, 48, -23, 24},
                          {101, 101, -50, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TIndexPlane plane;
        std::vector<std::string> events;
        Record(plane, events);
        // Active, so the empty list below shows that the first count itself calls nothing, not
        // that the calls were held back.
        plane.SetActive(true);
        plane.SetCount(c.count);
        EXPECT_EQ(plane.Count(), c.takenCount);
        EXPECT_EQ(plane.Lowest(), c.lowest);
        EXPECT_EQ(plane.Highest(), c.highest);
        // The default page of six opens with index 0 in its first tile, not at the lowest index.
        EXPECT_EQ(StateOf(plane), (State{0, 5, 0, 0, 6}));
        EXPECT_TRUE(events.empty());
    }
}

// NextPage moves the page and keeps the position: from first 0, position 1, it goes to first 6 and
// current 7. An image step first moves within the page; PreviousImage at position 0 slides the
// page by one, from 6..11 to 5..10. At the ends, paging keeps its state but still calls first and
// current, whereas setting the current index it already has calls nothing.
TEST(IndexPlaneTest, PagingThroughTheRangeAndPastItsEnds)
{
    TIndexPlane plane;
    plane.SetActive(true);
    plane.SetCount(100);  // -49..50
    // A page that would pass the highest index is pulled back to 50 - 6 + 1 = 45. SetCurrent(50)
    // and SetFirst(48) then call first twice, both times with 45 in place. SetCurrent(-1000) is
    // clamped to -49. The last steps move the page and the position alone: the current index stays
    // at -49 while the page shows 45..50, so callers of SetFirst and SetPosition must not expect
    // the current slice to follow.
    RunSteps(plane,
             {
                 {"next image",
                  [](TIndexPlane& p) { p.NextImage(); },
                  {0, 5, 1, 1, 6},
                  {"position 1", "current 1"}},
                 {"next page",
                  [](TIndexPlane& p) { p.NextPage(); },
                  {6, 11, 1, 7, 6},
                  {"first 6", "current 7"}},
                 {"previous image",
                  [](TIndexPlane& p) { p.PreviousImage(); },
                  {6, 11, 0, 6, 6},
                  {"position 0", "current 6"}},
                 {"previous image leaves the page",
                  [](TIndexPlane& p) { p.PreviousImage(); },
                  {5, 10, 0, 5, 6},
                  {"first 5", "current 5"}},
                 {"to the highest index",
                  [](TIndexPlane& p) { p.SetCurrent(50); },
                  {45, 50, 5, 50, 6},
                  {"first 45", "first 45", "position 5", "current 50"}},
                 {"next page at the end",
                  [](TIndexPlane& p) { p.NextPage(); },
                  {45, 50, 5, 50, 6},
                  {"first 45", "current 50"}},
                 {"next image at the end",
                  [](TIndexPlane& p) { p.NextImage(); },
                  {45, 50, 5, 50, 6},
                  {"first 45", "current 50"}},
                 {"same current", [](TIndexPlane& p) { p.SetCurrent(50); }, {45, 50, 5, 50, 6}, {}},
                 {"previous page",
                  [](TIndexPlane& p) { p.PreviousPage(); },
                  {39, 44, 5, 44, 6},
                  {"first 39", "current 44"}},
                 {"to the lowest index",
                  [](TIndexPlane& p) { p.SetCurrent(-1000); },
                  {-49, -44, 0, -49, 6},
                  {"first -49", "position 0", "current -49"}},
                 {"previous page at the start",
                  [](TIndexPlane& p) { p.PreviousPage(); },
                  {-49, -44, 0, -49, 6},
                  {"first -49", "current -49"}},
                 {"set first",
                  [](TIndexPlane& p) { p.SetFirst(-60); },
                  {-49, -44, 0, -49, 6},
                  {"first -49"}},
                 {"set first past the end",
                  [](TIndexPlane& p) { p.SetFirst(48); },
                  {45, 50, 0, -49, 6},
                  {"first 45", "first 45"}},
                 {"set position",
                  [](TIndexPlane& p) { p.SetPosition(3); },
                  {45, 50, 3, -49, 6},
                  {"position 3"}},
             });
}

// A new page size keeps the current index and fits the page around it. With current 24, a page of
// 24 starts at 24 - 24 + 1 = 1 and puts the slice at position 23.
TEST(IndexPlaneTest, PageSizeChangesKeepThePageInsideTheRange)
{
    TIndexPlane plane;
    plane.SetActive(true);
    plane.SetCount(48);  // -23..24
    // A size of 100 is cut to the count of 48, so the page is the whole range and 24 stands at
    // position 24 + 23 = 47. A size of 0 becomes 1, and the one tile then shows the current slice.
    // The same size again calls nothing. The repeated first calls are part of the expected order.
    RunSteps(plane,
             {
                 {"twelve tiles",
                  [](TIndexPlane& p) { p.SetPageSize(12); },
                  {0, 11, 0, 0, 12},
                  {"first 0", "first 0", "current 0"}},
                 {"same size", [](TIndexPlane& p) { p.SetPageSize(12); }, {0, 11, 0, 0, 12}, {}},
                 {"to the end",
                  [](TIndexPlane& p) { p.SetCurrent(24); },
                  {13, 24, 11, 24, 12},
                  {"first 13", "first 13", "position 11", "current 24"}},
                 {"twenty-four tiles",
                  [](TIndexPlane& p) { p.SetPageSize(24); },
                  {1, 24, 23, 24, 24},
                  {"first 1", "first 1", "position 23", "first 1", "current 24"}},
                 {"larger than the range",
                  [](TIndexPlane& p) { p.SetPageSize(100); },
                  {-23, 24, 47, 24, 48},
                  {"first -23", "first -23", "position 47", "first -23"}},
                 {"not positive",
                  [](TIndexPlane& p) { p.SetPageSize(0); },
                  {24, 24, 0, 24, 1},
                  {"first 24", "position 0", "first 24", "current 24"}},
             });
}

// The current index keeps its relative place in the range: new count x current / old count, so 200
// x 2 / 100 = 4. The page then opens with that slice in its first tile, at position 0.
TEST(IndexPlaneTest, CountChangesRescaleTheCurrentIndex)
{
    TIndexPlane plane;
    plane.SetActive(true);
    plane.SetCount(100);
    plane.NextImage();
    // A position other than 0 is needed here, so that the first step can show it going back to 0.
    plane.NextImage();  // current 2 at position 2
    // Doubling first reports position 4, measured from the old first index 0, and then position 0
    // once the page starts at 4. A listener must therefore bear with the passing value. A count of
    // 30 is taken as 48, and 48 x 4 / 200 = 0.96 is cut to 0.
    RunSteps(plane,
             {
                 {"double",
                  [](TIndexPlane& p) { p.SetCount(200); },
                  {4, 9, 0, 4, 6},
                  {"position 4", "current 4", "first 4", "position 0"}},
                 {"same count", [](TIndexPlane& p) { p.SetCount(200); }, {4, 9, 0, 4, 6}, {}},
                 {"below the minimum",
                  [](TIndexPlane& p) { p.SetCount(30); },
                  {0, 5, 0, 0, 6},
                  {"first 0", "current 0", "first 0"}},
                 {"to a negative index",
                  [](TIndexPlane& p) { p.SetCurrent(-7); },
                  {-7, -2, 0, -7, 6},
                  {"first -7", "current -7"}},
                 // 150 x -7 / 48 = -21.875, truncated toward zero.
                 {"rescale a negative index",
                  [](TIndexPlane& p) { p.SetCount(150); },
                  {-21, -16, 0, -21, 6},
                  {"first -21", "current -21", "first -21"}},
             });
}

// An inactive plane follows its paging calls as an active one does; the flag holds back the
// callbacks alone. The last page of twelve starts at 50 - 12 + 1 = 39, so slice 50 is at position
// 11.
TEST(IndexPlaneTest, AnInactivePlaneCallsNothing)
{
    TIndexPlane plane;
    std::vector<std::string> events;
    Record(plane, events);
    plane.SetCount(100);
    plane.NextPage();
    plane.SetCurrent(50);
    plane.SetPageSize(12);
    EXPECT_EQ(StateOf(plane), (State{39, 50, 11, 50, 12}));
    EXPECT_TRUE(events.empty());
}

TEST(IndexPlaneTest, BeforeACountAndAfterResetPagingDoesNothing)
{
    TIndexPlane plane;
    // The default page size is kept for the first count. The page size of 3 set below is dropped,
    // as there is no page yet, and the count opens a page of 4.
    plane.SetDefaultPageSize(4);
    plane.NextImage();
    plane.SetPageSize(3);
    plane.SetFirst(2);
    EXPECT_EQ(StateOf(plane), (State{kUnset, kUnset, kUnset, kUnset, kUnset}));

    plane.SetActive(true);
    plane.SetCount(100);
    EXPECT_EQ(StateOf(plane), (State{0, 3, 0, 0, 4}));
    // Reset also clears the active flag, so callbacks stay silent until SetActive is called again.
    // The default page size survives, and a later count opens a page of 4 at index 0 as the first
    // one did.
    plane.Reset();
    EXPECT_EQ(StateOf(plane), (State{kUnset, kUnset, kUnset, kUnset, kUnset}));
    EXPECT_EQ(plane.Count(), kUnset);
    EXPECT_EQ(plane.Step(), kUnset);
    EXPECT_FALSE(plane.IsActive());
    EXPECT_EQ(plane.DefaultPageSize(), 4);
    plane.PreviousPage();
    EXPECT_EQ(plane.Current(), kUnset);
    plane.SetCount(60);
    EXPECT_EQ(StateOf(plane), (State{0, 3, 0, 0, 4}));
}

// The page is moved back to end at 24, so it starts at 24 - 40 + 1 = -15. The current index stays
// 0 and so stands at position 15 instead of in the first tile.
TEST(IndexPlaneTest, ADefaultPageLargerThanTheUpperHalfStaysInside)
{
    TIndexPlane plane;
    plane.SetDefaultPageSize(40);
    plane.SetCount(48);  // -23..24: the page 0..39 would pass 24
    EXPECT_EQ(StateOf(plane), (State{-15, 24, 15, 0, 40}));
}

TEST(IndexPlaneTest, TheManagerPagesTheActivePlaneOnly)
{
    TImageIndexManager manager;
    for (int32_t index = 0; index < TImageIndexManager::kPlaneCount; ++index) {
        // Counts are set plane by plane, before one of them is active.
        manager.Plane(index)->SetCount(100);
    }
    // Plane gives null for an index outside 0..2, so a caller with an unchecked index must test
    // the result.
    EXPECT_EQ(manager.Plane(3), nullptr);
    EXPECT_EQ(manager.Plane(-1), nullptr);

    manager.SetActivePlane(1);
    EXPECT_FALSE(manager.Plane(0)->IsActive());
    EXPECT_TRUE(manager.Plane(1)->IsActive());
    // From 0, the page step gives first 6 and the image step position 1, so the active plane
    // reaches 7 while planes 0 and 2 stay at 0.
    manager.NextPage();
    manager.NextImage();
    EXPECT_EQ(manager.Current(), 7);
    EXPECT_EQ(manager.First(), 6);
    EXPECT_EQ(manager.Position(), 1);
    EXPECT_EQ(manager.Count(), 100);
    EXPECT_EQ(manager.Highest(), 50);
    EXPECT_EQ(manager.Plane(0)->Current(), 0);
    EXPECT_EQ(manager.Plane(2)->Current(), 0);

    // Page size and step go to the inactive planes too, unlike paging, so switching planes keeps
    // the tile layout.
    manager.SetPageSize(12);
    for (int32_t index = 0; index < TImageIndexManager::kPlaneCount; ++index) {
        EXPECT_EQ(manager.Plane(index)->PageSize(), 12);
    }
    manager.SetStep(5);
    EXPECT_EQ(manager.Plane(2)->Step(), 5);

    // An index without a plane is stored as given and deactivates the plane that was active.
    // Paging then has no target and changes nothing, and the manager's getters return kUnset.
    manager.SetActivePlane(7);
    EXPECT_EQ(manager.ActivePlane(), 7);
    EXPECT_FALSE(manager.Plane(1)->IsActive());
    manager.NextImage();
    manager.SetCurrent(3);
    EXPECT_EQ(manager.Plane(1)->Current(), 7);
    EXPECT_EQ(manager.Current(), kUnset);
    EXPECT_EQ(manager.PageSize(), kUnset);

    // Resets the planes themselves although none is active at this point.
    manager.Reset();
    EXPECT_EQ(manager.Plane(0)->Count(), kUnset);
    EXPECT_EQ(manager.Plane(1)->Count(), kUnset);
}

// A step can change something only away from the ends of the range: back
// while the current slice lies above the lowest (-23 of a count of 48),
// forward while it lies below the highest (24). Nothing steps before a count
// or without an active plane.
TEST(IndexPlaneTest, StepsCanActOnlyAwayFromTheEnds)
{
    TImageIndexManager manager;
    manager.SetActivePlane(0);
    EXPECT_FALSE(manager.CanStepBack());
    EXPECT_FALSE(manager.CanStepForward());
    // Taken as 48, which gives the range -23..24 that the cases use.
    manager.Plane(0)->SetCount(40);
    const struct {
        int32_t current;
        bool back;
        bool forward;
    } cases[] = {{0, true, true}, {-23, false, true}, {-22, true, true},
                 {24, true, false}, {23, true, true},  {-100, false, true}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.current);
        manager.SetCurrent(each.current);
        EXPECT_EQ(manager.CanStepBack(), each.back);
        EXPECT_EQ(manager.CanStepForward(), each.forward);
        // Read back rather than taken from the case, since -100 is clamped to -23.
        const int32_t before = manager.Current();
        manager.PreviousImage();
        // Ties the flag to a real move: at -23 PreviousImage must stay where it is, and at 24
        // NextPage must.
        EXPECT_EQ(manager.Current() != before, each.back);
        // Undoes the step back, so that NextPage is judged from the slice the flags were read for.
        manager.SetCurrent(before);
        manager.NextPage();
        EXPECT_EQ(manager.Current() != before, each.forward);
    }
    manager.SetActivePlane(3);
    EXPECT_FALSE(manager.CanStepBack());
    EXPECT_FALSE(manager.CanStepForward());
}

}  // namespace
}  // namespace quadrel
