#include "REChromeColumn.h"

#include "AccessibilityModifiers.h"
#include "ChromeEnvironmentKeys.h"
#include "ChromeModifiers.h"
#include "ChromeStyle.h"
#include "HistoryButton.h"
#include "IconButtonStyle.h"
#include "InfoBarView.h"
#include "InfoBarViewModel.h"
#include "OsDispatch.h"
#include "REActionMenuState.h"
#include "REConstants.h"
#include "RERootContainerLayout.h"
#include "ViewFrameKeys.h"

struct REChromeColumn::Metrics {
    bool isLandscape { false };
    OsFloat width { 0 };
    RERootContainerLayout::SizeClass horizontal, vertical;
    OsFloat headerTopSpacing { 18 };
    OsFloat tapMargin { 22 };
    OsEdgeInsets menuButtonInsets {};
    bool chromeFullyFaded { false };
    bool hidesHistory { false };
    bool isRegularWidth { false };
    OsFloat rowHeight { 0 };
    std::shared_ptr<ChromeStyle> chromeStyle;
};

void REChromeColumn::closeBook(bool chromeFullyFaded) const
{
    if (chromeFullyFaded) {
        if (toggleChrome)
            toggleChrome();
    } else if (showLibrary) {
        showLibrary();
    }
}

OsDeclView REChromeColumn::closeButton(Metrics const& m) const
{
    auto self = *this;
    bool faded = m.chromeFullyFaded || !actionMenuState || !actionMenuState->state().value().isClosed();
    CloseButton button;
    button.faded = faded;
    button.tapActionViewListener = tapActionViewListener;
    bool fullyFaded = m.chromeFullyFaded;
    button.action = [self, fullyFaded] { self.closeBook(fullyFaded); };
    auto view = OsDeclView(std::make_shared<CloseButton const>(std::move(button)));
    if (hideChrome && mostlyFadeChromeOption)
        view = view.opacity(mostlyFadeChromeAlpha).background(OsDeclColor(m.chromeStyle->pageBackgroundColor.value()).ignoresSafeArea());
    view = view.accessibilityIdentifier(isScroll(layoutMode) ? "Close Book, scrolling mode" : "Close Book, page mode");
    return OsDeclMake<ContentSizeCategoryLimiter>(OsContentSizeCategory::ExtraExtraExtraLarge, accessibilityShowsCloseButtonLCV(view));
}

OsDeclView REChromeColumn::historyButton(Metrics const& m, HistoryViewModel const& entry, bool previous) const
{
    HistoryButton button;
    button.text = entry.text;
    bool pointsLeft = previous != isRightToLeftBook;
    button.direction = pointsLeft ? HistoryButton::ArrowDirection::left : HistoryButton::ArrowDirection::right;
    button.useMaterial = layoutMode == BEBookLayoutMode::verticalScroll;
    auto go = goToHistoryEntry;
    auto uuid = entry.uuid;
    button.action = [go, uuid] {
        if (go)
            go(uuid);
    };
    return horizontalEdgeFading(OsDeclView(std::make_shared<HistoryButton const>(std::move(button))), horizontalFadeColor, RERootContainerLayout::fadeWidth)
        .opacity(m.hidesHistory ? 0 : 1)
        .environment(IsScrollModeKey, isScroll(layoutMode))
        .accessibilityIdentifier(previous ? "Previous History" : "Next History");
}

