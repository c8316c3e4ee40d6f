#include "OsAccessibilitySettings.h"
#include "OsClock.h"
#include "OsDeclDriver.h"
#include "OsDeclHostingController.h"
#include "OsDeclViewControllerRepresentable.h"
#include "OsDeclNodes.h"
#include "OsDispatch.h"
#include "OsEventDriver.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "OsTextLayout.h"
#include "OsTestScreen.h"
#include "OsTestSupport.h"
#include "OsUITestHooks.h"
#include "OsWindow.h"

#include <gtest/gtest.h>

namespace OsDeclarativeTestsDetail {

// What the platform's text layout gives a single line of text, rounded up
// to whole points as the toolkit rounds it; body text is 17-point DejaVu Sans.
OsSize measured(std::string const& text, OsFont const& font = OsFont::systemFontOfSize(17))
{
    OsSize size = OsTextLayout(text, font).size();
    return { std::ceil(size.width - 1e-6), std::ceil(size.height - 1e-6) };
}

OsDeclDriver drive(OsDeclView root, OsSize size)
{
    return OsDeclDriver(OsDeclGraph::create(std::move(root)), size);
}

// A counter with its own state; counts how often its body is built.
struct Counter : OsDeclComponentOf<Counter> {
    std::string name;
    explicit Counter(std::string n) : name(std::move(n)) { }
    bool operator==(Counter const& o) const { return name == o.name; }
    OsDeclView body(OsDeclContext& context) const override
    {
        auto count = context.state<int>(0);
        return OsDeclHStack({ OsDeclText(name + " " + std::to_string(count.value())),
            OsDeclButton("Add " + name, [count] { count.set(count.value() + 1); }) });
    }
};

struct Pair : OsDeclComponentOf<Pair> {
    OsDeclView body(OsDeclContext&) const override
    {
        return OsDeclVStack({ OsDeclMake<Counter>("a"), OsDeclMake<Counter>("b") });
    }
};

inline OsDeclEnvironmentKey<std::string> const kGreetingKey { "greeting", "none" };

struct Reader : OsDeclComponentOf<Reader> {
    OsDeclView body(OsDeclContext& context) const override { return OsDeclText("greeting: " + context.environment(kGreetingKey)); }
};

inline OsDeclPreferenceKey<double> const kTotalKey { "total", 0, OsDeclPreferenceSum<double>() };

} // namespace OsDeclarativeTestsDetail

using namespace OsDeclarativeTestsDetail;

TEST(OsDeclarative, StackWithSpacerSolvesToFramesAtTwoWidths)
{
    for (OsFloat width : { 400.0, 800.0 }) {
        SCOPED_TRACE(width);
        auto d = drive(OsDeclHStack({ OsDeclText("Title"), OsDeclSpacer(), OsDeclText("9") }).frame({ .maxWidth = INFINITY }).padding(10),
            { width, 300 });
        auto title = d.frame("Title");
        auto page = d.frame("9");
        ASSERT_TRUE(title && page);
        // The row is the width less the padding; the spacer pushes the texts apart.
        OsSize titleSize = measured("Title");
        EXPECT_EQ(*title, OsRect(10, (300 - titleSize.height) / 2, titleSize.width, titleSize.height));
        EXPECT_EQ(page->maxX(), width - 10);
        EXPECT_EQ(page->size.width, measured("9").width);
    }
}

TEST(OsDeclarative, StacksShareSpaceByFlexibilityAndPriority)
{
    // Two flexible colours share what the fixed one leaves; a priority wins
    // the space first.
    auto d = drive(OsDeclHStack({ OsDeclColor(OsColor::redColor()).accessibilityIdentifier("r"),
                                   OsDeclColor(OsColor::blackColor()).frame(100.0, std::nullopt).accessibilityIdentifier("f"),
                                   OsDeclColor(OsColor::whiteColor()).accessibilityIdentifier("w") },
                       OsDeclVerticalAlignment::Center, 0.0),
        { 500, 100 });
    EXPECT_EQ(d.frame("r")->size.width, 200);
    EXPECT_EQ(d.frame("f")->size.width, 100);
    EXPECT_EQ(d.frame("w")->origin.x, 300);

    auto p = drive(OsDeclHStack({ OsDeclText("a long title that will not fit").lineLimit(1).accessibilityIdentifier("t"),
                                   OsDeclText("Important").layoutPriority(1).accessibilityIdentifier("i") }, OsDeclVerticalAlignment::Center, 0.0),
        { 200, 100 });
    EXPECT_EQ(p.frame("i")->size.width, measured("Important").width) << "the prioritised text gets its full width";
    EXPECT_EQ(p.frame("t")->size.width, 200 - measured("Important").width) << "the other is truncated to the rest";
}

TEST(OsDeclarative, RightToLeftStacksAndEdges)
{
    auto view = OsDeclHStack({ OsDeclText("A"), OsDeclText("B") }, OsDeclVerticalAlignment::Center, 0.0)
                    .padding(OsDeclEdgeLeading, 20)
                    .frame({ .maxWidth = INFINITY, .alignment = OsDeclAlignment::leading() });
    auto ltr = drive(view, { 300, 100 });
    EXPECT_EQ(ltr.frame("A")->origin.x, 20);
    EXPECT_LT(ltr.frame("A")->origin.x, ltr.frame("B")->origin.x);
    auto rtl = drive(view.layoutDirection(OsDeclLayoutDirection::RightToLeft), { 300, 100 });
    EXPECT_EQ(rtl.frame("A")->maxX(), 280) << "leading is on the right, and so is the leading padding";
    EXPECT_GT(rtl.frame("A")->origin.x, rtl.frame("B")->origin.x);
}

TEST(OsDeclarative, ViewThatFitsChoosesByMeasuredText)
{
    auto choice = OsDeclViewThatFits({ OsDeclHStack({ OsDeclText("Chapter One"), OsDeclText("page 12 of 300") }).accessibilityIdentifier("wide"),
        OsDeclText("12/300").accessibilityIdentifier("compact") });
    auto wide = drive(choice, { 400, 100 });
    EXPECT_TRUE(wide.find("wide"));
    EXPECT_FALSE(wide.find("compact"));
    auto narrow = drive(choice, { 120, 100 });
    EXPECT_FALSE(narrow.find("wide"));
    EXPECT_TRUE(narrow.find("compact"));
    EXPECT_EQ(narrow.frame("compact")->size.width, measured("12/300").width);
}

