#include "REActionMenuView.h"

#include "ActionMenuDataSource.h"
#include "ActionMenuHandler.h"
#include "ActionMenuScrubberSlot.h"
#include "ActionMenuStacks.h"
#include "BookAnnotationEntity.h"
#include "BookReaderViewModel.h"
#include "ChromeStyle.h"
#include "CloseGestureManager.h"
#include "EdgeHuggingView.h"
#include "MenuBookmarkItem.h"
#include "MenuIconItem.h"
#include "MenuItemButtonView.h"
#include "OsBundle.h"
#include "OsDevice.h"
#include "OsDispatch.h"
#include "REActionMenuRowView.h"
#include "REActionMenuState.h"
#include "REConstants.h"
#include "ViewFrameKeys.h"

#include <cmath>

namespace REActionMenuViewDetail {

std::string actionMenuLocalized(char const* key)
{
    return OsBundle::mainBundle()->localizedString(key, "");
}

// The view's own state, asked for in one fixed order on every evaluation.
struct MenuStates {
    OsDeclState<OsFloat> menuHeight;
    OsDeclState<std::optional<OsRect>> disallowedCloseGestureRect;
    OsDeclState<bool> enablePageCurlOptionsMenu;
    OsDeclState<bool> shouldAuralisFocusHorizontalScrubber;
    OsDeclState<bool> shouldAuralisFocusFirstAction;
    // The panel's last reported frame, so that opening the menu registers it
    // even when the frame itself did not change.
    OsDeclState<std::optional<OsRect>> panelFrame;
};

void updateDisallowedCloseGestureRect(MenuStates const& states, std::weak_ptr<CloseGestureManager> const& weakManager,
    std::shared_ptr<REActionMenuState> const& menuState, OsRect frame)
{
    auto manager = weakManager.lock();
    if (!manager || !menuState || menuState->closed().value())
        return;
    if (auto registered = states.disallowedCloseGestureRect.value()) {
        if (*registered == frame)
            return;
        manager->allow(*registered);
    }
    states.disallowedCloseGestureRect.set(frame);
    manager->disallow(frame);
}

void menuClosedChanged(MenuStates const& states, std::weak_ptr<CloseGestureManager> const& weakManager,
    std::shared_ptr<REActionMenuState> const& menuState, bool closed, bool verticalProgression)
{
    states.shouldAuralisFocusHorizontalScrubber.set(!closed && !verticalProgression);
    states.shouldAuralisFocusFirstAction.set(!closed && verticalProgression);
    auto manager = weakManager.lock();
    if (!manager)
        return;
    if (auto registered = states.disallowedCloseGestureRect.value()) {
        if (closed)
            manager->allow(*registered);
        else
            manager->disallow(*registered);
    } else if (!closed) {
        if (auto frame = states.panelFrame.value())
            updateDisallowedCloseGestureRect(states, weakManager, menuState, *frame);
    }
}

void closeMenu(std::weak_ptr<REActionMenuState> const& weakState, bool reduceMotion)
{
    auto state = weakState.lock();
    if (!state)
        return;
    if (reduceMotion) {
        state->transition(ActionMenuState::closed());
        return;
    }
    OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] { state->transition(ActionMenuState::closed()); });
}

OsDeclView withFocus(OsDeclView view, OsDeclState<bool> const& focus)
{
    return view.accessibilityFocused([focus] { return focus.value(); });
}

} // namespace REActionMenuViewDetail

using namespace REActionMenuViewDetail;

OsLog const& REActionMenuView::logger()
{
    static OsLog const log("com.kestrane.Folira", "REActionMenuView");
    return log;
}

bool REActionMenuView::isOrientationLockingAvailable()
{
    return OsDevice::isPhone();
}

