#include "REScrubberView.h"

#include "AccessibilityModifiers.h"
#include "ActionMenuDataSource.h"
#include "ChapterScrubbingState.h"
#include "ChromeMaterial.h"
#include "ChromeModifiers.h"
#include "ChromeStyle.h"
#include "ContrastingLeadingTrailingView.h"
#include "MenuItemButtonView.h"
#include "NavigationText.h"
#include "OsAccessibility.h"
#include "OsConstants.h"
#include "OsDispatch.h"
#include "OsRunLoop.h"
#include "PageNumberProviding.h"
#include "REActionMenuRowView.h"
#include "REActionMenuState.h"

#include <cmath>

namespace {
constexpr int64_t notFound = OsNotFound;

// The one pending announcement of the process: each change restarts it.
std::shared_ptr<OsTimer>& pendingAnnouncementTimer()
{
    static auto* slot = new std::shared_ptr<OsTimer>();
    return *slot;
}

std::string pageNameForPage(REActionMenuState& state, int64_t page)
{
    auto provider = state.pageNumberProvider();
    if (!provider)
        return {};
    int64_t offset = page == notFound || page < 1 ? 0 : page - 1;
    return provider->pageNameForPageOffset(offset);
}

bool isVertical(REActionMenuState& state)
{
    return state.dataSource() && state.dataSource()->isVerticalContentProgression();
}

// Runs on the next turn of the main queue, never during the render.
void nextTurn(std::function<void()> block)
{
    OsDispatchQueue::main()->async(std::move(block));
}

OsDeclView heightReporter(OsDeclPreferenceKey<OsFloat> const& key)
{
    return OsDeclGeometryReader([&key](OsDeclGeometryProxy const& geometry) {
        return OsDeclColor(OsColor::clearColor()).preference(key, geometry.size.height);
    });
}
}

REScrubberView::Derived REScrubberView::derive(REActionMenuState& state, ChromeStyle const& style, bool systemIsRTL, OsFloat length)
{
    Derived d;
    auto dataSource = state.dataSource();
    d.vertical = dataSource && dataSource->isVerticalContentProgression();
    d.bookRTL = dataSource && dataSource->isRightToLeft();
    auto scrubber = state.scrubberState().value();
    d.loading = state.pageCount().value() == notFound;
    if (d.loading)
        d.sliderState = SliderState::disabled;
    else if (!state.isScrubbing())
        d.sliderState = SliderState::idle;
    else
        d.sliderState = scrubber.isPaged() ? SliderState::fineBelow : SliderState::sliding;

    double position = state.scrubberPosition().value();
    if (!std::isfinite(position))
        position = 0;
    d.sliderPosition = sliderPosition(scrubber.isPaged(), state.scrubberMarkerController(), position);

    if (scrubber.isIdle()) {
        d.showsScrubbingOverlay = false;
    } else {
        auto const& movement = state.movementState().value().value;
        if (std::holds_alternative<BookMovementState::Flipping>(movement))
            d.showsScrubbingOverlay = false;
        else if (auto paging = std::get_if<BookMovementState::PageScrubbing>(&movement))
            d.showsScrubbingOverlay = paging->showOverlay;
        else if (auto chapter = std::get_if<BookMovementState::ChapterScrubbing>(&movement))
            d.showsScrubbingOverlay = chapter->showOverlay;
        else
            d.showsScrubbingOverlay = true;
    }

    // Only a scrub has a scrubbed page; at rest it is the current one.
    d.scrubbedPage = scrubber.isIdle() ? state.pageNumber().value() : state.pageForScrubPosition(position, std::nullopt, true);
    d.scrubbedPageName = pageNameForPage(state, d.scrubbedPage);
    if (dataSource)
        d.scrubbedChapterName = dataSource->chapterNameForPage(d.scrubbedPage);

    bool light = style.colorScheme.value() == OsDeclColorScheme::Light;
    d.primaryLabelColor = light ? OsColor::blackColor() : OsColor::whiteColor();
    OsColor contrast = OsColor::whiteColor();
    bool sameDirection = d.bookRTL == systemIsRTL;
    d.leadingColor = sameDirection ? d.primaryLabelColor : contrast;
    d.trailingColor = sameDirection ? contrast : d.primaryLabelColor;
    d.splitWidth = OsFloat((sameDirection ? position : 1 - position) * length);

    double start = state.scrubberStartingPosition();
    if (!std::isfinite(start))
        start = 0;
    if (!d.vertical && !sameDirection)
        start = 1 - start;
    d.tickOffset = OsFloat(start * length - length / 2);
    d.showsTick = d.showsScrubbingOverlay && d.tickOffset > 2 - length / 2 && d.tickOffset < length / 2 - 4;
    return d;
}