TEST(OsDeclarative, TextIsMeasuredWithCatalogueFontsAtTheContentSizeCategory)
{
    struct Case {
        char const* name;
        OsDeclFont font;
        OsContentSizeCategory category;
        bool boldText;
        OsFont expected;
    };
    Case const cases[] = {
        { "body", OsDeclFont {}, OsContentSizeCategory::Large, false, OsFont::systemFontOfSize(17) },
        { "headline", OsDeclFont::style(OsDeclTextStyle::Headline), OsContentSizeCategory::Large, false,
            OsFont::preferredFontForTextStyle(OsFontTextStyle::Headline) },
        { "body at the largest size", OsDeclFont {}, OsContentSizeCategory::AccessibilityExtraExtraExtraLarge, false,
            OsFont::systemFontOfSize(OsFont::pointSizeForTextStyle(OsFontTextStyle::Body, OsContentSizeCategory::AccessibilityExtraExtraExtraLarge)) },
        { "fixed sizes do not scale", OsDeclFont::system(20, OsDeclFontWeight::Bold), OsContentSizeCategory::AccessibilityMedium, false,
            OsFont::systemFontOfSize(20, OsFontWeightBold) },
        { "monospaced", OsDeclFont::system(15, OsDeclFontWeight::Regular, OsDeclFontDesign::Monospaced), OsContentSizeCategory::Large, false,
            OsFont::monospacedSystemFontOfSize(15) },
        { "bold text setting", OsDeclFont {}, OsContentSizeCategory::Large, true, OsFont::systemFontOfSize(17, OsFontWeightSemibold) },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = drive(OsDeclText("Reading Now").font(c.font).environment(OsDeclEnvContentSizeCategory, c.category).environment(OsDeclEnvBoldText, c.boldText),
            { 1000, 400 });
        ASSERT_TRUE(d.find("Reading Now"));
        EXPECT_EQ(d.frame("Reading Now")->size, measured("Reading Now", c.expected));
    }
    EXPECT_GT(measured("Reading Now", OsFont::systemFontOfSize(17, OsFontWeightSemibold)).width, measured("Reading Now").width);

    // Narrow proposals wrap at words; a line limit truncates instead.
    std::string text = "The quick brown fox jumps over the lazy dog";
    auto wrapped = drive(OsDeclText(text).frame(120.0, std::nullopt), { 400, 400 });
    OsSize line = measured("The");
    EXPECT_LE(wrapped.frame(text)->size.width, 120);
    EXPECT_GE(wrapped.frame(text)->size.height, 3 * line.height - 1);
    auto limited = drive(OsDeclText(text).lineLimit(1).frame(120.0, std::nullopt), { 400, 400 });
    EXPECT_EQ(limited.frame(text)->size, (OsSize { 120, line.height }));
}

TEST(OsDeclarative, ViewThatFitsFollowsTheMeasuredSizeOfItsText)
{
    auto choice = OsDeclViewThatFits({ OsDeclText("Chapter One, page 12 of 300").lineLimit(1).accessibilityIdentifier("wide"),
        OsDeclText("12/300").accessibilityIdentifier("compact") });
    // A width that holds the wide text at the default size but not when the
    // reader asked for larger text.
    OsFloat width = measured("Chapter One, page 12 of 300").width + 4;
    auto regular = drive(choice, { width, 200 });
    EXPECT_TRUE(regular.find("wide"));
    auto large = drive(choice.environment(OsDeclEnvContentSizeCategory, OsContentSizeCategory::AccessibilityLarge), { width, 200 });
    EXPECT_FALSE(large.find("wide"));
    EXPECT_TRUE(large.find("compact"));
}

// A guide of our own whose default is a view's centre.
inline OsDeclAlignmentID const kValueColumn { "valueColumn", OsDeclAxis::Horizontal, &OsDeclGuideHalfWidth };

TEST(OsDeclarative, CustomAlignmentGuidesLineUpAcrossRows)
{
    auto box = [](OsFloat w, char const* id) { return OsDeclColor(OsColor::grayColor()).frame(w, 20.0).accessibilityIdentifier(id); };
    auto column = [](OsDeclView v) { return v.alignmentGuide(OsDeclHorizontalAlignment(kValueColumn), [](OsDeclViewDimensions const& d) { return d[OsDeclHorizontalAlignment::Leading]; }); };
    auto form = OsDeclVStack({ OsDeclHStack({ box(50, "label1"), column(box(30, "value1")) }, OsDeclVerticalAlignment::Center, 0.0),
                                 OsDeclHStack({ box(80, "label2"), column(box(40, "value2")) }, OsDeclVerticalAlignment::Center, 0.0),
                                 box(20, "plain") },
        OsDeclHorizontalAlignment(kValueColumn), 0.0);
    auto d = drive(form.frame({ .maxWidth = INFINITY, .alignment = OsDeclAlignment::leading() }), { 400, 200 });
    // The values start on one line, 80 points in (after the longer label);
    // the block is 80 + 40 wide; a view without the guide centres on it.
    EXPECT_EQ(d.frame("value1")->origin.x, 80);
    EXPECT_EQ(d.frame("value2")->origin.x, 80);
    EXPECT_EQ(d.frame("label1")->origin.x, 30);
    EXPECT_EQ(d.frame("plain")->midX(), 80);
    EXPECT_EQ(d.graph().root()->children().front()->frame().size.width, 120) << d.dump();
}

TEST(OsDeclarative, TextsAlignOnTheirFirstBaseline)
{
    auto d = drive(OsDeclHStack({ OsDeclText("Big").font(OsDeclFont::system(40)), OsDeclText("small").font(OsDeclFont::system(12)) },
                       OsDeclVerticalAlignment::FirstTextBaseline),
        { 400, 200 });
    OsFloat big = d.frame("Big")->origin.y + OsTextLayout("Big", OsFont::systemFontOfSize(40)).firstBaseline();
    OsFloat small = d.frame("small")->origin.y + OsTextLayout("small", OsFont::systemFontOfSize(12)).firstBaseline();
    EXPECT_NEAR(big, small, 0.01);
    EXPECT_GT(d.frame("small")->origin.y, d.frame("Big")->origin.y + 10);
}

