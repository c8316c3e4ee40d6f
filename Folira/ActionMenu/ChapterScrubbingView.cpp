#include "ChapterScrubbingView.h"

#include "ActionMenuDataSource.h"
#include "ChapterScrubbingState.h"
#include "ChromeAnimations.h"
#include "ChromeStyle.h"
#include "OsConstants.h"
#include "OsLog.h"
#include "OsViewContainerView.h"
#include "PageFramedAndBordered.h"
#include "PageSnapshotLoader.h"
#include "REActionMenuState.h"
#include "ScrubPageViews.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ChapterScrubbingViewDetail {

OsLog const& stripLog()
{
    static OsLog const log("com.kestrane.Folira", "Folira/ChapterScrubbingView");
    return log;
}

// A linear map from one closed range onto another, kept inside the target.
double stripNormalize(double value, double fromLow, double fromHigh, double toLow, double toHigh)
{
    if (!(fromHigh > fromLow))
        return toLow;
    double mapped = toLow + (value - fromLow) / (fromHigh - fromLow) * (toHigh - toLow);
    return std::clamp(mapped, std::min(toLow, toHigh), std::max(toLow, toHigh));
}

OsDeclView spacerView(double width)
{
    SpacerView spacer;
    spacer.width = width;
    return OsDeclView(std::make_shared<SpacerView const>(spacer));
}

} // namespace ChapterScrubbingViewDetail

using namespace ChapterScrubbingViewDetail;

double ChapterScrubbingView::dragOffset(double delta, bool rightToLeft)
{
    if (!std::isfinite(delta))
        delta = 0;
    double e = std::min(std::fabs(delta) / 0.3, 1.0);
    double amount = std::sin(e * std::numbers::pi / 2) * fanLimit * 7;
    double d = rightToLeft ? -delta : delta;
    return d > 0 ? -amount : amount;
}

ChapterScrubbingView::Strip ChapterScrubbingView::strip(Phase phase, double delta, bool rightToLeft, int64_t n, double width)
{
    if (!std::isfinite(delta))
        delta = 0;
    double d = rightToLeft ? -delta : delta;
    double offset = dragOffset(delta, rightToLeft);
    Strip s;
    switch (phase) {
    case Phase::open:
        s.start = 0;
        break;
    case Phase::animating:
        s.start = std::floor(animationSpacing * double(n) + width);
        if (d > 0)
            s.start = -s.start;
        break;
    case Phase::page:
    case Phase::chapter:
        s.start = std::floor(offset);
        break;
    case Phase::idle:
        s.start = 0;
        break;
    }
    if (phase == Phase::animating)
        s.step = animationSpacing;
    else
        s.step = n > 0 ? std::min(fanLimit, std::ceil(std::fabs(s.start) / double(n))) : 0;
    if (d < 0)
        s.step = -s.step;
    switch (phase) {
    case Phase::open: s.shadowRadius = 0; break;
    case Phase::animating: s.shadowRadius = 3; break;
    case Phase::page:
    case Phase::chapter: s.shadowRadius = 3; break;
    case Phase::idle: s.shadowRadius = 0; break;
    }
    return s;
}

double ChapterScrubbingView::xPosition(Strip const& s, int64_t i, int64_t n)
{
    if (i == n - 1)
        return 0;
    return double(i) * s.step + s.start;
}

OsDeclAnimation ChapterScrubbingView::pageAnimation(bool menuOpen, int64_t i, int64_t n)
{
    if (menuOpen)
        return OsDeclAnimation::linear(0);
    int64_t last = n - 1;
    // A one-page strip has no range to spread the springs over.
    double stiffness = last > 0 ? stripNormalize(double(i), 0, double(last), 300, 400) : 300;
    double damping = last > 0 ? stripNormalize(double(i), 0, double(last), 35, 50) : 35;
    double f = n < 3 ? 0.7 : stripNormalize(double(n), 2, double(n - 1), 0.7, 1.0);
    if (n >= 3 && !(double(n - 1) > 2))
        f = 1.0;
    return interpolatingSpring(1, stiffness, damping, 0).delayed(0.05 / f * double(i));
}

std::pair<int64_t, int64_t> ChapterScrubbingView::spreadPair(int64_t p, bool rightToLeft)
{
    if (p == OsNotFound)
        return { OsNotFound, OsNotFound };
    std::pair<int64_t, int64_t> pair;
    if (p == 1)
        pair = { OsNotFound, 1 };
    else if (p % 2 != 0)
        pair = { p - 1, p };
    else
        pair = { p, p + 1 };
    if (rightToLeft)
        std::swap(pair.first, pair.second);
    return pair;
}

OsDeclView SpacerView::body(OsDeclContext&) const
{
    return OsDeclRectangle(OsColor::clearColor()).opacity(0).frame(width, std::nullopt);
}