std::vector<MenuItemWithAccessory> REActionMenuView::items(bool isVerticalContentProgression, int64_t numberOfAnnotations, std::string contentsTitle)
{
    std::vector<MenuItemWithAccessory> rows;
    if (isVerticalContentProgression) {
        MenuItemWithAccessory contents;
        contents.title = std::move(contentsTitle);
        contents.type = AccessoryType::systemImage;
        contents.accessory = tableOfContentsGlyph;
        contents.action = [](std::shared_ptr<ActionMenuHandler> const& handler) {
            if (handler)
                handler->showTableOfContents();
        };
        contents.accessibilityIdentifier = "Contents";
        contents.accessibilityLabelOverride = actionMenuLocalized("Contents");
        contents.accessibilityHintOverride = actionMenuLocalized("Double tap to show table of contents");
        rows.push_back(std::move(contents));
    }
    if (numberOfAnnotations > 0) {
        MenuItemWithAccessory annotations;
        annotations.title = actionMenuLocalized("Bookmarks & Highlights");
        annotations.type = AccessoryType::text;
        annotations.accessory = std::to_string(numberOfAnnotations);
        annotations.action = [](std::shared_ptr<ActionMenuHandler> const& handler) {
            if (handler)
                OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] { handler->showBookmarks(); });
        };
        annotations.accessibilityIdentifier = "Annotations";
        rows.push_back(std::move(annotations));
    }
    MenuItemWithAccessory search;
    search.title = actionMenuLocalized("Search Book");
    search.type = AccessoryType::systemImage;
    search.accessory = "magnifyingglass";
    search.action = [](std::shared_ptr<ActionMenuHandler> const& handler) {
        if (handler)
            OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] { handler->showSearchFocussingSearchField(true); });
    };
    search.accessibilityIdentifier = "Search";
    rows.push_back(std::move(search));
    MenuItemWithAccessory themes;
    themes.title = actionMenuLocalized("Themes & Settings");
    themes.type = AccessoryType::systemImage;
    themes.accessory = "textformat.size";
    themes.action = [](std::shared_ptr<ActionMenuHandler> const& handler) {
        if (handler)
            OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] { handler->showSettings(); });
    };
    themes.accessibilityIdentifier = "Themes";
    rows.push_back(std::move(themes));
    return rows;
}

OsFloat REActionMenuView::iconWidth(OsFloat panelWidth, OsFloat itemSpacing, int64_t iconCount)
{
    if (iconCount <= 0)
        return 0;
    OsFloat width = std::floor((panelWidth - OsFloat(iconCount) * itemSpacing) / OsFloat(iconCount));
    return std::isfinite(width) ? std::max<OsFloat>(width, 0) : 0;
}