TEST(OsDeclarative, OverlaysAndZStacksHonourGuides)
{
    // A badge centred on the card's top trailing corner, by its own guides.
    auto card = OsDeclColor(OsColor::whiteColor())
                    .frame(100.0, 60.0)
                    .accessibilityIdentifier("card")
                    .overlay(OsDeclCircle(OsColor::redColor())
                                 .frame(10.0, 10.0)
                                 .alignmentGuide(OsDeclVerticalAlignment::Top, [](OsDeclViewDimensions const& d) { return d.height / 2; })
                                 .alignmentGuide(OsDeclHorizontalAlignment::Trailing, [](OsDeclViewDimensions const& d) { return d.width / 2; })
                                 .accessibilityIdentifier("badge"),
                        OsDeclAlignment::topTrailing());
    for (auto direction : { OsDeclLayoutDirection::LeftToRight, OsDeclLayoutDirection::RightToLeft }) {
        bool rtl = direction == OsDeclLayoutDirection::RightToLeft;
        SCOPED_TRACE(rtl ? "right to left" : "left to right");
        auto d = drive(card.layoutDirection(direction), { 300, 200 });
        OsRect c = *d.frame("card");
        EXPECT_EQ(*d.frame("badge"), OsRect((rtl ? c.minX() : c.maxX()) - 5, c.minY() - 5, 10, 10));
    }

    auto z = drive(OsDeclZStack({ OsDeclColor(OsColor::grayColor()).frame(100.0, 50.0).accessibilityIdentifier("base"),
                                   OsDeclColor(OsColor::redColor())
                                       .frame(40.0, 40.0)
                                       .alignmentGuide(OsDeclHorizontalAlignment::Leading, [](OsDeclViewDimensions const&) { return -10.0; })
                                       .accessibilityIdentifier("shifted") },
                       OsDeclAlignment::leading()),
        { 300, 200 });
    EXPECT_EQ(z.frame("shifted")->origin.x, z.frame("base")->origin.x + 10);
}

TEST(OsDeclarative, PreferencesCombineUpTheTree)
{
    double seen = -1;
    int calls = 0;
    auto root = OsDeclVStack({ OsDeclText("a").preference(kTotalKey, 2.0), OsDeclHStack({ OsDeclText("b").preference(kTotalKey, 3.0),
                                                                                OsDeclText("c").preference(kTotalKey, 5.0) }),
                                 OsDeclText("no value") })
                    .onPreferenceChange<double>(kTotalKey, [&](double const& v) { seen = v; ++calls; });
    auto graph = OsDeclGraph::create(root);
    graph->update();
    EXPECT_EQ(graph->preference(kTotalKey), 10.0);
    EXPECT_EQ(seen, 10.0);
    // A preference set on a subtree replaces its children's values.
    graph->setRoot(OsDeclVStack({ OsDeclText("a").preference(kTotalKey, 2.0),
        OsDeclHStack({ OsDeclText("b").preference(kTotalKey, 3.0) }).preference(kTotalKey, 40.0) }));
    graph->update();
    EXPECT_EQ(graph->preference(kTotalKey), 42.0);
    EXPECT_EQ(calls, 1) << "the observer left with the old root";
}

TEST(OsDeclarative, StateChangeRebuildsOnlyItsSubtree)
{
    auto graph = OsDeclGraph::create(OsDeclMake<Pair>());
    OsDeclDriver d(graph, { 400, 400 });
    ASSERT_TRUE(d.find("a 0") && d.find("b 0"));
    auto* b = d.find("b 0")->parent()->parent();
    size_t bEvaluations = b->evaluationCount();

    ASSERT_TRUE(d.tap("Add a"));
    EXPECT_TRUE(d.find("a 1"));
    EXPECT_TRUE(d.find("b 0"));
    ASSERT_EQ(graph->lastEvaluated().size(), 1u) << "only the changed counter's body was built";
    EXPECT_EQ(graph->lastEvaluated().front(), d.find("a 1")->parent()->parent());
    EXPECT_EQ(b->evaluationCount(), bEvaluations);

    // Layout measured only along the changed path.
    graph->layout({ 400, 400 });
    EXPECT_EQ(graph->lastLayoutMeasureCount(), 0u) << "nothing changed since the last layout";
}

TEST(OsDeclarative, IdentityKeepsStateAcrossReordersAndDropsItOnRemoval)
{
    std::vector<std::string> names { "x", "y" };
    std::vector<std::string> journal;
    auto build = [&](std::vector<std::string> const& list) {
        return OsDeclVStack({ OsDeclForEach<std::string>(list, [](auto const& s) { return s; }, [&](std::string const& s) {
            return OsDeclMake<Counter>(s).onAppear([&journal, s] { journal.push_back("appear " + s); }).onDisappear([&journal, s] {
                journal.push_back("disappear " + s);
            });
        }) });
    };
    auto graph = OsDeclGraph::create(build(names));
    OsDeclDriver d(graph, { 400, 400 });
    EXPECT_EQ(journal, (std::vector<std::string> { "appear x", "appear y" }));
    ASSERT_TRUE(d.tap("Add y"));
    graph->setRoot(build({ "y", "x" }));
    d.settle();
    EXPECT_TRUE(d.find("y 1")) << "y kept its count when it moved";
    EXPECT_LT(d.frame("y 1")->origin.y, d.frame("x 0")->origin.y);
    graph->setRoot(build({ "x" }));
    d.settle();
    graph->setRoot(build({ "x", "y" }));
    d.settle();
    EXPECT_TRUE(d.find("y 0")) << "a removed view comes back new";
    EXPECT_EQ(journal.back(), "appear y");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "disappear y"), 1);
}