double REScrubberView::sliderPosition(bool pageScrubbing, ScrubberMarkerController const& marker, double scrubberPosition)
{
    if (!pageScrubbing)
        return std::isfinite(scrubberPosition) ? scrubberPosition : 0;
    auto range = marker.markerPageRange;
    double span = double(range.upper - range.lower + 1);
    return span > 0 ? double(marker.markerCurrentPage - range.lower) / span : 0;
}

std::string REScrubberView::accessibilityLabelText(bool vertical)
{
    auto label = navigationLocalized("Position");
    if (!vertical)
        label += ", " + navigationLocalized("Table of Contents");
    return label;
}

std::optional<std::string> REScrubberView::accessibilityValueText(REActionMenuState& state)
{
    int64_t count = state.pageCount().value();
    if (count == notFound)
        return navigationLocalized("Loading");
    double position = state.scrubberPosition().value();
    if (!std::isfinite(position))
        position = 0;
    std::string value = navigationFormat(navigationLocalized("%lu percent"), { std::to_string(int64_t(std::trunc(std::clamp(position, 0.0, 1.0) * 100))) });
    if (count > 0) {
        auto current = pageNameForPage(state, state.pageNumber().value());
        auto last = pageNameForPage(state, count);
        if (!current.empty() && !last.empty())
            value += ", " + navigationFormat(navigationLocalized("Page %@ of %@"), { current, last });
    }
    if (value.empty())
        return std::nullopt;
    return value;
}

std::string REScrubberView::accessibilityHintText(bool vertical)
{
    if (vertical)
        return navigationLocalized("Double tap and hold, then drag vertically to scrub");
    return navigationLocalized("Double tap to show table of contents") + ", " + navigationLocalized("Double tap and hold, then drag horizontally to scrub");
}

std::vector<std::string> REScrubberView::accessibilityInputLabels(REActionMenuState& state)
{
    return { navigationLocalized("Position"), navigationLocalized("Slider"), navigationLocalized("Scrubber"), navigationLocalized("Contents"),
        state.chapterTitle.value() };
}

OsFloat REScrubberView::scale(RESliderView::PressState press, bool reduceMotion)
{
    switch (press) {
    case RESliderView::PressState::none:
        return 0.99;
    case RESliderView::PressState::started:
        return reduceMotion ? 1.0 : 0.96;
    case RESliderView::PressState::ended:
        return reduceMotion ? 1.0 : 1.03;
    }
    return 1.0;
}

OsFloat REScrubberView::verticalBubbleOffset(double scrubberPosition, OsFloat length, OsFloat overlayHeight)
{
    if (!std::isfinite(scrubberPosition))
        scrubberPosition = 0;
    return std::min<OsFloat>((length - overlayHeight) / 2, OsFloat(scrubberPosition * length - length / 2));
}

void REScrubberView::handleSliderChange(REActionMenuState& state, SliderChangeEvent const& event, OsDeclBinding<ScrubberPageViewState> pageViewState)
{
    ScrubberState report = ScrubberState::idle;
    auto current = pageViewState ? pageViewState.value() : ScrubberPageViewState::pagesClosed();
    auto next = ScrubberPageViewState::pagesClosed();
    if (event.state == SliderState::sliding || event.state == SliderState::fineBelow) {
        auto scrubber = state.scrubberState().value();
        if (scrubber.isPaged()) {
            report = scrubber;
            next = current;
        } else {
            report = state.makeChapterScrubbingState().first;
        }
    }
    state.scrubberChanged(report, event);
    if (pageViewState && !(next == current))
        nextTurn([pageViewState, next] { pageViewState.set(next); });
}