OsDeclView REChromeColumn::infoRow(Metrics const& m, bool isPill, bool showsCloseAffordance, bool withHeader) const
{
    OsFloat inset = RERootContainerLayout::infoRowSideInset(layoutMode, gutterWidth, m.menuButtonInsets, m.tapMargin);
    OsFloat available = RERootContainerLayout::infoBarAvailableWidth(m.width, inset);
    bool showsPrevious = RERootContainerLayout::showsPrevious(withHeader, infoBarViewModel && infoBarViewModel->showsHistoryButtons(), m.hidesHistory);
    bool showsNext = actionMenuState && RERootContainerLayout::showsNext(showsPrevious, actionMenuState->state().value());

    auto library = showLibrary;
    OsRect stored = infoBarFrame;
    auto store = setInfoBarFrame;
    // Reads the bar's frame on screen and stores it on the next turn when
    // it changed; the stored frame then matches and nothing more happens.
    auto tracker = OsDeclGeometryReader([stored, store](OsDeclGeometryProxy const& proxy) {
        if (store && RERootContainerLayout::shouldStoreInfoBarFrame(proxy.frameInGlobal, stored)) {
            OsRect frame = proxy.frameInGlobal;
            OsDispatchQueue::main()->async([store, frame] { store(frame); });
        }
        return OsDeclColor(OsColor::clearColor());
    });
    auto bar = (infoBarView ? infoBarView() : OsDeclEmpty())
                   .environment(InfoBarAvailableWidthKey, available)
                   .environment(InfoBarViewModeKey, isPill ? InfoBarView::Mode::pill : InfoBarView::Mode::text)
                   .environment(IsScrollModeKey, isScroll(layoutMode))
                   .environment(IsDisplayedAtTopKey, true)
                   .environment(ShowCloseAffordanceKey, showsCloseAffordance)
                   .environment(InfoBarCloseActionKey, InfoBarCloseAction([library] {
                       if (library)
                           library();
                   }));
    bar = OsDeclMake<ContentSizeCategoryLimiter>(OsContentSizeCategory::ExtraExtraExtraLarge, bar)
              .frame(OsDeclView::FlexibleFrame { .maxWidth = available })
              .frame(std::nullopt, m.rowHeight)
              .overlay(tracker);

    OsDeclViews history;
    if (showsPrevious && previousHistory)
        history.push_back(historyButton(m, *previousHistory, true));
    history.push_back(OsDeclSpacer());
    if (showsNext && nextHistory)
        history.push_back(historyButton(m, *nextHistory, false).padding(OsDeclEdgeTrailing, m.chromeFullyFaded ? 0 : RERootContainerLayout::historyTrailingPadding));
    if (!m.isRegularWidth && !m.chromeFullyFaded)
        history.push_back(horizontalEdgeFading(closeButton(m), horizontalFadeColor, RERootContainerLayout::fadeWidth).animation(std::nullopt, 0));
    auto historyRow = OsDeclHStack(std::move(history), OsDeclVerticalAlignment::Center, 0)
                          .frame(OsDeclView::FlexibleFrame { .maxWidth = available })
                          .frame(std::nullopt, m.rowHeight);

    OsDeclViews layers { bar, historyRow };
    if (m.isRegularWidth && !m.chromeFullyFaded) {
        layers.push_back(OsDeclHStack({ OsDeclSpacer(), closeButton(m), OsDeclSpacer().frame(m.menuButtonInsets.right + m.tapMargin, std::nullopt) },
            OsDeclVerticalAlignment::Center));
    }
    return OsDeclZStack(std::move(layers));
}