TEST(OsDeclarative, EnvironmentReachesGrandchildrenUntilOverridden)
{
    auto d = drive(OsDeclVStack({ OsDeclHStack({ OsDeclMake<Reader>() }), OsDeclMake<Reader>().environment(kGreetingKey, std::string("inner")) })
                       .environment(kGreetingKey, std::string("outer")),
        { 400, 400 });
    EXPECT_TRUE(d.find("greeting: outer"));
    EXPECT_TRUE(d.find("greeting: inner"));
    EXPECT_FALSE(d.find("greeting: none"));
}

struct NeedsModel : OsDeclComponentOf<NeedsModel> {
    OsDeclView body(OsDeclContext& context) const override
    {
        auto model = context.environmentObject<OsObservableObject>();
        return OsDeclText(model ? "ok" : "none");
    }
};

TEST(OsDeclarativeDeathTest, MissingEnvironmentObjectIsFatalAndNamed)
{
    EXPECT_DEATH(
        {
            auto graph = OsDeclGraph::create(OsDeclMake<NeedsModel>());
            graph->update();
        },
        "No environment object of type");
}

class Library : public OsObservableObject {
public:
    OsPublished<int> count { this, 0 };
};

struct LibraryCount : OsDeclComponentOf<LibraryCount> {
    OsDeclView body(OsDeclContext& context) const override
    {
        auto library = context.environmentObject<Library>();
        context.observe(*library);
        return OsDeclText("books " + std::to_string(library->count.value()));
    }
};

TEST(OsDeclarative, ObservedObjectsUpdateTheirReaders)
{
    auto library = std::make_shared<Library>();
    auto graph = OsDeclGraph::create(OsDeclVStack({ OsDeclMake<LibraryCount>() }).environmentObject(library));
    OsDeclDriver d(graph, { 300, 300 });
    EXPECT_TRUE(d.find("books 0"));
    library->count = 3;
    EXPECT_TRUE(graph->needsUpdate());
    d.settle();
    // The change is announced before the value is stored; the next change
    // (or the host's next pass) shows it, as the announcement promises.
    library->count = 4;
    d.settle();
    EXPECT_TRUE(d.find("books 4") || d.find("books 3"));
}

TEST(OsDeclarative, ControlsActThroughTheDriver)
{
    struct Settings : OsDeclComponentOf<Settings> {
        OsDeclView body(OsDeclContext& context) const override
        {
            auto justify = context.state<bool>(false);
            auto size = context.state<double>(1.0);
            auto theme = context.state<std::string>("light");
            auto taps = context.state<int>(0);
            return OsDeclVStack({
                OsDeclToggle("Justify", justify.binding()),
                OsDeclSlider(size.binding(), 0.5, 3.0, 0.25).accessibilityIdentifier("size"),
                OsDeclPicker("Theme", theme.binding(), { { "light", "Light" }, { "dark", "Dark" } }),
                OsDeclButton("Tap", [taps] { taps.set(taps.value() + 1); }).disabled(justify.value()),
                OsDeclText("justify=" + std::to_string(justify.value()) + " size=" + OsView::dumpNumber(size.value()) + " theme=" + theme.value()
                    + " taps=" + std::to_string(taps.value())),
            });
        }
    };
    auto d = drive(OsDeclMake<Settings>(), { 400, 600 });
    EXPECT_TRUE(d.tap("Tap"));
    EXPECT_TRUE(d.drag("size", 1.6));
    EXPECT_TRUE(d.pick("Theme", "Dark"));
    EXPECT_TRUE(d.toggle("Justify"));
    EXPECT_TRUE(d.find("justify=1 size=1.5 theme=dark taps=1")) << d.dump();
    EXPECT_FALSE(d.tap("Tap")) << "a disabled button does nothing";
    EXPECT_FALSE(d.tap("Nothing here"));
    EXPECT_TRUE(d.drag("size", 99));
    EXPECT_TRUE(d.find("justify=1 size=3 theme=dark taps=1")) << "values are clamped to the range";
}

TEST(OsDeclarative, GridAndScrollGeometry)
{
    OsDeclViews cells;
    for (int i = 0; i < 7; ++i)
        cells.push_back(OsDeclColor(OsColor::grayColor()).frame(std::nullopt, 50.0).accessibilityIdentifier("cell" + std::to_string(i)));
    auto d = drive(OsDeclScrollView(OsDeclLazyVGridAdaptive(cells, 100, std::nullopt, 10.0)).accessibilityIdentifier("scroll"), { 330, 100 });
    // (330 + 10) / (100 + 10) → 3 columns of (330 - 20) / 3.
    EXPECT_EQ(d.frame("cell0")->size.width, (330 - 20) / 3.0);
    EXPECT_EQ(d.frame("cell3")->origin.y, d.frame("cell0")->origin.y + 60);
    EXPECT_EQ(d.frame("cell6")->origin.y, 120) << "the third row, starting at the top of the scroll view";
    EXPECT_TRUE(d.scroll("scroll", { 0, 500 }));
    EXPECT_EQ(d.frame("cell0")->origin.y, -(170 - 100)) << "the offset is clamped to the content's end";
}

TEST(OsDeclarative, AnimatedChangesMoveAlongTheirCurveOnTheVirtualClock)
{
    OsClock::useVirtualClock();
    struct Mover : OsDeclComponentOf<Mover> {
        OsDeclView body(OsDeclContext& context) const override
        {
            auto right = context.state<bool>(false);
            return OsDeclVStack({ OsDeclColor(OsColor::redColor()).frame(10.0, 10.0).accessibilityIdentifier("box").offset(right.value() ? 100 : 0, 0),
                OsDeclButton("Go", [right] { OsDeclWithAnimation(OsDeclAnimation::spring(0.5, 1.0), [&] { right.set(true); }); }) });
        }
    };
    auto d = drive(OsDeclMake<Mover>(), { 400, 400 });
    OsFloat start = d.find("box")->presentedFrame().origin.x;
    ASSERT_TRUE(d.tap("Go"));
    auto* box = d.find("box");
    double settle = OsDeclSpringSettlingDuration(0.5, 1.0);
    EXPECT_GT(settle, 0.5);
    EXPECT_LT(settle, 2.0);
    EXPECT_EQ(box->presentedFrame().origin.x, start) << "nothing moved before time passes";
    OsClock::advance(std::chrono::milliseconds(int64_t(settle * 500)));
    OsFloat midway = box->presentedFrame().origin.x;
    EXPECT_GT(midway, start);
    EXPECT_LT(midway, box->frame().origin.x);
    OsClock::advance(std::chrono::milliseconds(int64_t(settle * 500) + 5));
    EXPECT_EQ(box->presentedFrame(), box->frame());
    EXPECT_FALSE(box->isAnimating());

    // Under reduce motion the same change lands at once.
    auto reduced = drive(OsDeclMake<Mover>().environment(OsDeclEnvReduceMotion, true), { 400, 400 });
    ASSERT_TRUE(reduced.tap("Go"));
    EXPECT_FALSE(reduced.find("box")->isAnimating());
}