void REScrubberView::announceScrubPosition(REActionMenuState& state, ChromeStyle const& style, bool systemIsRTL, OsFloat length)
{
    auto d = derive(state, style, systemIsRTL, length);
    if (!d.showsScrubbingOverlay)
        return;
    std::string text;
    if (d.scrubbedChapterName)
        text = *d.scrubbedChapterName;
    auto pageLine = navigationFormat(navigationLocalized("Page %@"), { d.scrubbedPageName });
    text += (text.empty() ? "" : ", ") + pageLine;
    if (text.empty())
        return;
    auto& slot = pendingAnnouncementTimer();
    if (slot)
        slot->invalidate();
    slot = OsTimer::scheduledTimer(OsSeconds(announcementDelay), false, [text](OsTimer& timer) {
        OsAccessibilityPostNotification(OsAccessibilityNotification::Announcement, text);
        timer.invalidate();
        pendingAnnouncementTimer().reset();
    });
}

void REScrubberView::adjust(REActionMenuState& state, bool increment)
{
    int64_t page = state.pageNumber().value();
    if (page == notFound)
        return;
    auto handler = state.scrubHandler.lock();
    if (!handler)
        return;
    int64_t step = state.dataSource() && state.dataSource()->isSpread() ? 2 : 1;
    handler->pageScrubTo(increment ? page + step : page - step);
}

void REScrubberView::showTableOfContents(REActionMenuState& state, bool vertical)
{
    if (!vertical)
        state.transition(ActionMenuState::tableOfContents());
}