OsDeclView REChromeColumn::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    if (infoBarViewModel)
        context.observe(*infoBarViewModel);
    if (actionMenuState)
        context.observe(*actionMenuState);
    auto horizontal = context.environment(OsDeclEnvHorizontalSizeClass);
    auto vertical = context.environment(OsDeclEnvVerticalSizeClass);
    auto self = *this;

    return OsDeclGeometryReader([self, chromeStyle, horizontal, vertical](OsDeclGeometryProxy const& proxy) {
        Metrics m;
        m.isLandscape = proxy.size.height < proxy.size.width;
        m.width = proxy.size.width;
        m.horizontal = horizontal;
        m.vertical = vertical;
        m.headerTopSpacing = RERootContainerLayout::headerTopSpacing(horizontal, vertical);
        m.tapMargin = chromeStyle->floatingButtonTapMargin(REConstants::menuButtonTapTargetSize);
        m.menuButtonInsets = RERootContainerLayout::menuButtonInsets(horizontal, vertical, m.isLandscape, self.gutterWidth, m.tapMargin,
            self.safeAreaInsets.bottom, self.safeAreaInsets.right);
        m.chromeFullyFaded = RERootContainerLayout::isChromeFullyFaded(self.fullyFadeChromeOption, self.hideChrome);
        m.hidesHistory = RERootContainerLayout::hidesHistory(self.historyMustShow, m.chromeFullyFaded);
        m.isRegularWidth = horizontal == OsDeclSizeClass::Regular;
        m.rowHeight = self.hasLayoutController ? rowHeightValue : 0;
        m.chromeStyle = chromeStyle;
        bool closeAffordance = RERootContainerLayout::showsInfoBarCloseAffordance(self.tapTogglesChrome, self.layoutMode);
        OsFloat hPad = self.gutterWidth + RERootContainerLayout::headerSidePaddingExtra;
        auto header = self.headerView ? self.headerView() : std::nullopt;
        auto reportHeight = [update = self.updateSampleHeaderHeight](OsSize size) {
            if (update)
                update(size.height);
        };
        double headerOpacity = self.shouldHideHeader ? 0 : 1;

        OsDeclView top;
        if (self.layoutMode == BEBookLayoutMode::verticalScroll) {
            OsFloat topInset = RERootContainerLayout::scrollHeaderTopInset(m.isLandscape, m.headerTopSpacing, self.safeAreaInsets.top, self.infoBarTopMargin);
            if (header) {
                auto block = OsDeclVStack({ header->padding(OsDeclEdgeHorizontal, hPad).padding(OsDeclEdgeTop, topInset).background(
                                                OsDeclColor(chromeStyle->pageBackgroundColor.value()).ignoresSafeArea()),
                                              OsDeclRectangle(chromeStyle->themeSeparatorColor.value()).frame(std::nullopt, 0.5) },
                    OsDeclHorizontalAlignment::Center, 0);
                auto measured = readViewSize(block, reportHeight).padding(OsDeclEdgeBottom, m.headerTopSpacing - 8).opacity(headerOpacity);
                top = OsDeclVStack({ measured, self.infoRow(m, true, closeAffordance, true) }, OsDeclHorizontalAlignment(customCenterGuide), 0);
            } else {
                auto row = self.infoRow(m, true, false, false)
                               .padding(OsDeclEdgeTop, self.infoBarTopMargin)
                               .alignmentGuide(OsDeclHorizontalAlignment(customCenterGuide), [](OsDeclViewDimensions const& d) { return d.height / 2; })
                               .frame(std::nullopt, rowHeightValue);
                top = OsDeclVStack({ row }, OsDeclHorizontalAlignment(customCenterGuide), 0);
            }
        } else if (header) {
            auto stack = OsDeclVStack({ header->padding(OsDeclEdgeTop, self.infoBarTopMargin).padding(OsDeclEdgeHorizontal, hPad).opacity(headerOpacity),
                                          OsDeclRectangle(chromeStyle->themeSeparatorColor.value())
                                              .frame(std::nullopt, 0.5)
                                              .padding(OsDeclEdgeBottom, m.headerTopSpacing - 8)
                                              .opacity(headerOpacity),
                                          self.infoRow(m, false, closeAffordance, true).padding(OsDeclEdgeBottom, self.infoBarBottomMargin) },
                OsDeclHorizontalAlignment::Center, 0);
            top = readViewSize(stack, reportHeight).background(OsDeclColor(OsColor::clearColor()).ignoresSafeArea());
        } else {
            top = self.infoRow(m, false, closeAffordance, false)
                      .padding(OsDeclEdgeTop, self.infoBarTopMargin)
                      .padding(OsDeclEdgeBottom, self.infoBarBottomMargin)
                      .frame(std::nullopt, rowHeightValue);
        }

        OsDeclViews column;
        if (self.statusBarHeight > 0 && self.hasLayoutController) {
            OsColor band = header && isScroll(self.layoutMode) ? chromeStyle->pageBackgroundColor.value() : OsColor::clearColor();
            column.push_back(OsDeclColor(band).frame(std::nullopt, self.statusBarHeight).padding(OsDeclEdgeBottom, self.infoBarBottomMargin));
        }
        column.push_back(top);
        column.push_back(OsDeclSpacer());
        return OsDeclVStack(std::move(column), OsDeclHorizontalAlignment::Center, 0).frame(OsDeclView::FlexibleFrame { .maxWidth = INFINITY });
    });
}