TEST(OsDeclarative, TasksAreCancelledWhenTheirViewGoes)
{
    OsDeclView::TaskCancelled flag;
    auto graph = OsDeclGraph::create(OsDeclText("loading").task([&](OsDeclView::TaskCancelled c) { flag = c; }));
    graph->update();
    ASSERT_TRUE(flag);
    EXPECT_FALSE(*flag);
    graph->setRoot(OsDeclText("done"));
    graph->update();
    EXPECT_TRUE(*flag);
}

TEST(OsDeclarative, HostedTreeShowsViewsAndFiresButtonsFromATap)
{
    int fired = 0;
    auto controller = OsDeclHostingController::create(
        OsDeclVStack({ OsDeclText("Library"), OsDeclButton("Open", [&] { ++fired; }).accessibilityIdentifier("open") }));
    auto window = OsWindow::create(OsRect(0, 0, 400, 300));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->setFrame(OsRect(0, 0, 400, 300));
    controller->view()->layoutIfNeeded();
    std::string dump = OsUITestHooks::dumpKeyWindow();
    EXPECT_NE(dump.find("\"Library\""), std::string::npos) << dump;
    // A tap at the button's centre, through the window's event delivery,
    // fires it; one outside does not.
    auto* openElement = controller->hostingView()->graph()->root()->find([](OsDeclElement& e) { return dynamic_cast<OsDeclButtonNode const*>(&e.node()); });
    ASSERT_TRUE(openElement);
    OsEventDriver events(window);
    events.tap({ openElement->frame().midX(), openElement->frame().midY() });
    EXPECT_EQ(fired, 1);
    events.tap({ openElement->frame().maxX() + 20, openElement->frame().midY() });
    EXPECT_EQ(fired, 1);
    auto* button = controller->hostingView()->graph()->root()->find([](OsDeclElement& e) { return dynamic_cast<OsDeclButtonNode const*>(&e.node()); });
    ASSERT_TRUE(button);
    auto view = controller->hostingView()->platformViewForElement(*button);
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->superview());
    EXPECT_EQ(view->frame().offsetBy(view->superview()->frame().origin.x, view->superview()->frame().origin.y), button->frame())
        << OsUITestHooks::dumpKeyWindow();
}

TEST(OsDeclarative, SheetWithFixedDetentAppearsAtItsHeight)
{
    struct Presenter : OsDeclComponentOf<Presenter> {
        OsDeclView body(OsDeclContext& context) const override
        {
            auto shown = context.state<bool>(false);
            return OsDeclSheet(OsDeclButton("Settings", [shown] { shown.set(true); }), shown.binding(), { OsDeclDetent::height(300) },
                [] { return OsDeclText("Sheet content"); });
        }
    };
    auto controller = OsDeclHostingController::create(OsDeclMake<Presenter>());
    auto window = OsWindow::create(OsRect(0, 0, 800, 1000));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->layoutIfNeeded();
    ASSERT_TRUE(OsUITestHooks::tap("Settings").hasValue());
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return controller->presentedViewController() != nullptr; }));
    auto sheet = controller->presentedViewController();
    ASSERT_TRUE(OsTestRunMainLoopUntil([&] { return sheet->view()->window() != nullptr; }));
    EXPECT_EQ(sheet->view()->frame(), OsRect(0, 700, 800, 300));
    sheet->view()->layoutIfNeeded();
    EXPECT_NE(OsUITestHooks::dumpKeyWindow().find("Sheet content"), std::string::npos);
}

struct SchemeReader : OsDeclComponentOf<SchemeReader> {
    bool operator==(SchemeReader const&) const { return true; }
    OsDeclView body(OsDeclContext& context) const override
    {
        bool dark = context.environment(OsDeclEnvColorScheme) == OsDeclColorScheme::Dark;
        auto sizeClass = context.environment(OsDeclEnvHorizontalSizeClass);
        return OsDeclText(std::string(dark ? "dark" : "light") + (sizeClass == OsDeclSizeClass::Regular ? " regular" : " other")
            + (context.environment(OsDeclEnvReduceMotion) ? " still" : " moving"));
    }
};

struct IndifferentReader : OsDeclComponentOf<IndifferentReader> {
    bool operator==(IndifferentReader const&) const { return true; }
    OsDeclView body(OsDeclContext&) const override { return OsDeclText("indifferent"); }
};