OsDeclView REScrubberView::body(OsDeclContext& context) const
{
    auto style = context.environmentObject<ChromeStyle>();
    context.observe(*style);
    context.observe(*actionMenuState);
    auto pageView = context.state<ScrubberPageViewState>(pageViewState);
    auto press = context.state<RESliderView::PressState>(pressState);
    auto measuredScrubberHeight = context.state<OsFloat>(scrubberHeight);
    auto measuredOverlayHeight = context.state<OsFloat>(overlayHeight);
    bool reduceMotion = context.environment(OsDeclEnvReduceMotion);
    bool currentSystemRTL = context.environment(OsDeclEnvLayoutDirection) == OsDeclLayoutDirection::RightToLeft;
    auto category = context.environment(OsDeclEnvContentSizeCategory);

    auto state = actionMenuState;
    auto d = derive(*state, *style, systemIsRTL, length);
    bool vertical = d.vertical;
    auto scrubber = state->scrubberState().value();
    bool light = style->colorScheme.value() == OsDeclColorScheme::Light;
    OsFloat scaledAccessory = accessoryWidth * REActionMenuButtonStyle::scaledAccessoryWidth(category) / 44;
    OsFloat fullLength = length;
    bool createdRTL = systemIsRTL;

    // The slider, wired to the state.
    RESliderView slider;
    slider.value = d.sliderPosition;
    slider.primarySlidingEnabled = true;
    slider.isVertical = vertical;
    slider.isBookRTL = d.bookRTL;
    slider.isSystemRTL = currentSystemRTL;
    slider.displayDelta = state->scrubberDelta().value();
    slider.length = length;
    slider.secondaryLength = secondaryLength;
    auto sliderState = d.sliderState;
    slider.state = OsDeclBinding<SliderState>([sliderState] { return sliderState; }, [](SliderState) { });
    slider.pressState = press.binding();
    auto pageViewBinding = pageView.binding();
    std::weak_ptr<ChromeStyle> weakStyle = style;
    slider.handler = [state, pageViewBinding, weakStyle, createdRTL, fullLength](SliderChangeEvent const& event) {
        handleSliderChange(*state, event, pageViewBinding);
        if (auto s = weakStyle.lock())
            announceScrubPosition(*state, *s, createdRTL, fullLength);
    };
    slider.glyphAction = [state, vertical] { showTableOfContents(*state, vertical); };
    auto sliderView = OsDeclView(std::make_shared<RESliderView const>(slider));

    // The glyph, with its leading and trailing margins.
    auto glyphRow = [&](double opacity) {
        return OsDeclHStack({ OsDeclSpacer(),
                   OsDeclView(std::make_shared<SymbolImageView const>(glyph, OsDeclFont::style(OsDeclTextStyle::Body).bold()))
                       .frame(scaledAccessory, std::nullopt)
                       .padding(OsDeclEdgeInsets { 0, 8, 0, 10 }) })
            .opacity(opacity);
    };

    // Caption block.
    OsDeclViews rowContent;
    if (!vertical) {
        auto caption = OsDeclText(state->contentsProgressTitle())
                           .font(style->controlFont())
                           .lineLimit(2)
                           .padding(OsDeclEdgeLeading, 16);
        rowContent.push_back(OsDeclView(std::make_shared<ContrastingLeadingTrailingColorsView const>(d.leadingColor, d.trailingColor, d.splitWidth, caption))
                                 .opacity(state->isScrubbing() ? 0 : 1));
        if (d.loading) {
            rowContent.push_back(OsDeclSpacer(0).frame(8, std::nullopt));
            rowContent.push_back(navigationActivityIndicator());
        }
        rowContent.push_back(glyphRow(0));
    }
    rowContent.push_back(OsDeclSpacer());
    OsDeclViews blockLayers;
    if (vertical && d.loading)
        blockLayers.push_back(navigationActivityIndicator());
    blockLayers.push_back(hvStack(vertical, std::nullopt, std::move(rowContent)).opacity(scrubber.isPaged() ? 0 : 1));
    if (!vertical)
        blockLayers.push_back(OsDeclView(std::make_shared<ContrastingLeadingTrailingColorsView const>(d.leadingColor, d.trailingColor, d.splitWidth, glyphRow(1)))
                                  .opacity(scrubber.isIdle() ? 1 : 0));
    auto block = OsDeclZStack(std::move(blockLayers))
                     .foregroundColor(colorWithRGBAHex(light ? 0xA1A1A5FF : 0xEFEFF4FF))
                     .opacity(press.value() == RESliderView::PressState::started ? 0.25 : 1)
                     .padding(OsDeclEdgeVertical, 10)
                     .frame({ .minHeight = secondaryLength })
                     .fixedSize(false, true);
    if (!vertical)
        block = block.background(OsDeclHStack({ sliderView }));
    block = block.background(heightReporter(ScrubberHeightPreference));

    // The tick where scrubbing started.
    OsDeclViews layers;
    if (vertical)
        layers.push_back(sliderView);
    layers.push_back(block);
    if (d.showsTick) {
        auto tick = OsDeclRoundedRectangle(2, light ? OsColor::grayColor() : OsColor::secondaryLabelColor());
        tick = frameWithPrimaryAxis(tick, vertical, 2, std::max<OsFloat>(0, secondaryLength - 20));
        layers.push_back(offsetWithPrimaryAxis(tick, vertical, d.tickOffset, 0).accessibilityIdentifier("ScrubberStartTick"));
    }
    auto stack = OsDeclZStack(std::move(layers))
                     .frame(vertical ? secondaryLength : length, std::nullopt)
                     .onPreferenceChange<OsFloat>(ScrubberHeightPreference, [measuredScrubberHeight](OsFloat const& height) {
                         nextTurn([measuredScrubberHeight, height] { measuredScrubberHeight.set(height); });
                     });

    // The bubble naming chapter and page.
    OsDeclViews overlayItems;
    if (d.showsScrubbingOverlay) {
        OsDeclViews bubbleLayers { OsDeclView(std::make_shared<MenuButtonMaterialView const>(true)) };
        if (scrubber.isChapter()) {
            auto primary = d.primaryLabelColor;
            auto chapterLine = fixedClipped(OsDeclText(d.scrubbedChapterName.value_or("")).font(style->controlFont().weighted(OsDeclFontWeight::Semibold)))
                                   .foregroundColor(primary)
                                   .transaction([](OsDeclAnimation& animation) { animation.duration = 0; })
                                   .mask(OsDeclHStack({ OsDeclRectangle(primary), linearGradientLeadingToTrailing(primary, primary.withAlphaComponent(0)).frame(20, std::nullopt) },
                                       OsDeclVerticalAlignment::Center, 0)
                                             .frame(menuRowSize.width, std::nullopt))
                                   .padding(OsDeclEdgeTrailing, 4);
            auto pageFont = OsDeclFont::style(OsDeclTextStyle::Subheadline).weighted(OsDeclFontWeight::Medium);
            pageFont.design = OsDeclFontDesign::Monospaced;
            auto pageLine = OsDeclText(navigationFormat(navigationLocalized("Page %@"), { d.scrubbedPageName }))
                                .foregroundColor(primary.withAlphaComponent(0.6))
                                .blendMode(light ? "plusDarker" : "plusLighter")
                                .font(pageFont)
                                .padding(OsDeclEdgeTrailing, 10);
            bubbleLayers.push_back(OsDeclVStack({ chapterLine, pageLine }, OsDeclHorizontalAlignment::Center, 0)
                                       .padding(OsDeclEdgeLeading, 10)
                                       .padding(OsDeclEdgeVertical, 10)
                                       .background(heightReporter(OverlayHeightPreference)));
        }
        OsFloat offset = vertical ? verticalBubbleOffset(state->scrubberPosition().value(), length, measuredOverlayHeight.value()) : 0;
        overlayItems.push_back(OsDeclZStack(std::move(bubbleLayers))
                                   .lineLimit(1)
                                   .frame(menuRowSize.width, std::nullopt)
                                   .cornerRadius(16)
                                   .clipped()
                                   .offset(0, offset)
                                   .fixedSize(false, true)
                                   .onPreferenceChange<OsFloat>(OverlayHeightPreference, [measuredOverlayHeight](OsFloat const& height) {
                                       nextTurn([measuredOverlayHeight, height] { measuredOverlayHeight.set(height); });
                                   })
                                   .accessibilityIdentifier("ScrubberBubble"));
    }
    overlayItems.push_back(OsDeclColor(OsColor::clearColor())
                               .frame(vertical ? menuRowSize.height : menuRowSize.width, measuredScrubberHeight.value())
                               .allowsHitTesting(false));
    auto overlay = hvStack(!vertical, 16, std::move(overlayItems));

    auto weakHandler = state->actionHandler();
    auto scrubberView = stack.overlay(overlay, vertical ? OsDeclAlignment::trailing() : OsDeclAlignment::bottom())
                            .scaleEffect(scale(press.value(), reduceMotion))
                            .accessibilityElementCombine()
                            .accessibilityIdentifier(accessibilityIdentifier)
                            .accessibilityLabel(accessibilityLabelText(vertical))
                            .accessibilityHint(accessibilityHintText(vertical))
                            .accessibilityAddTraits({ "adjustable" })
                            .accessibilityAction("default", [state, vertical] { showTableOfContents(*state, vertical); });
    if (auto value = accessibilityValueText(*state))
        scrubberView = scrubberView.accessibilityValue(*value);
    scrubberView = accessibilityConditionalAction(
        scrubberView, [weakHandler] { return weakHandler && weakHandler->rdaxCanChapterScrubGoingForward(false); },
        navigationLocalized("Scrub to previous chapter"), [weakHandler] {
            if (weakHandler)
                weakHandler->rdaxChapterScrubGoingForward(false);
        });
    scrubberView = accessibilityConditionalAction(
        scrubberView, [weakHandler] { return weakHandler && weakHandler->rdaxCanChapterScrubGoingForward(true); },
        navigationLocalized("Scrub to next chapter"), [weakHandler] {
            if (weakHandler)
                weakHandler->rdaxChapterScrubGoingForward(true);
        });
    scrubberView = scrubberView.accessibilityAction("increment", [state] { adjust(*state, true); })
                       .accessibilityAction("decrement", [state] { adjust(*state, false); });

    HoverActionMenuItem hover;
    hover.content = scrubberView;
    hover.buttonWidth = menuRowSize.width;
    return OsDeclView(std::make_shared<HoverActionMenuItem const>(std::move(hover)));
}