OsDeclView ChapterScrubbingView::body(OsDeclContext& context) const
{
    // Loaders this view made for pages the state holds none for; they live
    // as long as the view.
    auto madeLoaders = context.state<std::shared_ptr<std::map<int64_t, std::shared_ptr<PageSnapshotLoader>>>>(
        std::make_shared<std::map<int64_t, std::shared_ptr<PageSnapshotLoader>>>());
    if (!actionMenuState || !state)
        return OsDeclEmpty();
    context.observe(*actionMenuState);
    context.observe(*state);

    auto self = *this;
    auto made = madeLoaders.value();
    return OsDeclGeometryReader([self, made](OsDeclGeometryProxy const& proxy) {
        auto const& menuState = self.actionMenuState->state().value();
        bool animating = menuState.isAnimatingChapterScrub();
        bool open = menuState.isOpen();
        auto scrubber = self.actionMenuState->scrubberState().value();
        double delta = animating ? self.actionMenuState->lastScrubberDelta().value() : self.actionMenuState->scrubberDelta().value();
        bool rightToLeft = self.dataSource && self.dataSource->isRightToLeft();
        bool spread = self.dataSource && self.dataSource->isSpread();
        auto pages = self.state->pageIndeces.value();
        int64_t n = int64_t(pages.size());
        Phase phase = open ? Phase::open
            : animating    ? Phase::animating
            : scrubber.isPaged() ? Phase::page
            : scrubber.isChapter() ? Phase::chapter
                                   : Phase::idle;
        Strip s = strip(phase, delta, rightToLeft, n, proxy.size.width);

        auto loaderFor = [&](int64_t page, bool loadNow) -> std::shared_ptr<PageSnapshotLoader> {
            if (auto found = self.state->pageImageLoaders.find(page); found != self.state->pageImageLoaders.end())
                return found->second;
            if (auto found = made->find(page); found != made->end())
                return found->second;
            auto loader = PageSnapshotLoader::create(self.dataSource, page, loadNow && page != OsNotFound);
            stripLog().info("created new loader for index {}", page);
            (*made)[page] = loader;
            return loader;
        };

        OsDeclViews layers;
        for (int64_t i = n - 1; i >= 0; --i) {
            int64_t page = pages[size_t(i)];
            double x = xPosition(s, i, n);
            stripLog().debug("makePageView for movement {} page {} @ x {} isLastPageOfExit? {}", self.actionMenuState->movementState().value().description(),
                page, x, i == n - 1);
            OsDeclView view;
            if (i == 0) {
                auto snapshot = osViewContainerView(self.bookContentSnapshotView).offset(0, self.contentRect.minY());
                PageFramedAndBorderedView framed;
                framed.chromeStyle = self.chromeStyle;
                framed.shadowRadius = s.shadowRadius;
                framed.content = snapshot;
                view = OsDeclView(std::make_shared<PageFramedAndBorderedView const>(std::move(framed)));
            } else if (spread) {
                auto [first, second] = spreadPair(page, rightToLeft);
                double gutter = self.dataSource->gutterWidth();
                double down = self.dataSource->contentInsetTop() + self.contentRect.minY();
                auto half = [&](int64_t number) {
                    ScrubPageContentView content;
                    content.chromeStyle = self.chromeStyle;
                    content.dataSource = self.dataSource;
                    content.pageSnapshotLoader = loaderFor(number, i == n - 1);
                    return OsDeclView(std::make_shared<ScrubPageContentView const>(std::move(content)))
                        .foregroundColor(OsColor::redColor().withAlphaComponent(0.3))
                        .offset(0, down);
                };
                auto row = OsDeclHStack({ spacerView(gutter), half(first), spacerView(gutter),
                                            half(second), spacerView(gutter) },
                    OsDeclVerticalAlignment::Top, 0.0);
                PageFramedAndBorderedView framed;
                framed.chromeStyle = self.chromeStyle;
                framed.shadowRadius = s.shadowRadius;
                framed.content = row;
                view = OsDeclView(std::make_shared<PageFramedAndBorderedView const>(std::move(framed)));
            } else {
                ScrubPageView pageView;
                pageView.chromeStyle = self.chromeStyle;
                pageView.dataSource = self.dataSource;
                pageView.pageSnapshotLoader = loaderFor(page, i == n - 1);
                pageView.size = proxy.size;
                pageView.contentRect = self.contentRect;
                pageView.shadowRadius = s.shadowRadius;
                view = OsDeclView(std::make_shared<ScrubPageView const>(std::move(pageView)));
            }
            auto animation = pageAnimation(open, i, n);
            layers.push_back(view.offset(x, 0).transaction([animation](OsDeclAnimation& a) { a = animation; }).id(std::to_string(i)));
        }
        return OsDeclZStack(layers);
    });
}