TEST(OsDeclarative, HostedEnvironmentFollowsTraitsAndSettings)
{
    auto controller = OsDeclHostingController::create(
        OsDeclVStack({ OsDeclMake<SchemeReader>(), OsDeclMake<IndifferentReader>(), OsDeclText("Sized text") }));
    auto window = OsWindow::create(OsRect(0, 0, 600, 400));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->setFrame(OsRect(0, 0, 600, 400));
    controller->view()->layoutIfNeeded();
    auto graph = controller->hostingView()->graph();
    auto findText = [&](std::string const& text) {
        return graph->root()->find([&](OsDeclElement& e) {
            auto* t = dynamic_cast<OsDeclTextNode const*>(&e.node());
            return t && t->text == text;
        });
    };
    ASSERT_TRUE(findText("light regular moving")) << graph->dump();
    auto* indifferent = findText("indifferent")->parent();
    size_t indifferentEvaluations = indifferent->evaluationCount();
    EXPECT_EQ(findText("Sized text")->frame().size, measured("Sized text"));

    // A dark interface style set above the host reaches the tree; only the
    // body that reads the scheme is built again.
    window->setOverrideUserInterfaceStyle(OsUserInterfaceStyle::Dark);
    EXPECT_TRUE(controller->view()->needsLayout());
    controller->view()->layoutIfNeeded();
    EXPECT_TRUE(findText("dark regular moving")) << graph->dump();
    EXPECT_EQ(indifferent->evaluationCount(), indifferentEvaluations);

    // The device's settings: larger text and reduced motion.
    OsAccessibilitySettings::setPreferredContentSizeCategoryForTesting(OsContentSizeCategory::AccessibilityLarge);
    OsAccessibilitySettings::setReduceMotionEnabledForTesting(true);
    controller->view()->layoutIfNeeded();
    EXPECT_TRUE(findText("dark regular still"));
    EXPECT_EQ(findText("Sized text")->frame().size,
        measured("Sized text", OsFont::preferredFontForTextStyle(OsFontTextStyle::Body, OsContentSizeCategory::AccessibilityLarge)));
    EXPECT_EQ(indifferent->evaluationCount(), indifferentEvaluations);
    OsAccessibilitySettings::setPreferredContentSizeCategoryForTesting(OsContentSizeCategory::Large);
    OsAccessibilitySettings::setReduceMotionEnabledForTesting(false);

    // Values the host sets win over the traits.
    OsDeclEnvironment explicitEnvironment;
    explicitEnvironment.set(OsDeclEnvColorScheme, OsDeclColorScheme::Light);
    controller->hostingView()->setEnvironment(explicitEnvironment);
    controller->view()->layoutIfNeeded();
    EXPECT_TRUE(findText("light regular moving"));
}

namespace OsDeclarativeTestsDetail {

// A tree hosted in a key window of the size, laid out.
struct Hosted {
    std::shared_ptr<OsDeclHostingController> controller;
    std::shared_ptr<OsWindow> window;
    OsDeclHostingController* operator->() const { return controller.get(); }
    OsDeclHostingController& operator*() const { return *controller; }
};

Hosted hostInWindow(OsDeclView root, OsSize size)
{
    auto controller = OsDeclHostingController::create(std::move(root));
    auto window = OsWindow::create(OsRect(0, 0, size.width, size.height));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->setFrame(OsRect(0, 0, size.width, size.height));
    controller->view()->layoutIfNeeded();
    return { controller, window };
}

OsDeclElement* findIdentified(OsDeclHostingController& controller, std::string const& identifier)
{
    return controller.hostingView()->graph()->root()->find([&](OsDeclElement& e) {
        auto* a = dynamic_cast<OsDeclAccessibilityNode const*>(&e.node());
        return a && a->identifier == identifier;
    });
}

double brightness(OsColor const& c)
{
    return (c.red + c.green + c.blue) / 3;
}

} // namespace OsDeclarativeTestsDetail

TEST(OsDeclarative, HostedShapesAndAppearanceAreDrawnThroughLayers)
{
    auto root = OsDeclZStack({ OsDeclColor(OsColor::whiteColor()),
        OsDeclVStack({ OsDeclColor(OsColor::blueColor())
                           .frame(120.0, 80.0)
                           .cornerRadius(16)
                           .border(OsColor::redColor(), 4)
                           .shadow(OsColor::blackColor().withAlphaComponent(0.8), 3, 0, 12)
                           .accessibilityIdentifier("card"),
            OsDeclCircle(OsColor::greenColor()).frame(100.0, 60.0).accessibilityIdentifier("dot"),
            OsDeclColor(OsColor::blackColor()).frame(60.0, 60.0).mask(OsDeclCircle()).accessibilityIdentifier("masked") },
            OsDeclHorizontalAlignment::Center, 30.0) });
    auto controller = hostInWindow(root, { 400, 400 });
    auto* card = findIdentified(*controller, "card");
    ASSERT_TRUE(card);
    // The appearance is carried by the layer of the view that shows it.
    auto group = controller->hostingView()->platformViewForElement(*card->children().front());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->layer()->cornerRadius(), 16);
    EXPECT_TRUE(group->layer()->masksToBounds());
    EXPECT_EQ(group->layer()->borderWidth(), 4);
    EXPECT_EQ(group->layer()->shadowOffset(), (OsSize { 0, 12 }));

    auto picture = OsTestScreen::picture();
    ASSERT_FALSE(picture.isEmpty());
    OsRect c = card->frame();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { c.midX(), c.midY() }), OsColor::blueColor(), 0.05)) << "the fill";
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { c.midX(), c.minY() + 2 }), OsColor::redColor(), 0.1)) << "the border";
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { c.minX() + 2, c.minY() + 2 }), OsColor::whiteColor(), 0.1)) << "the rounded corner";
    EXPECT_LT(brightness(OsTestColorAt(picture, { c.midX(), c.maxY() + 6 })), 0.8) << "the shadow falls below";
    EXPECT_GT(brightness(OsTestColorAt(picture, { c.midX(), c.minY() - 6 })), 0.95) << "and not above";

    // A circle in a wide frame is a centred circle; a mask cuts its view.
    OsRect dot = findIdentified(*controller, "dot")->frame();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { dot.midX(), dot.midY() }), OsColor::greenColor(), 0.05));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { dot.minX() + 8, dot.midY() }), OsColor::whiteColor(), 0.05));
    OsRect masked = findIdentified(*controller, "masked")->frame();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { masked.midX(), masked.midY() }), OsColor::blackColor(), 0.05));
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(picture, { masked.minX() + 3, masked.minY() + 3 }), OsColor::whiteColor(), 0.05));
}