OsDeclView REActionMenuView::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    auto verticalSize = context.environment(OsDeclEnvVerticalSizeClass);
    auto horizontalSize = context.environment(OsDeclEnvHorizontalSizeClass);
    auto sizeCategory = context.environment(OsDeclEnvContentSizeCategory);
    bool reduceMotion = context.environment(OsDeclEnvReduceMotion);
    MenuStates states { context.state<OsFloat>(0), context.state<std::optional<OsRect>>(std::nullopt), context.state<bool>(enablePageCurlOptionsMenu),
        context.state<bool>(false), context.state<bool>(false), context.state<std::optional<OsRect>>(std::nullopt) };
    if (!actionMenuState)
        return OsDeclEmpty();
    auto menuState = actionMenuState;
    context.observe(*menuState);
    context.observe(*menuState->safeAreaInsetsPublisher());
    context.observe(*menuState->annotationChangePublisher());
    auto accessibilityState = viewModel && viewModel->actionMenuState() ? viewModel->actionMenuState() : menuState;
    if (accessibilityState != menuState)
        context.observe(*accessibilityState);

    // What the menu state publishes, as the view shows it.
    bool closed = menuState->closed().value();
    bool scrubbing = menuState->state().value().isScrubbing();
    OsEdgeInsets safeAreaInsets = menuState->safeAreaInsetsPublisher()->insets.value();
    int64_t numberOfAnnotations = 0;
    if (auto entity = menuState->annotationChangePublisher()->bookAnnotationEntity.value())
        numberOfAnnotations = entity->totalBookmarks() + entity->totalHighlights();
    bool verticalProgression = dataSource && dataSource->isVerticalContentProgression();

    // Layout values.
    OsSize geometry = parentGeometry.size;
    OsFloat factor = REConstants::narrowFactor(geometry);
    OsFloat itemSpacing = REConstants::actionMenuMargin * factor;
    OsFloat columnSpacing = REConstants::actionMenuGap * factor;
    OsFloat panelWidth = std::max<OsFloat>(REConstants::actionMenuPanelWidth(geometry, sizeCategory, verticalProgression).width, 0);
    OsFloat buttonSize = REConstants::actionMenuButtonSize(geometry, sizeCategory).size;
    OsFloat scale = closed && !reduceMotion ? closingScale : 1;
    OsEdgeInsets menuInsets {};
    if (horizontalSize && verticalSize)
        menuInsets = REConstants::actionMenuInsets(horizontalSize, verticalSize, chromeStyle->isLeftMenu.value(), safeAreaInsets);
    else
        logger().error("Cannot find size class");

    bool verticallyCompact = verticalSize == OsDeclSizeClass::Compact;
    bool stackArrangement = !verticalProgression;
    auto rowItems = items(verticalProgression, numberOfAnnotations, menuState->contentsProgressTitle());
    auto weakHandler = actionHandler;

    // Rows.
    OsDeclViews rows;
    for (size_t i = 0; i < rowItems.size(); ++i) {
        REActionMenuRowView row;
        row.item = rowItems[i];
        row.width = panelWidth;
        row.height = buttonSize;
        row.actionHandler = weakHandler;
        row.hidden = OsDeclBinding<bool>::constant(scrubbing);
        auto view = OsDeclView(std::make_shared<REActionMenuRowView const>(std::move(row))).frame(panelWidth, std::nullopt).scaleEffect(scale);
        view = opacityAnimation(rowFadeCascadeAnimation(view, int64_t(i) + 1, closed), closed ? 0 : 1);
        if (stackArrangement)
            view = withFocus(view, states.shouldAuralisFocusFirstAction);
        rows.push_back(view.id("row-" + std::to_string(i)));
    }

    // Scrubber group.
    ActionMenuScrubberArguments scrubberArguments;
    scrubberArguments.actionMenuState = menuState;
    scrubberArguments.glyph = tableOfContentsGlyph;
    scrubberArguments.actionHandler = weakHandler;
    scrubberArguments.accessoryWidth = 44;
    scrubberArguments.vertical = verticalProgression;
    scrubberArguments.menuRowSize = { panelWidth, buttonSize };
    if (verticalProgression) {
        scrubberArguments.length = states.menuHeight.value();
        scrubberArguments.secondaryLength = REConstants::actionMenuSideItemWidth(geometry, sizeCategory).width;
    } else {
        scrubberArguments.length = panelWidth;
        scrubberArguments.secondaryLength = buttonSize;
    }
    auto scrubber = opacityAnimation(makeActionMenuScrubber(scrubberArguments), menuState->state().value().isClosed() ? 0 : 1);
    if (!verticalProgression)
        scrubber = withFocus(scrubber, states.shouldAuralisFocusHorizontalScrubber);
    auto scrubberGroup = rowFadeCascadeAnimation(OsDeclVStack({ scrubber }, OsDeclHorizontalAlignment::Center, 0.0).scaleEffect(scale), 0, closed);

    // Icon bar.
    bool lockAvailable = isOrientationLockingAvailable();
    int64_t iconCount = lockAvailable ? 3 : 2;
    OsFloat iconSide = iconWidth(panelWidth, itemSpacing, iconCount);
    int64_t iconIndex = int64_t(rowItems.size()) + 1;
    OsDeclViews icons;
    {
        MenuIconItem share;
        share.image = IconImage::system("square.and.arrow.up");
        share.width = iconSide;
        share.height = buttonSize;
        share.handler = weakHandler;
        share.action = [](std::shared_ptr<ActionMenuHandler> const& handler) {
            if (handler)
                handler->shareBook();
        };
        icons.push_back(rowFadeCascadeAnimation(OsDeclView(std::make_shared<MenuIconItem const>(std::move(share))), iconIndex, closed)
                            .accessibilityIdentifier("Share")
                            .accessibilityLabel(actionMenuLocalized("Share"))
                            .accessibilityShowsLargeContent(actionMenuLocalized("Share")));
    }
    if (lockAvailable) {
        bool locked = menuState->isOrientationLocked.value();
        std::weak_ptr<REActionMenuState> weakState = menuState;
        MenuBrisaItem lock;
        lock.isOn = { [weakState] {
                         auto s = weakState.lock();
                         return s && s->isOrientationLocked.value();
                     },
            [weakState](bool value) {
                if (auto s = weakState.lock())
                    s->isOrientationLocked = value;
            } };
        lock.brisaViewConfig = { "Lock_FullAnimation", 1.3, 2.6 };
        lock.width = iconSide;
        lock.height = buttonSize;
        lock.handler = weakHandler;
        lock.action = [weakState](std::shared_ptr<ActionMenuHandler> const&) {
            if (auto s = weakState.lock())
                s->toggleOrientationLock();
        };
        icons.push_back(rowFadeCascadeAnimation(OsDeclView(std::make_shared<MenuBrisaItem const>(std::move(lock))), iconIndex, closed)
                            .accessibilityIdentifier("Orientation Lock")
                            .accessibilityLabel(actionMenuLocalized("Orientation Lock"))
                            .accessibilityValue(actionMenuLocalized(locked ? "On" : "Off"))
                            .accessibilityShowsLargeContent(actionMenuLocalized("Orientation lock")));
    }
    {
        std::weak_ptr<REActionMenuState> weakState = menuState;
        MenuBookmarkItem bookmark;
        bookmark.bookmarked = { [weakState] {
                                   auto s = weakState.lock();
                                   return s && s->bookmarked.value();
                               },
            [weakState](bool value) {
                if (auto s = weakState.lock())
                    s->bookmarked = value;
            } };
        bookmark.width = iconSide;
        bookmark.height = buttonSize;
        bookmark.handler = weakHandler;
        bool unknownPage = menuState->pageNumber().value() == OsNotFound || menuState->pageCount().value() == OsNotFound;
        icons.push_back(rowFadeCascadeAnimation(OsDeclView(std::make_shared<MenuBookmarkItem const>(std::move(bookmark))), iconIndex, closed)
                            .accessibilityIdentifier("Bookmark")
                            .disabled(unknownPage)
                            .accessibilityShowsLargeContent(actionMenuLocalized("Bookmark")));
    }
    auto iconBar = opacityAnimation(OsDeclHStack(icons, OsDeclVerticalAlignment::Center, itemSpacing).scaleEffect(scale), closed ? 0 : 1)
                       .opacity(scrubbing ? 0 : 1);

    OsDeclViews bottom;
    if (states.enablePageCurlOptionsMenu.value()) {
        std::weak_ptr<REActionMenuState> weakState = menuState;
        auto label = OsDeclText(actionMenuLocalized("CURL DEBUG ->"))
                         .font(OsDeclFont::style(OsDeclTextStyle::Title))
                         .foregroundColor(OsColor::blackColor())
                         .frame(panelWidth, buttonSize)
                         .background(OsColor::whiteColor());
        bottom.push_back(OsDeclButton(label, [weakState] {
            if (auto s = weakState.lock())
                s->curlDebugMenuVisible = true;
        }).accessibilityIdentifier("CurlDebug"));
    }
    bottom.push_back(iconBar);

    // Arrangement.
    OsDeclView arrangement;
    if (verticalProgression) {
        auto const& key = verticallyCompact ? VerticallyCompactMenuHeightPreference : VerticallyRegularMenuHeightPreference;
        auto column = OsDeclVStack({ OsDeclVStack(rows, OsDeclHorizontalAlignment::Center, itemSpacing), OsDeclVStack(bottom, OsDeclHorizontalAlignment::Center, 0.0) },
            OsDeclHorizontalAlignment::Center, itemSpacing)
                          .overlay(OsDeclGeometryReader([&key](OsDeclGeometryProxy const& proxy) {
                              return OsDeclColor(OsColor::clearColor()).preference(key, proxy.size.height);
                          }));
        column = withFocus(column, states.shouldAuralisFocusFirstAction);
        OsFloat height = states.menuHeight.value();
        auto scrubberColumn = scrubberGroup.frame(OsDeclView::FlexibleFrame { .maxHeight = height });
        auto menuHeight = states.menuHeight;
        arrangement = OsDeclHStack({ column, scrubberColumn }, OsDeclVerticalAlignment::Bottom, columnSpacing)
                          .onPreferenceChange<OsFloat>(key, [menuHeight](OsFloat const& value) {
                              // Stored on the next turn, never while the preference is delivered.
                              OsDispatchQueue::main()->async([menuHeight, value] {
                                  if (menuHeight.value() != value)
                                      menuHeight.set(value);
                              });
                          });
        if (verticallyCompact)
            arrangement = arrangement.padding(OsDeclEdgeHorizontal, safeAreaInsets.bottom);
    } else {
        OsDeclViews stack { scrubberGroup };
        stack.insert(stack.end(), rows.begin(), rows.end());
        stack.push_back(OsDeclVStack(bottom, OsDeclHorizontalAlignment::Center, 0.0));
        arrangement = OsDeclVStack(stack, OsDeclHorizontalAlignment::Center, itemSpacing);
        if (verticallyCompact)
            arrangement = arrangement.padding(OsDeclEdgeHorizontal, safeAreaInsets.bottom);
    }

    // The panel: text size capped, one shadow, its frame reported.
    auto weakManager = closeGestureManager;
    bool dark = chromeStyle->colorScheme.value() == OsDeclColorScheme::Dark;
    auto panel = OsDeclMake<ContentSizeCategoryLimiter>(OsContentSizeCategory::ExtraExtraExtraLarge, arrangement)
                     .shadow(OsColor::blackColor().withAlphaComponent(dark ? 0.7 : 0.5), 100, 0, 8)
                     .overlay(ViewFrameKeyWriter())
                     .onPreferenceChange<OsRect>(ViewFrameKey, [states, weakManager, menuState](OsRect const& frame) {
                         if (frame.size.width <= 0 || frame.size.height <= 0 || !std::isfinite(frame.size.width) || !std::isfinite(frame.size.height))
                             return;
                         if (states.panelFrame.value() != std::optional<OsRect>(frame))
                             states.panelFrame.set(frame);
                         updateDisallowedCloseGestureRect(states, weakManager, menuState, frame);
                     });

    EdgeHuggingView hugging;
    hugging.content = panel;
    hugging.bottomMargin = menuInsets.bottom;
    if (chromeStyle->isLeftMenu.value())
        hugging.leftMargin = menuInsets.right;
    else
        hugging.rightMargin = menuInsets.right;

    std::weak_ptr<REActionMenuState> weakState = menuState;
    auto close = [weakState, reduceMotion] { closeMenu(weakState, reduceMotion); };
    bool accessibilityClosed = accessibilityState->closed().value();
    // The area around the panel: invisible, but it takes the taps that close
    // the menu. It lies behind the panel, so the panel's buttons keep theirs.
    auto backdrop = OsDeclColor(closed ? OsColor::clearColor() : OsColor::whiteColor().withAlphaComponent(0.00001))
                        .ignoresSafeArea()
                        .onTapGestureAt([close](OsPoint) { close(); })
                        .accessibilityIdentifier("MenuBackdrop");
    auto view = OsDeclZStack({ backdrop, OsDeclView(std::make_shared<EdgeHuggingView const>(std::move(hugging))) })
                    .opacity(closed ? 0 : 1)
                    .onChange<bool>(closed, [states, weakManager, menuState, verticalProgression](bool const&, bool const& now) {
                        menuClosedChanged(states, weakManager, menuState, now, verticalProgression);
                    })
                    .onAppear([states, weakManager, menuState, verticalProgression] {
                        menuClosedChanged(states, weakManager, menuState, menuState->closed().value(), verticalProgression);
                    })
                    .accessibilityAction("escape", close)
                    .accessibilityIdentifier("MenuSheet")
                    .accessibilityHidden(accessibilityClosed);
    if (!accessibilityClosed)
        view = view.accessibilityAddTraits({ "modal" });
    // Closed, the menu is not there for touches: they reach the page.
    return view.allowsHitTesting(!closed);
}
