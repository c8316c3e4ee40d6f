#include "BookReaderViewModel.h"

#include "BookActionMediator.h"
#include "BookContentPresenter.h"
#include "BookContentViewController.h"
#include "BookEntity.h"
#include "BookLayoutModeManaging.h"
#include "BookProviding.h"
#include "BookReaderLayoutController.h"
#include "ChromeStateController.h"
#include "ChromeStyle.h"
#include "HXCacheManager.h"
#include "OsDispatch.h"
#include "OsUserDefaults.h"
#include "OsView.h"
#include "PageTurnViewModel.h"
#include "REActionMenuState.h"
#include "ReadingSettingsProviding.h"

#include <sstream>

std::shared_ptr<OsUserDefaults> BookReaderViewModel::defaultTipStore()
{
    // The platform keeps the user's synchronised key-value store as its own
    // defaults suite.
    return OsUserDefaults::create("com.kestrane.Folira.UbiquitousKeyValueStore");
}

std::shared_ptr<BookReaderViewModel> BookReaderViewModel::create(Dependencies dependencies)
{
    auto curl = dependencies.isCurlActivePublisher;
    auto model = std::shared_ptr<BookReaderViewModel>(new BookReaderViewModel(dependencies));
    model->subscribe(curl);
    if (model->m_contentViewController)
        model->m_contentViewController->setInfoBarFrameProvider(std::static_pointer_cast<InfoBarFrameProvider>(model));
    return model;
}

BookReaderViewModel::BookReaderViewModel(Dependencies& d)
    : m_contentLayoutProviderProviding(d.contentLayoutProviderProviding)
    , m_bookLayoutController(std::move(d.bookLayoutController))
    , m_contentViewController(std::move(d.contentViewController))
    , m_readingSettingsProvider(std::move(d.readingSettingsProvider))
    , m_layoutModeProvider(std::move(d.layoutModeProvider))
    , m_contentPresenter(std::move(d.contentPresenter))
    , m_actionMediator(std::move(d.actionMediator))
    , m_chromeStyle(std::move(d.chromeStyle))
    , m_actionMenuState(std::move(d.actionMenuState))
    , m_orientationLockHintController(std::move(d.orientationLockHintController))
    , m_pageTurnViewModel(std::move(d.pageTurnViewModel))
    , m_assetActivityItemProvider(std::move(d.assetActivityItemProvider))
    , m_tapActionViewListener(d.tapActionViewListener)
    , m_tipStore(d.tipStore ? d.tipStore : defaultTipStore())
    , m_paginatingService(d.paginatingService)
    , m_pageNumberProvider(d.pageNumberProvider)
{
    hideChrome.set(d.chromeStateController ? d.chromeStateController->hidden() : false);
    m_showThemeCustomizationTip.set(!m_tipStore->boolForKey(themeCustomizationTipDismissedKey));
}

BookReaderViewModel::~BookReaderViewModel() = default;

void BookReaderViewModel::subscribe(OsPublisher<bool> isCurlActive)
{
    if (!m_chromeStyle || !m_layoutModeProvider || !m_pageTurnViewModel)
        return;
    std::weak_ptr<BookReaderViewModel> weak = sharedAs<BookReaderViewModel>();
    auto idle = m_pageTurnViewModel->statePublisher().map([](PageTurnViewModel::State const& state) { return state.isIdle(); }).removeDuplicates();
    auto sources = m_chromeStyle->pageBackgroundColor.publisher()
                       .combineLatest(m_layoutModeProvider->layoutModePublisher(), isCurlActive.prepend(false))
                       .combineLatest(idle);
    m_cancellables.push_back(sources.sink([weak](std::tuple<std::tuple<OsColor, BEBookLayoutMode, bool>, bool> const& values) {
        auto self = weak.lock();
        if (!self)
            return;
        auto const& [colorModeCurl, isIdle] = values;
        auto const& [pageColor, layoutMode, curlActive] = colorModeCurl;
        if (self->shouldHideHeader.value() != curlActive)
            self->shouldHideHeader.set(curlActive);
        bool paged = layoutMode != BEBookLayoutMode::verticalScroll;
        OsColor fade = OsColor::clearColor();
        switch (self->m_pageTurnViewModel->pageTurnStyle()) {
        case PageTurnStyle::none:
            if (paged)
                fade = pageColor;
            break;
        case PageTurnStyle::slide:
        case PageTurnStyle::curl:
            if (paged && !self->shouldHideHeader.value() && isIdle)
                fade = pageColor;
            break;
        }
        if (!(self->horizontalFadeColor.value() == fade))
            self->horizontalFadeColor.set(fade);
    }));
}