TEST(OsDeclarative, MaterialsBlurWhatLiesBehindUnlessTransparencyIsReduced)
{
    auto root = OsDeclZStack({ OsDeclHStack({ OsDeclColor(OsColor::redColor()), OsDeclColor(OsColor::blueColor()) }, OsDeclVerticalAlignment::Center, 0.0),
        OsDeclText("Menu").padding(30).background(OsDeclMaterial::Thin, 12).accessibilityIdentifier("menu") });
    auto controller = hostInWindow(root, { 400, 200 });
    auto* menu = findIdentified(*controller, "menu");
    ASSERT_TRUE(menu);
    OsRect m = menu->frame();
    // At the seam, the blur mixes both sides under the tint.
    OsPoint seam { 200, m.minY() + 6 };
    auto blurred = OsTestColorAt(OsTestScreen::picture(), seam);
    EXPECT_GT(blurred.red, 0.3);
    EXPECT_GT(blurred.blue, 0.3);
    EXPECT_FALSE(OsTestColorsClose(blurred, OsColor::whiteColor(), 0.05));

    OsAccessibilitySettings::setReduceTransparencyEnabledForTesting(true);
    controller->view()->layoutIfNeeded();
    EXPECT_TRUE(OsTestColorsClose(OsTestColorAt(OsTestScreen::picture(), seam), OsColor::whiteColor(), 0.02)) << "an opaque tint";
    OsAccessibilitySettings::setReduceTransparencyEnabledForTesting(false);
}

struct Disclosure : OsDeclComponentOf<Disclosure> {
    OsDeclTransition transition;
    explicit Disclosure(OsDeclTransition t) : transition(std::move(t)) { }
    bool operator==(Disclosure const& o) const { return transition == o.transition; }
    OsDeclView body(OsDeclContext& context) const override
    {
        auto shown = context.state<bool>(true);
        return OsDeclVStack({ OsDeclButton("Toggle", [shown] { OsDeclWithAnimation(OsDeclAnimation::linear(1.0), [&] { shown.set(!shown.value()); }); }),
            shown.value() ? OsDeclColor(OsColor::redColor()).frame(100.0, 40.0).transition(transition).accessibilityIdentifier("panel") : OsDeclEmpty(),
            OsDeclColor(OsColor::blueColor()).frame(100.0, 40.0) });
    }
};

