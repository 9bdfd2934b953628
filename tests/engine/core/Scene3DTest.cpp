// The measurement scene over a fake GL view and real manager and model:
// missing parts, the codes its operations turn exceptions into, the image flip
// of a run, and the order of the calls it makes on its parts.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Scene3D.h"
#include "engine/exceptions/qexException.h"
#include "engine/measure/MakeMeasureAlgorithm.h"

namespace quadrel {
namespace {

// Records each call as text; throws or answers as a test sets it.
class FakeSceneView final : public SceneView {
public:
    // The log belongs to the fixture and is only referenced, so it has to outlive the view. The
    // test can therefore still read the calls after the scene has taken the view over.
    explicit FakeSceneView(std::vector<std::string>& log) : log_(log) {}

    // Each switch stays on until the test turns it off. The throw comes before the logging, so a
    // failed call leaves no line. The exception types differ, which lets the tests check the code
    // that each scene operation makes of them.
    bool throwOnRenderKind = false;
    bool throwOnColour = false;
    bool throwOnRender = false;
    // Public so that a test can choose the mode without a SetDisplayMode line appearing in the
    // log. Scene3D::Translate answers ERR_NULL_OBJECT in mode 1 and shifts in mode 2.
    int32_t displayMode = 1;

    uint32_t CreateOffscreen(int32_t width, int32_t height) override
    {
        Log("CreateOffscreen", width, height);
        return ERR_OK;
    }
    void SetRenderKind(int32_t kind) override
    {
        if (throwOnRenderKind) {
            throw qex::qexException();
        }
        Log("SetRenderKind", kind);
    }
    void SetSurfaceColour(int32_t red, int32_t green, int32_t blue) override
    {
        if (throwOnColour) {
            throw qex::qexInvalidArgument();
        }
        Log("SetSurfaceColour", red, green, blue);
    }
    // Only the state is logged; the values of the set are checked through the scene instead.
    void SetMeasureSet(const SceneMeasureSet& set) override { Log("SetMeasureSet", set.State); }
    void SetEditing(bool editing) override { Log("SetEditing", editing ? 1 : 0); }
    void SetEditDisplay(bool shown) override { Log("SetEditDisplay", shown ? 1 : 0); }
    void SetDisplayMode(int32_t mode) override
    {
        // Kept as well as logged, so that DisplayMode gives back what the scene last set.
        displayMode = mode;
        Log("SetDisplayMode", mode);
    }
    int32_t DisplayMode() const override { return displayMode; }
    void ResetView() override { Log("ResetView"); }
    void Rotate(int32_t axis, int32_t angle, int32_t mode) override
    {
        Log("Rotate", axis, angle, mode);
    }
    void SetZoom(int32_t percent) override { Log("SetZoom", percent); }
    void Shift(int32_t axis, int32_t amount) override { Log("Shift", axis, amount); }
    uint32_t ApplyViewPreset(int32_t preset) override
    {
        Log("ApplyViewPreset", preset);
        return ERR_OK;
    }
    void BuildBoxList() override { Log("BuildBoxList"); }
    uint32_t SetImageRegion(int32_t region, int32_t width, int32_t height) override
    {
        Log("SetImageRegion", region, width, height);
        return ERR_OK;
    }
    uint32_t UploadSliceImage(int32_t region, const uint8_t*, int32_t flag) override
    {
        // The image pointer is left out of the line, because an address differs from run to run
        // and could not be compared as text.
        Log("UploadSliceImage", region, flag);
        return ERR_OK;
    }
    void Idle() override { Log("Idle"); }
    void BuildSurfaceLists(const ResultFlags& flags, const ContourModel3D& model) override
    {
        // The flags are widened to int so that they appear as numbers. The point count at the end
        // shows which model the scene passed: a built model of 16 points and no results logs
        // "BuildSurfaceLists 1 0 0 16".
        Log("BuildSurfaceLists", int{flags[0]}, int{flags[1]}, int{flags[2]},
            model.General().Points());
    }
    uint32_t RenderScene(const ResultFlags&) override
    {
        if (throwOnRender) {
            throw qex::qexInvalidArgument();
        }
        Log("RenderScene");
        return ERR_OK;
    }
    uint32_t ReadImage(uint8_t* destination) override
    {
        Log("ReadImage");
        // One byte is written whatever the image size, so a test can pass the address of a single
        // pixel.
        destination[0] = 0xAB;
        return ERR_OK;
    }

private:
    // Joins the name and the values with single spaces and no trailing one: Log("Rotate", 1, -30,
    // 4) gives "Rotate 1 -30 4". Tests compare whole lines, so a change of format breaks their
    // expectations.
    template <typename... Values>
    void Log(const char* name, Values... values)
    {
        std::ostringstream line;
        line << name;
        ((line << ' ' << values), ...);
        log_.push_back(line.str());
    }

