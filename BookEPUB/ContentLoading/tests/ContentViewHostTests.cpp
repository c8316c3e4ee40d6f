#include "ContentLoadingTestSupport.h"
#include "ContentViewHost.h"
#include "OsLog.h"

namespace {

struct CLHostProbe {
    std::shared_ptr<ContentViewHost> host;
    int placeholders { 0 };
    int views { 0 };
    CLHostProbe()
    {
        host = ContentViewHost::create(clTestDocument("B", "c.xhtml", 4), [this](auto) { ++placeholders; }, [this](auto) { ++views; }, {}, {},
            [] { });
    }
};

} // namespace

TEST(ContentViewHost, TransitionsReportInvalidOrderButStillMove)
{
    using S = ContentViewHostState;
    struct Row { char const* name; S from; void (*operation)(ContentViewHost&); S to; bool fault; };
    Row const rows[] = {
        { "deferred from initial", S::initial, [](ContentViewHost& h) { h.contentViewDeferred(); }, S::placeholderViewAvailable, false },
        { "deferred twice", S::placeholderViewAvailable, [](ContentViewHost& h) { h.contentViewDeferred(); }, S::placeholderViewAvailable, false },
        { "deferred while preparing", S::preparingContentView, [](ContentViewHost& h) { h.contentViewDeferred(); }, S::preparingContentView, false },
        { "wait after placeholder", S::placeholderViewAvailable, [](ContentViewHost& h) { h.willWaitForContentView(); }, S::waitingOnContentView, false },
        { "wait from initial", S::initial, [](ContentViewHost& h) { h.willWaitForContentView(); }, S::waitingOnContentView, true },
        { "font from waiting", S::waitingOnContentView, [](ContentViewHost& h) { h.registeringFontWithContentView(); }, S::preparingContentView, false },
        { "font twice", S::preparingContentView, [](ContentViewHost& h) { h.registeringFontWithContentView(); }, S::preparingContentView, true },
        { "available from initial", S::initial, [](ContentViewHost& h) { h.contentViewAvailable(nullptr); }, S::contentViewAvailable, false },
        { "available twice", S::contentViewAvailable, [](ContentViewHost& h) { h.contentViewAvailable(nullptr); }, S::contentViewAvailable, true },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        CLHostProbe probe;
        probe.host->setState(row.from);
        OsLogStore::clear();
        row.operation(*probe.host);
        EXPECT_EQ(probe.host->state(), row.to);
        EXPECT_EQ(!OsLogStore::find("Invalid Transition").empty(), row.fault);
    }
    CLHostProbe a, b;
    EXPECT_FALSE(*a.host == *b.host);
    a.host->contentViewAvailable(nullptr);
    a.host->contentViewAvailable(nullptr);
    EXPECT_EQ(a.views, 2) << "every hand-over reaches the loader; the pool makes sure it happens once";
    EXPECT_EQ(ContentViewHostStateFromName("waitingOnContentView"), ContentViewHostState::waitingOnContentView);
    EXPECT_FALSE(ContentViewHostStateFromName("nope"));
}
