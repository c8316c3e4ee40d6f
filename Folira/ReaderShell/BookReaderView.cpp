#include "BookReaderView.h"

#include "BEBookLayoutMode.h"
#include "BookContentView.h"
#include "BookContentViewController.h"
#include "BookLayoutModeManaging.h"
#include "BookReaderLayoutController.h"
#include "BookReaderViewModel.h"
#include "ChromeStyle.h"
#include "InfoBarModule.h"
#include "InfoBarViewModel.h"

namespace BookReaderViewDetail {

std::string infoBarText(InfoBar::Content const& content)
{
    return std::visit(
        [](auto const& value) -> std::string {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, InfoBar::Content::Action>)
                return value.description.empty() ? value.primary : value.primary + " " + value.description;
            else if constexpr (std::is_same_v<T, InfoBar::Content::Info>)
                return value.description ? value.primary + " " + *value.description : value.primary;
            else
                return value.text;
        },
        content.value);
}

} // namespace BookReaderViewDetail

double BookReaderView::readingSettingsHeight(std::optional<bool> horizontalCompact, std::optional<bool> verticalCompact)
{
    if (!horizontalCompact || !verticalCompact)
        return 0;
    if (*verticalCompact)
        return regularReadingSettingsHeight;
    return *horizontalCompact ? compactReadingSettingsHeight : regularReadingSettingsHeight;
}

OsDeclView BookReaderView::body(OsDeclContext& context) const
{
    using namespace BookReaderViewDetail;
    if (!viewModel)
        return OsDeclEmpty();
    context.observe(*viewModel);
    auto style = viewModel->chromeStyle();
    if (style)
        context.observe(*style);
    auto infoBar = infoBarPresenter.lock();
    if (infoBar && infoBar->viewModel())
        context.observe(*infoBar->viewModel());
    auto colorScheme = context.environment(OsDeclEnvColorScheme);

    OsColor pageColor = style ? style->pageBackgroundColor.value() : viewModel->backgroundColor.value();
    OsColor textColor = style ? style->pageTextColor.value() : viewModel->textColor.value();
    auto layout = bookLayoutController;
    OsEdgeInsets insets = layout ? layout->computedEdgeInsets() : OsEdgeInsets {};
    double sampleHeaderHeight = layout ? layout->sampleHeaderSize().height : 0;
    auto modeProvider = viewModel->layoutModeProvider();
    bool scrollLayout = modeProvider && modeProvider->layoutMode() != BEBookLayoutMode::paged;
    bool showsStrip = showsStatusBarStrip(viewModel->statusBarHidden.value(), scrollLayout);
    double minimumHeight = layout ? layout->layoutSize().height : 0;

    auto self = *this;
    return OsDeclGeometryReader([=](OsDeclGeometryProxy const& outer) {
        // Layer 0: the page background, under the whole screen.
        auto background = OsDeclRectangle(pageColor).frame({ .maxWidth = INFINITY, .maxHeight = INFINITY }).ignoresSafeArea().zIndex(0);

        // Layer 1: the book content inset to the content rectangle.
        auto uiStyle = colorScheme == OsDeclColorScheme::Dark ? OsUserInterfaceStyle::Dark : OsUserInterfaceStyle::Light;
        auto content = BookContentView(self.viewModel->contentViewController(), self.snapshotDelegate, uiStyle, self.bookContentViewProxy)
                           .body()
                           .padding(OsDeclEdgeInsets { insets.top + sampleHeaderHeight, insets.left, insets.bottom, insets.right })
                           .background(OsDeclRectangle(pageColor))
                           .ignoresSafeArea();
        double stripHeight = showsStrip ? outer.safeAreaInsets.top : 0;
        auto strip = OsDeclRectangle(pageColor).frame(std::nullopt, stripHeight).ignoresSafeArea();
        auto contentLayer = OsDeclZStack({ content, OsDeclVStack({ strip, OsDeclSpacer(0) }) }, OsDeclAlignment::top()).zIndex(1);

        // Layer 2: the chrome's info bar: the visible message, else the title.
        std::string text = self.bookTitle;
        if (infoBar && infoBar->viewModel()) {
            if (auto message = infoBar->viewModel()->message.value())
                text = infoBarText(*message);
        }
        double top = layout ? layout->infoBarTopInset() : 0;
        double barHeight = layout ? layout->infoBarHeight() : 28;
        auto bar = OsDeclText(text)
                       .font(OsDeclFont::system(13, OsDeclFontWeight::Semibold))
                       .foregroundColor(textColor.withAlphaComponent(0.6))
                       .lineLimit(1)
                       .frame({ .maxWidth = INFINITY, .minHeight = barHeight, .maxHeight = barHeight })
                       .padding(OsDeclEdgeInsets { top, insets.left, 0, insets.right })
                       .accessibilityIdentifier("BookReaderInfoBar");
        auto chrome = OsDeclVStack({ bar, OsDeclSpacer() }).opacity(self.viewModel->hideChrome.value() ? 0 : 1).ignoresSafeArea().zIndex(2);

        return OsDeclZStack({ background, contentLayer, chrome })
            .frame({ .minHeight = minimumHeight })
            .environmentObject(style)
            .ignoresSafeArea();
    });
}