    std::vector<std::string>& log_;
};

// The algorithm of row 4 in these tests: records the first bytes of each image it is given
// and fills a circle of radius 20 about (100, 100); throws qexEmpty when told.
class RowFourAlgorithm final : public MeasureAlgorithm {
public:
    // Static because the manager makes the algorithm through RowFourMaker and the tests hold no
    // pointer to it. It outlives a test, so the fixture clears it in SetUp.
    static inline std::vector<std::vector<uint8_t>> seen;
    static inline bool fail = false;

    void Setup(const MeasureSetup&) override {}
    void Run(const MeasureImage& image, std::span<Point2D> points) override
    {
        // Stays empty for a run without pixels. The entry is still added, so the size of the list
        // counts the runs with and without an image.
        std::vector<uint8_t> bytes;
        if (image.Pixels != nullptr) {
            bytes.assign(image.Pixels,
                         image.Pixels + static_cast<size_t>(image.Width) * image.Height);
        }
        seen.push_back(bytes);
        // Checked after the image is recorded and before any point is written: a failing run is
        // still counted but leaves the points as they were.
        if (fail) {
            throw qex::qexEmpty();
        }
        for (size_t j = 0; j < points.size(); ++j) {
            // Point 0 lies at (100, 80), and the points go round by equal angles: with 16 of them,
            // point 4 lies at (120, 100). The circle doesn't depend on the run's angle, so every
            // contour gets the same shape.
            const double t = 2.0 * 3.141592653589793 * static_cast<double>(j) / points.size();
            points[j] = Point2D{100.0 + 20.0 * std::sin(t), 100.0 - 20.0 * std::cos(t)};
        }
    }
};

// Handed to the manager in place of the usual maker. Only type 4 is replaced; the other types give
// real algorithms, such as type 1 in the table of missing parts.
std::unique_ptr<MeasureAlgorithm> RowFourMaker(int32_t type)
{
    if (type == 4) {
        return std::make_unique<RowFourAlgorithm>();
    }
    return MakeMeasureAlgorithm(type);
}

// The one part that Make passes to the scene as null.
enum class Missing { Nothing, Manager, Model, View };

// The second value is the number of points per contour and must be a multiple of 8; here it is 16.
// With this block a run at 30 degrees is key contour 1, while 12 degrees falls on no key contour.
constexpr SceneSetupBlock kSetup{30.0, 16.0, 80.0, 80.0, 120.0, 120.0, 1, 2};

// Owns the scene and the log, and keeps a plain pointer to the fake view inside the scene so that
// tests can steer it after the handover.
class Scene3DFake : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Reset for each test because the statics would otherwise carry recorded images or a
        // pending failure over from the test before.
        RowFourAlgorithm::seen.clear();
        RowFourAlgorithm::fail = false;
        Make(Missing::Nothing);
    }

    // Replaces the whole scene, so nothing set on the old one carries over. It can be called
    // repeatedly within one test.
    void Make(Missing missing)
    {
        log_.clear();
        auto view = std::make_unique<FakeSceneView>(log_);
        // Taken before the view is moved into the scene, since the unique_ptr is empty afterwards.
        view_ = view.get();
        scene_ = std::make_unique<Scene3D>(
            missing == Missing::Manager ? nullptr : std::make_unique<MeasureManager>(RowFourMaker),
            missing == Missing::Model ? nullptr
                                      : std::make_unique<ContourModel3D>(SCENE_DEFAULT_POINTS),
            missing == Missing::View ? nullptr : std::move(view));
        // In this case the view was not moved and is destroyed when Make returns, so the pointer
        // to it must not be kept.
        if (missing == Missing::View) {
            view_ = nullptr;
        }
    }

    // The sides are doubles so that tests can pass NaN or 1e300. With the default null image the
    // algorithm runs without pixels.
    uint32_t RunAt(double angle, uint8_t* image = nullptr, double width = 4, double height = 4)
    {
        const SceneAngleBlock block{angle, width, height, image};
        return scene_->RunAtAngle(&block);
    }