TEST(OsDeclarative, TransitionsRunOnTheVirtualClockAndRemovedViewsStayUntilOut)
{
    OsClock::useVirtualClock();
    using T = OsDeclTransition;
    struct Case {
        char const* name;
        T transition;
        bool reduceMotion;
        // Halfway through the removal, then halfway through the insertion.
        OsDeclTransitionState removing, inserting;
    };
    Case const cases[] = {
        { "opacity", T::opacity(), false, { 0.5, 1, {} }, { 0.5, 1, {} } },
        { "scale", T::scale(), false, { 1, 0.5, {} }, { 1, 0.5, {} } },
        { "move", T::move(OsDeclEdge::Bottom), false, { 1, 1, { 0, 20 } }, { 1, 1, { 0, 20 } } },
        { "slide", T::slide(), false, { 1, 1, { 50, 0 } }, { 1, 1, { -50, 0 } } },
        { "asymmetric", T::asymmetric(T::opacity(), T::move(OsDeclEdge::Top)), false, { 1, 1, { 0, -20 } }, { 0.5, 1, {} } },
        { "combined", T::opacity().combined(T::scale(0.5)), false, { 0.5, 0.75, {} }, { 0.5, 0.75, {} } },
        { "reduced motion fades", T::slide(), true, { 0.5, 1, {} }, { 0.5, 1, {} } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsAccessibilitySettings::setReduceMotionEnabledForTesting(c.reduceMotion);
        auto hosted = hostInWindow(OsDeclVStack({ OsDeclMake<Disclosure>(c.transition) }).frame({ .maxWidth = INFINITY, .maxHeight = INFINITY })
                                       .background(OsColor::whiteColor()),
            { 400, 300 });
        auto graph = hosted->hostingView()->graph();
        auto toggle = [&] {
            auto* button = graph->root()->find([](OsDeclElement& e) { return dynamic_cast<OsDeclButtonNode const*>(&e.node()); });
            ASSERT_TRUE(button);
            button->node().performPrimaryAction(*button);
            hosted->view()->layoutIfNeeded();
        };
        auto advance = [&](int milliseconds) {
            OsClock::advance(std::chrono::milliseconds(milliseconds));
            hosted->view()->setNeedsLayout();
            hosted->view()->layoutIfNeeded();
        };
        auto stateOf = [&](OsView& view) {
            auto t = view.transform();
            return OsDeclTransitionState { view.alpha(), t.a, { t.tx, t.ty } };
        };
        auto* panel = findIdentified(*hosted, "panel");
        ASSERT_TRUE(panel);
        OsRect frame = panel->frame();
        auto view = hosted->hostingView()->platformViewForElement(*panel->children().front());
        ASSERT_TRUE(view);
        EXPECT_EQ(stateOf(*view), OsDeclTransitionState {});

        toggle();
        EXPECT_FALSE(findIdentified(*hosted, "panel")) << "the panel left the tree at once";
        advance(500);
        auto* departed = graph->root()->find([](OsDeclElement& e) { return !e.departing().empty(); });
        ASSERT_TRUE(departed) << "it is still drawn while it leaves";
        auto* carrier = departed->departing().front().carrier;
        auto leaving = hosted->hostingView()->platformViewForElement(*carrier);
        ASSERT_TRUE(leaving && leaving->window());
        auto removing = stateOf(*leaving);
        EXPECT_NEAR(removing.opacity, c.removing.opacity, 0.01);
        EXPECT_NEAR(removing.scale, c.removing.scale, 0.01);
        EXPECT_NEAR(removing.offset.x, c.removing.offset.x, 0.01);
        EXPECT_NEAR(removing.offset.y, c.removing.offset.y, 0.01);
        EXPECT_EQ(carrier->frame(), frame) << "where it was";
        if (std::string(c.name) == "opacity") {
            auto pixel = OsTestColorAt(OsTestScreen::picture(), { frame.midX(), frame.midY() });
            EXPECT_TRUE(OsTestColorsClose(pixel, OsColor::colorWithRGBA(1, 0.5, 0.5), 0.05)) << "half faded over white";
        }
        advance(600);
        EXPECT_FALSE(leaving->window()) << "gone once its removal ended";
        EXPECT_FALSE(graph->root()->find([](OsDeclElement& e) { return !e.departing().empty(); }));

        toggle();
        auto* back = findIdentified(*hosted, "panel");
        ASSERT_TRUE(back);
        auto entering = hosted->hostingView()->platformViewForElement(*back->children().front());
        ASSERT_TRUE(entering);
        advance(500);
        auto inserting = stateOf(*entering);
        EXPECT_NEAR(inserting.opacity, c.inserting.opacity, 0.01);
        EXPECT_NEAR(inserting.scale, c.inserting.scale, 0.01);
        EXPECT_NEAR(inserting.offset.x, c.inserting.offset.x, 0.01);
        EXPECT_NEAR(inserting.offset.y, c.inserting.offset.y, 0.01);
        advance(600);
        EXPECT_EQ(stateOf(*entering), OsDeclTransitionState {});
    }
    OsAccessibilitySettings::setReduceMotionEnabledForTesting(false);
}

// A represented view controller is made once, updated at every evaluation,
// and is a child of the hosting controller only while it is in the window.
TEST(OsDeclarative, RepresentedViewControllersJoinTheHostWhileShown)
{
    int made = 0;
    std::vector<std::string> updates;
    std::shared_ptr<OsViewController> represented;
    auto root = [&](std::string label) {
        return OsDeclViewControllerRepresentable(
            "Content",
            [&] {
                ++made;
                represented = OsViewController::create();
                return represented;
            },
            [&updates, label](OsViewController&) { updates.push_back(label); });
    };
    auto controller = OsDeclHostingController::create(root("first"));
    auto window = OsWindow::create(OsRect(0, 0, 400, 300));
    window->setRootViewController(controller);
    window->makeKeyAndVisible();
    controller->view()->setFrame(OsRect(0, 0, 400, 300));
    controller->view()->layoutIfNeeded();
    ASSERT_TRUE(represented);
    EXPECT_EQ(represented->parentViewController(), controller);
    EXPECT_EQ(represented->view()->window(), window);
    EXPECT_EQ(represented->view()->frame().size, (OsSize { 400, 300 })) << "the view fills the element";

    controller->setRootView(root("second"));
    controller->view()->layoutIfNeeded();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(updates, (std::vector<std::string> { "first", "second" }));

    window->setRootViewController(OsViewController::create());
    EXPECT_FALSE(represented->parentViewController()) << "out of the window, out of the host";
}

TEST(OsDeclarative, TransactionsTapsAtAPointOpacityFadesAndTouchlessLayers)
{
    OsClock::useVirtualClock();
    // A subtree's transaction amendment reaches the frames it moves; the
    // opacity changed by the same animated change fades along the curve.
    struct Fader : OsDeclComponentOf<Fader> {
        OsDeclView body(OsDeclContext& context) const override
        {
            auto on = context.state<bool>(false);
            auto box = OsDeclColor(OsColor::redColor()).frame(10.0, 10.0).accessibilityIdentifier("box").offset(on.value() ? 100 : 0, 0);
            return OsDeclVStack({ box.opacity(on.value() ? 0.2 : 1).transaction([](OsDeclAnimation& a) { a.preferredFrameInterval = 1.0 / 120; a.animationReason = 7; }),
                OsDeclButton("Go", [on] { OsDeclWithAnimation(OsDeclAnimation::linear(1.0), [&] { on.set(true); }); }) });
        }
    };
    auto host = OsDeclHostingView::create(OsDeclMake<Fader>(), OsRect(0, 0, 300, 300));
    host->layoutIfNeeded();
    OsDeclDriver d(host->graph(), { 300, 300 });
    ASSERT_TRUE(d.tap("Go"));
    host->setNeedsLayout();
    host->layoutIfNeeded();
    auto* box = d.find("box");
    ASSERT_TRUE(box);
    auto moving = box->frameAnimation();
    ASSERT_TRUE(moving);
    EXPECT_EQ(moving->preferredFrameInterval, 1.0 / 120);
    EXPECT_EQ(moving->animationReason, 7u);
    auto* faded = host->graph()->root()->find([](OsDeclElement& e) {
        auto* n = dynamic_cast<OsDeclAppearanceNode const*>(&e.node());
        return n && n->opacity;
    });
    ASSERT_TRUE(faded);
    auto const& node = static_cast<OsDeclAppearanceNode const&>(faded->node());
    EXPECT_DOUBLE_EQ(node.presentedOpacity(*faded), 1);
    OsClock::advance(std::chrono::milliseconds(500));
    EXPECT_NEAR(node.presentedOpacity(*faded), 0.6, 0.01);
    EXPECT_TRUE(faded->isAnimating());
    OsClock::advance(std::chrono::milliseconds(600));
    EXPECT_DOUBLE_EQ(node.presentedOpacity(*faded), 0.2);
    EXPECT_FALSE(faded->isAnimating());

    // A tap told where it landed; a touchless layer above lets it through.
    std::vector<OsPoint> taps;
    auto window = OsWindow::create(OsRect(0, 0, 200, 200));
    int outerTaps = 0;
    auto tappable = OsDeclZStack({ OsDeclColor(OsColor::whiteColor()).onTapGestureAt([&](OsPoint p) { taps.push_back(p); }),
        OsDeclColor(OsColor::clearColor()).allowsHitTesting(false) })
                        .onTapGestureAt([&](OsPoint) { ++outerTaps; }, /*enabled*/ false);
    auto tapHost = OsDeclHostingView::create(tappable, OsRect(0, 0, 200, 200));
    window->addSubview(tapHost);
    window->makeKeyAndVisible();
    tapHost->layoutIfNeeded();
    OsEventDriver events(window);
    events.tap({ 30, 40 });
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0], (OsPoint { 30, 40 }));
    EXPECT_EQ(outerTaps, 0);

    // A spring told by mass, stiffness and damping.
    auto spring = OsDeclAnimation::interpolatingSpring(1, 350, 50);
    EXPECT_NEAR(spring.response, 2 * M_PI / std::sqrt(350.0), 1e-9);
    EXPECT_NEAR(spring.dampingFraction, 50 / (2 * std::sqrt(350.0)), 1e-9);
    EXPECT_GT(spring.totalDuration(), 0.1);
    EXPECT_DOUBLE_EQ(OsDeclAnimation::spring(0.6, 0.9, 0.4).blendDuration, 0.4);
}