void BookReaderViewModel::setBookProviderService(std::shared_ptr<BookProviding> service)
{
    m_bookProviderService = std::move(service);
    if (m_bookProviderService)
        fetchCover();
}

void BookReaderViewModel::fetchCover()
{
    auto book = m_bookProviderService->bookEntity();
    if (!book)
        return;
    auto request = BICDescribedImage::describedImageWithIdentifier(book->assetID(), OsSize { 150, 225 }, 2);
    request.priority = 5;
    request.requestOptions = 2;
    std::weak_ptr<BookReaderViewModel> weak = sharedAs<BookReaderViewModel>();
    HXCacheManager::defaultCacheManager()->fetchCGImageFor(request, request, 10, false, [weak](std::optional<BICDescribedImage> image) {
        OsDispatchQueue::main()->async([weak, image = std::move(image)] {
            auto self = weak.lock();
            if (!self)
                return;
            if (!image || !image->image) {
                self->m_log.error("failed to get cover image with error");
                return;
            }
            self->coverImage.set(*image->image);
        });
    });
}

void BookReaderViewModel::setShowThemeCustomizationTip(bool value)
{
    m_showThemeCustomizationTip.set(value);
    updateHideChrome();
}

void BookReaderViewModel::setUserDismissedThemeCustomizationTip(bool value)
{
    m_userDismissedThemeCustomizationTip.set(value);
    m_showThemeCustomizationTip.set(false);
    updateHideChrome();
    m_tipStore->setBool(true, themeCustomizationTipDismissedKey);
}

bool BookReaderViewModel::isReadingSettingsPresented() const
{
    auto current = overlay.value();
    return current && current->isReadingSettings();
}

void BookReaderViewModel::updateHideChrome()
{
    hideChrome.set(chromeShouldHide.value() && !m_showThemeCustomizationTip.value());
}

void BookReaderViewModel::updateInfoBarMargins()
{
    if (!m_bookLayoutController)
        return;
    infoBarTopMargin.set(m_bookLayoutController->infoBarTopInset());
    infoBarBottomMargin.set(m_bookLayoutController->infoBarBottomInset());
}

OsRect BookReaderViewModel::convertInfoBarFrame(OsRect rect, OsView const& to) const
{
    auto converter = m_infoBarFrameConverter.lock();
    auto view = converter ? converter->infoBarConverterView() : nullptr;
    if (!view)
        return rect;
    return view->convertRectToView(rect, &to);
}

std::string BookReaderViewModel::description() const
{
    auto text = [](auto const& object) -> std::string {
        if (!object)
            return "nil";
        std::ostringstream out;
        out << "<" << object->className() << ": " << static_cast<void const*>(object.get()) << ">";
        return out.str();
    };
    std::string readingSettings = m_readingSettingsProvider ? "<ReadingSettingsProviding>" : "nil";
    return "<BookReaderViewModel>\n    contentPresenter = " + text(m_contentPresenter) + "\n    bookLayoutController = " + text(m_bookLayoutController)
        + "\n    readingSettingsProvider = " + readingSettings + "\n    actionMediator = " + text(m_actionMediator)
        + "\n    chromeStyle = " + text(m_chromeStyle) + "\n    actionMenuState = " + text(m_actionMenuState);
}