    // Algorithm 4 set up and run at the given angles, then the model built.
    uint32_t Measure(std::initializer_list<double> angles)
    {
        // The order matters: an algorithm is selected and set up before runs are enabled, and a
        // run is refused until they are. BuildModel switches runs off again, so each measurement
        // has to enable them anew. Its code is returned unchecked, because some tests want it to
        // fail.
        EXPECT_EQ(scene_->SelectAlgorithm(4), ERR_OK);
        EXPECT_EQ(scene_->Setup(&kSetup), ERR_OK);
        EXPECT_EQ(scene_->EnableRun(), ERR_OK);
        for (const double angle : angles) {
            EXPECT_EQ(RunAt(angle), ERR_OK);
        }
        return scene_->BuildModel();
    }

    // Declared before scene_, so it is destroyed after the scene and the view that refers to it.
    std::vector<std::string> log_;
    FakeSceneView* view_ = nullptr;
    std::unique_ptr<Scene3D> scene_;
};

constexpr uint32_t kOk = ERR_OK;
constexpr uint32_t kMissing = ERR_NULL_OBJECT;

TEST_F(Scene3DFake, MissingPartsAnswer1108)
{
    // The call takes the scene as an argument, so that one entry can run on three different
    // scenes. Each code is the answer when just that part is absent; kOk means that the operation
    // can do without it.
    struct Case {
        const char* name;
        std::function<uint32_t(Scene3D&)> call;
        uint32_t withoutManager;
        uint32_t withoutModel;
        uint32_t withoutView;
    };
    const SceneMeasureSet set{SCENE_STATE_FIRST, 0, 1, 1};
    const SceneProfilePlane plane{SCENE_PLANE_Z};
    const uint8_t image[3] = {};
    auto edit = std::make_shared<SceneEditRecord>();
    auto contour = std::make_shared<SceneContourBlock>();
    auto section = std::make_shared<SceneSectionBlock>();
    auto profile = std::make_shared<SceneProfile>();
    const Case cases[] = {
        {"SelectAlgorithm", [](Scene3D& s) { return s.SelectAlgorithm(1); }, kMissing, kOk, kOk},
        {"Setup", [](Scene3D& s) { static_cast<void>(s.SelectAlgorithm(1)); return s.Setup(&kSetup); },
         kMissing, kMissing, kOk},
        {"RunAtAngle",
         [](Scene3D& s) {
             // The results of the preparing calls are dropped on purpose: without a manager they
             // may fail too, and only the code of the last call is compared.
             static_cast<void>(s.SelectAlgorithm(1));
             static_cast<void>(s.EnableRun());
             const SceneAngleBlock block{0.0, 2, 2, nullptr};
             return s.RunAtAngle(&block);
         },
         kMissing, kOk, kOk},
        {"BuildModel", [](Scene3D& s) { return s.BuildModel(); }, kMissing, kMissing,
         ERR_TOO_FEW_CONTOURS},
        {"CreateOffscreenView", [](Scene3D& s) { return s.CreateOffscreenView(8, 8); }, kOk, kOk,
         kMissing},
        {"SetRenderKind", [](Scene3D& s) { return s.SetRenderKind(4097); }, kOk, kOk, kMissing},
        {"RenderModel", [](Scene3D& s) { return s.RenderModel(); }, kOk, kMissing, kMissing},
        {"StartEditing", [](Scene3D& s) { return s.StartEditing(); }, kMissing, kMissing, kMissing},
        {"SetContourValue", [](Scene3D& s) { return s.SetContourValue(3); }, kMissing, kMissing,
         kOk},
        {"ApplyEdit", [&](Scene3D& s) { return s.ApplyEdit(edit.get(), contour.get()); }, kMissing,
         kMissing, kMissing},
        {"FinishEdit",
         [](Scene3D& s) {
             const SceneFinishRecord finish{0.0};
             return s.FinishEdit(&finish);
         },
         kMissing, kMissing, kMissing},
        {"StopEditing", [](Scene3D& s) { return s.StopEditing(); }, kOk, kMissing, kMissing},
        {"SetScale", [](Scene3D& s) { return s.SetScale(0.5); }, kMissing, kMissing, kOk},
        {"ExportContour", [&](Scene3D& s) { return s.ExportContour(0, contour.get()); }, kMissing,
         kOk, kOk},
        {"SectionOnViewPlane",
         [&](Scene3D& s) { return s.SectionOnViewPlane(SCENE_PLANE_Z, section.get()); }, kMissing,
         kMissing, kOk},
        {"SetMeasureSet", [&](Scene3D& s) { return s.SetMeasureSet(&set); }, kMissing, kMissing,
         kMissing},
        {"UpdateResults", [](Scene3D& s) { return s.UpdateResults(SCENE_UPDATE_RESULTS); },
         kMissing, kMissing, kOk},
        {"ComputeVolume",
         [](Scene3D& s) {
             SceneVolumeRecord volume{};
             return s.ComputeVolume(&volume);
         },
         kMissing, kMissing, kOk},
        {"SetSurfaceColour", [](Scene3D& s) { return s.SetSurfaceColour(1, 2, 3); }, kOk, kOk,
         kMissing},
        {"Rotate", [](Scene3D& s) { return s.Rotate(1, 30, 4); }, kOk, kMissing, kMissing},
        {"TranslateModel", [](Scene3D& s) { return s.TranslateModel(1, 3); }, kOk, kMissing,
         kMissing},
        {"Translate", [](Scene3D& s) { return s.Translate(2, 3); }, kOk, kOk, kMissing},
        {"SetBaseZoom", [](Scene3D& s) { return s.SetBaseZoom(100); }, kMissing, kMissing,
         kMissing},
        {"SetZoom", [](Scene3D& s) { return s.SetZoom(150); }, kMissing, kMissing, kMissing},
        {"ResetAll", [](Scene3D& s) { return s.ResetAll(); }, kMissing, kMissing, kMissing},
        {"SetTransform",
         [](Scene3D& s) {
             Msg3DReply reply{};
             return s.SetTransform(2, reply);
         },
         kOk, kMissing, kMissing},
        {"ApplyViewPreset", [](Scene3D& s) { return s.ApplyViewPreset(3); }, kOk, kOk, kMissing},
        {"RebuildLists", [](Scene3D& s) { return s.RebuildLists(); }, kOk, kOk, kMissing},
        {"UploadSliceImage", [&](Scene3D& s) { return s.UploadSliceImage(1, image, 0); }, kOk, kOk,
         kMissing},
        {"SetImageRegion", [](Scene3D& s) { return s.SetImageRegion(1, 4, 4); }, kOk, kOk,
         kMissing},
        {"NoOperation", [](Scene3D& s) { return s.NoOperation(); }, kOk, kOk, kMissing},
        {"PrepareProfile",
         [](Scene3D& s) {
             SceneProfileRange range{};
             return s.PrepareProfile(&range);
         },
         kOk, kMissing, kOk},
        // With a model, an empty mesh has no profile: the model raises, 1114.
        {"BuildProfile", [&](Scene3D& s) { return s.BuildProfile(&plane, profile.get()); },
         ERR_ALREADY_EXISTS, kMissing, ERR_ALREADY_EXISTS},
        {"ReadProfile", [&](Scene3D& s) { return s.ReadProfile(profile.get()); }, kMissing,
         kMissing, kMissing},
        {"ApplyTransform",
         [](Scene3D& s) {
             SceneTransformRecord record{};
             return s.ApplyTransform(record);
         },
         kOk, kMissing, kOk},
        {"GetSliceRange",
         [](Scene3D& s) {
             SceneSliceRange range{};
             return s.GetSliceRange(range);
         },
         kOk, kMissing, kOk},
        {"RasteriseSlices",
         [](Scene3D& s) {
             uint8_t slice = 0;
             return s.RasteriseSlices(SceneSliceRange{0, 0, 200, 200, 0}, &slice, 1);
         },
         kMissing, kMissing, kOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scene for each missing part keeps a call that succeeded from changing the next
        // answer.
        Make(Missing::Manager);
        // In display mode 1 Translate would answer ERR_NULL_OBJECT even with its view present, and
        // the kOk expected of it here could not be met. The scene without a view has no mode to
        // set, and view_ is null there.
        view_->displayMode = 2;
        EXPECT_EQ(c.call(*scene_), c.withoutManager) << "without manager";
        Make(Missing::Model);
        view_->displayMode = 2;
        EXPECT_EQ(c.call(*scene_), c.withoutModel) << "without model";
        Make(Missing::View);
        EXPECT_EQ(c.call(*scene_), c.withoutView) << "without view";
    }
}

TEST_F(Scene3DFake, RunFlipsTheImageInPlaceForOddAndEvenHeights)
{
    ASSERT_EQ(scene_->SelectAlgorithm(4), ERR_OK);
    ASSERT_EQ(scene_->Setup(&kSetup), ERR_OK);
    struct Case {
        int32_t width;
        int32_t height;
    };
    // With three rows the middle one stays in place, with four every row has a partner, and a
    // single pixel must come out unchanged.
    for (const Case c : {Case{2, 3}, Case{3, 4}, Case{1, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        std::vector<uint8_t> image(static_cast<size_t>(c.width * c.height));
        for (size_t i = 0; i < image.size(); ++i) {
            // Every pixel differs, so a misplaced one shows. The 2 x 3 image has rows 10 11, 12 13
            // and 14 15, and after the run 14 15, 12 13 and 10 11.
            image[i] = static_cast<uint8_t>(10 + i);
        }
        const std::vector<uint8_t> original = image;
        // Before EnableRun: 1114, the image untouched.
        ASSERT_EQ(scene_->BuildModel(), ERR_TOO_FEW_CONTOURS);
        EXPECT_EQ(RunAt(0.0, image.data(), c.width, c.height), ERR_ALREADY_EXISTS);
        EXPECT_EQ(image, original);
        ASSERT_EQ(scene_->EnableRun(), ERR_OK);
        // Emptied for each size so that the count of one below refers to this run alone.
        RowFourAlgorithm::seen.clear();
        EXPECT_EQ(RunAt(0.0, image.data(), c.width, c.height), ERR_OK);
        for (int32_t row = 0; row < c.height; ++row) {
            for (int32_t x = 0; x < c.width; ++x) {
                // Only the order of rows is reversed; within a row x stays the same, so this is no
                // half turn of the image.
                EXPECT_EQ(image[static_cast<size_t>(row * c.width + x)],
                          original[static_cast<size_t>((c.height - 1 - row) * c.width + x)]);
            }
        }
        // The algorithm reads the flipped buffer, top row first.
        ASSERT_EQ(RowFourAlgorithm::seen.size(), 1u);
        EXPECT_EQ(RowFourAlgorithm::seen[0], image);
    }
}

TEST_F(Scene3DFake, RunCatchesTheAlgorithmAndChecksTheSides)
{
    ASSERT_EQ(scene_->SelectAlgorithm(4), ERR_OK);
    ASSERT_EQ(scene_->Setup(&kSetup), ERR_OK);
    ASSERT_EQ(scene_->EnableRun(), ERR_OK);
    // Without an image the algorithm still runs.
    EXPECT_EQ(RunAt(30.0), ERR_OK);
    EXPECT_EQ(RowFourAlgorithm::seen.size(), 1u);
    // The run at 30 degrees is stored under its key index, not under the order in which runs were
    // made.
    EXPECT_TRUE(scene_->Manager()->KeyDone(1));

    std::vector<uint8_t> image{1, 2, 3, 4};
    RowFourAlgorithm::fail = true;
    // The algorithm's qexEmpty doesn't leave the scene; it becomes a code, and key contour 0 stays
    // not done.
    EXPECT_EQ(RunAt(0.0, image.data(), 2, 2), ERR_SCENE_EXCEPTION);
    EXPECT_EQ(image, (std::vector<uint8_t>{3, 4, 1, 2}));  // flipped all the same
    EXPECT_FALSE(scene_->Manager()->KeyDone(0));
    RowFourAlgorithm::fail = false;
    // A contour that is not a key contour raises in the manager.
    EXPECT_EQ(RunAt(12.0), ERR_SCENE_EXCEPTION);

    // Zero, negative, too large, NaN and a value no int can hold, each tried as width and as
    // height.
    for (const double side : {0.0, -1.0, 4097.0, std::nan(""), 1e300}) {
        SCOPED_TRACE(side);
        EXPECT_EQ(RunAt(0.0, image.data(), side, 2), ERR_BAD_PARAMETER);
        EXPECT_EQ(RunAt(0.0, image.data(), 2, side), ERR_BAD_PARAMETER);
        // The sides are checked before the flip. The buffer holds four bytes, so flipping with a
        // side of 4097 would run far past its end.
        EXPECT_EQ(image, (std::vector<uint8_t>{3, 4, 1, 2}));
    }
    EXPECT_EQ(scene_->RunAtAngle(nullptr), kMissing);
}

TEST_F(Scene3DFake, BuildModelMapsTooFewContoursAndClearsTheRunFlag)
{
    // Three key contours are too few and four are enough, even with a gap between them as in the
    // second measurement, which leaves out 90 degrees.
    EXPECT_EQ(Measure({0.0, 60.0, 120.0}), ERR_TOO_FEW_CONTOURS);
    EXPECT_EQ(scene_->Results()[kModelBuiltFlag], 0);
    // A failed build switches runs off too, so the next run is refused until EnableRun is called
    // again.
    EXPECT_FALSE(scene_->RunEnabled());
    EXPECT_EQ(RunAt(0.0), ERR_ALREADY_EXISTS);

    EXPECT_EQ(Measure({0.0, 30.0, 60.0, 120.0}), kOk);
    EXPECT_EQ(scene_->Results()[kModelBuiltFlag], 1);
    // The model takes its number of points per contour from the setup block.
    EXPECT_EQ(scene_->Model()->General().Points(), 16);
    // Setup's exception: points not a multiple of 8.
    const SceneSetupBlock bad{30.0, 12.0, 80.0, 80.0, 120.0, 120.0, 1, 2};
    EXPECT_EQ(scene_->Setup(&bad), ERR_SCENE_EXCEPTION);
    EXPECT_EQ(scene_->Setup(nullptr), kMissing);
}

TEST_F(Scene3DFake, ViewExceptionsBecomeCodesAndRenderThenCopy)
{
    ASSERT_EQ(Measure({0.0, 30.0, 60.0, 90.0}), kOk);
    uint8_t pixel = 0;
    EXPECT_EQ(scene_->CopyImage(&pixel), kMissing);  // nothing rendered yet
    // Drops the lines of the measurement, so that the comparison covers rendering alone.
    log_.clear();
    EXPECT_EQ(scene_->RenderModel(), kOk);
    // The surface lists are built before the scene is drawn. Of the flags only the model's is set,
    // since no results have been updated yet.
    EXPECT_EQ(log_, (std::vector<std::string>{"BuildSurfaceLists 1 0 0 16", "RenderScene"}));
    // Asked after a frame exists, so the refusal is due to the null destination and not to a
    // missing frame.
    EXPECT_EQ(scene_->CopyImage(nullptr), kMissing);
    EXPECT_EQ(scene_->CopyImage(&pixel), kOk);
    EXPECT_EQ(pixel, 0xAB);
    // A new surface needs a new frame before a copy.
    EXPECT_EQ(scene_->CreateOffscreenView(16, 16), kOk);
    EXPECT_EQ(scene_->CopyImage(&pixel), kMissing);

    // The code depends on the operation, not only on the exception: the same qexInvalidArgument
    // gives ERR_SCENE_EXCEPTION from rendering and ERR_OUT_OF_RANGE from the colour. The switches
    // stay on, which does no harm as each affects a different call.
    view_->throwOnRender = true;
    EXPECT_EQ(scene_->RenderModel(), ERR_SCENE_EXCEPTION);
    view_->throwOnRenderKind = true;
    EXPECT_EQ(scene_->SetRenderKind(5), ERR_BAD_PARAMETER);
    view_->throwOnColour = true;
    EXPECT_EQ(scene_->SetSurfaceColour(256, 0, 0), ERR_OUT_OF_RANGE);
}

TEST_F(Scene3DFake, MeasureSetIsCheckedThenHandedToAllParts)
{
    const SceneMeasureSet bad{165, 0, 4, 5};
    log_.clear();
    EXPECT_EQ(scene_->SetMeasureSet(&bad), ERR_BAD_PARAMETER);
    EXPECT_EQ(scene_->SetMeasureSet(nullptr), ERR_BAD_PARAMETER);
    // A refused set changes nothing: the scene keeps the state it began with, and the view hears
    // of neither call.
    EXPECT_EQ(scene_->MeasureSet().State, SCENE_STATE_NONE);
    EXPECT_TRUE(log_.empty());
    const SceneMeasureSet first{SCENE_STATE_FIRST, 9, 4, 5};
    EXPECT_EQ(scene_->SetMeasureSet(&first), kOk);
    EXPECT_EQ(scene_->MeasureSet().State, SCENE_STATE_FIRST);
    EXPECT_EQ(scene_->MeasureSet().ValueA, 4);
    EXPECT_EQ(log_, (std::vector<std::string>{"SetMeasureSet 161"}));
}

TEST_F(Scene3DFake, RotateNegatesAxisOneAndOnlyModesFourAndFiveTurn)
{
    log_.clear();
    EXPECT_EQ(scene_->Rotate(1, 30, 4), kOk);
    EXPECT_EQ(scene_->Rotate(2, 30, 5), kOk);
    // Mode 6 is accepted with ERR_OK but has no effect, which is why the log below has two lines
    // for three calls.
    EXPECT_EQ(scene_->Rotate(3, 30, 6), kOk);
    EXPECT_EQ(log_, (std::vector<std::string>{"Rotate 1 -30 4", "Rotate 2 30 5"}));
    // An empty record turns the model no further, so ApplyTransform serves here to read its
    // totals.
    SceneTransformRecord record{};
    ASSERT_EQ(scene_->ApplyTransform(record), kOk);
    // A turn of -30 degrees is kept as 330. Axis 2 stays at 0 although the view was turned,
    // because mode 5 turns the view and not the model.
    EXPECT_EQ(record.RotationX, 330);
    EXPECT_EQ(record.RotationY, 0);
    EXPECT_EQ(record.RotationZ, 0);
}

// Any int angle turns the scene without overflow (the sanitizer tree runs
// this): the model and the view turn by the angle modulo 360, axis 1 the
// other way, and the model's total is that turn in 0..359 degrees.
TEST_F(Scene3DFake, RotateTakesEveryIntAngle)
{
    // The smallest int on axis 1 is the hardest case, since its negation does not fit in an
    // int32_t.
    struct Case {
        int32_t Axis;
        int32_t Angle;
        // The turn the view is given, and the model's total after it.
        int32_t Turn;
        int32_t Total;
    };
    // -2^31 = -5,965,232 x 360 - 128; 2^31 - 1 = 5,965,232 x 360 + 127.
    constexpr std::array<Case, 7> kCases{{
        {1, std::numeric_limits<int32_t>::min(), 128, 128},
        {2, std::numeric_limits<int32_t>::min(), -128, 232},
        {3, std::numeric_limits<int32_t>::min(), -128, 232},
        {1, std::numeric_limits<int32_t>::max(), -127, 233},
        {2, std::numeric_limits<int32_t>::max(), 127, 127},
        {3, 725, 5, 5},
        {1, -390, 30, 30},
    }};
    for (const Case& c : kCases) {
        SCOPED_TRACE(::testing::Message() << "axis " << c.Axis << ", angle " << c.Angle);
        // Starts again with a new scene, because the model adds turns up and the totals of earlier
        // cases would spoil this one.
        SetUp();
        log_.clear();
        EXPECT_EQ(scene_->Rotate(c.Axis, c.Angle, 4), kOk);
        // The view gets the turn with its sign, while the total is brought into range: for axis 2
        // and the smallest int the view turns by -128 and the total is 360 - 128 = 232. Axis 1
        // with -390 is reversed to 390 and reduced to 30 for both.
        EXPECT_EQ(log_, (std::vector<std::string>{"Rotate " + std::to_string(c.Axis) + " " +
                                                  std::to_string(c.Turn) + " 4"}));
        SceneTransformRecord record{};
        ASSERT_EQ(scene_->ApplyTransform(record), kOk);
        const std::array<int32_t, 3> totals{record.RotationX, record.RotationY, record.RotationZ};
        // Axes count from 1 and the array from 0.
        EXPECT_EQ(totals[static_cast<size_t>(c.Axis - 1)], c.Total);
    }
}

TEST_F(Scene3DFake, ResultsUpdateOnlyForTheUpdateCommand)
{
    ASSERT_EQ(Measure({0.0, 30.0, 60.0, 90.0, 120.0, 150.0}), kOk);
    const SceneMeasureSet both{SCENE_STATE_BOTH, 0, 5, 6};
    ASSERT_EQ(scene_->SetMeasureSet(&both), kOk);
    // Another command is accepted with ERR_OK and leaves the result flags alone.
    EXPECT_EQ(scene_->UpdateResults(1024), kOk);
    EXPECT_EQ(scene_->Results(), (ResultFlags{1, 0, 0}));
    EXPECT_EQ(scene_->UpdateResults(SCENE_UPDATE_RESULTS), kOk);
    // With the state for both sets, one update builds both results next to the model.
    EXPECT_EQ(scene_->Results(), (ResultFlags{1, 1, 1}));
    EXPECT_EQ(scene_->Model()->FirstResult().Points(), 16);
}

TEST_F(Scene3DFake, EditingRunsInOrderAndStateNoneSkipsTheEvaluation)
{
    ASSERT_EQ(Measure({0.0, 30.0, 60.0, 90.0, 120.0, 150.0}), kOk);
    auto edit = std::make_unique<SceneEditRecord>();
    auto output = std::make_unique<SceneContourBlock>();
    // An edit before StartEditing is refused even though a model and both records are there.
    EXPECT_EQ(scene_->ApplyEdit(edit.get(), output.get()), ERR_ALREADY_EXISTS);
    log_.clear();
    ASSERT_EQ(scene_->StartEditing(), kOk);
    // The view is reset before editing is switched on.
    EXPECT_EQ(log_, (std::vector<std::string>{"ResetView", "SetEditing 1"}));
    ASSERT_EQ(scene_->ExportContour(1, output.get()), kOk);
    // The index travels as a double, like the other numbers of the record.
    edit->KeyIndex = 1.0;
    edit->PointCount = output->Count;
    // Sixteen points of two coordinates each make 32 values. The edit begins as a copy of the
    // exported contour, so the change below is its only difference.
    std::copy_n(output->Points, 32, edit->Points);
    // Moves the first coordinate of point 0 by 8; smoothing against its unmoved neighbours leaves
    // 4 of that.
    edit->Points[0] += 8.0;
    log_.clear();
    EXPECT_EQ(scene_->ApplyEdit(edit.get(), output.get()), kOk);
    EXPECT_EQ(log_, (std::vector<std::string>{"SetEditDisplay 1"}));
    // The smoothed point 0 moved a quarter and a half of the way: 8 x 2 / 4.
    EXPECT_NEAR(output->Points[0], edit->Points[0] - 8.0 + 4.0, 1e-9);
    // The six measured angles give the key contours 0 to 5, so 6 is the first index outside.
    // FinishEdit keeps the same bound below.
    EXPECT_EQ(scene_->ExportContour(6, output.get()), ERR_BAD_INDEX);
    EXPECT_EQ(scene_->ExportContour(1, nullptr), ERR_BAD_PARAMETER);

    log_.clear();
    const SceneFinishRecord finish{1.0};
    EXPECT_EQ(scene_->FinishEdit(&finish), kOk);
    EXPECT_EQ(log_, (std::vector<std::string>{"SetEditDisplay 0"}));
    // Without a measure set there is nothing to evaluate, so finishing leaves just the model's
    // flag set.
    EXPECT_EQ(scene_->Results(), (ResultFlags{1, 0, 0}));
    const SceneFinishRecord outside{6.0};
    EXPECT_EQ(scene_->FinishEdit(&outside), ERR_BAD_INDEX);

    // State 161 with a first set that cannot be built: the finish reports it in the flags.
    const SceneMeasureSet first{SCENE_STATE_FIRST, 0, 25, 0};
    ASSERT_EQ(scene_->SetMeasureSet(&first), kOk);
    // Finishing still answers ERR_OK; a caller has to read the flags to learn that the first
    // result was not built.
    EXPECT_EQ(scene_->FinishEdit(&finish), kOk);
    EXPECT_EQ(scene_->Results(), (ResultFlags{1, 0, 0}));
    log_.clear();
    EXPECT_EQ(scene_->StopEditing(), kOk);
    EXPECT_FALSE(scene_->Editing());
    EXPECT_EQ(log_, (std::vector<std::string>{"SetEditing 0"}));
}

TEST_F(Scene3DFake, TranslateNeedsTheCutAwayAndOutputsNeedBuffers)
{
    EXPECT_EQ(scene_->Translate(2, 5), kMissing);  // display mode 1
    // Set directly on the fake, so the log holds only what Translate does.
    view_->displayMode = 2;
    log_.clear();
    EXPECT_EQ(scene_->Translate(2, 5), kOk);
    EXPECT_EQ(log_, (std::vector<std::string>{"Shift 2 5"}));
    EXPECT_EQ(scene_->SectionOnViewPlane(SCENE_PLANE_Z, nullptr), ERR_BAD_PARAMETER);
    auto section = std::make_unique<SceneSectionBlock>();
    EXPECT_EQ(scene_->SectionOnViewPlane(144, section.get()), ERR_BAD_INDEX);
    EXPECT_EQ(scene_->ComputeVolume(nullptr), kMissing);
    EXPECT_EQ(scene_->UploadSliceImage(1, nullptr, 0), kMissing);
    // Filled with non-zero values to show what SetTransform writes: Param0 goes to 0, while Result
    // keeps its 7 because the code is returned and not stored in the reply.
    Msg3DReply reply{7, 7, 1, 1, 1, nullptr};
    ASSERT_EQ(scene_->SetTransform(3, reply), kOk);
    EXPECT_EQ(reply.Result, 7u);
    EXPECT_EQ(reply.Param0, 0);
    // The value given to SetTransform reaches the view as its display mode.
    EXPECT_EQ(view_->displayMode, 3);
}

}  // namespace
}  // namespace quadrel
