#include "ReadingSettingsPresenter.h"

#include "BEFont.h"
#include "BEStyleManaging.h"
#include "BookContentHostEnvironmentProviding.h"
#include "BookEPUBLocalizedString.h"
#include "BookEntity.h"
#include "BookLayoutModeManaging.h"
#include "BookProviding.h"
#include "ContentSizeCategoryManager.h"
#include "LuminanceAnalyzing.h"
#include "OsAccessibility.h"
#include "OsLog.h"
#include "OsPublisherScheduler.h"
#include "ReadingSettingsLogger.h"
#include "ReadingSettingsProviding.h"
#include "ReadingSettingsViewModel.h"
#include "RepresentativePageTextProviding.h"
#include "ThemeAppearanceManager.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsViewModel.h"

ReadingSettingsRouter::ReadingSettingsRouter(std::shared_ptr<BookProviding> bookProvider,
    std::shared_ptr<BookThemeDatabaseManaging> themeDatabaseManager, std::shared_ptr<BEStyleManaging> styleManager,
    std::shared_ptr<BookContentHostEnvironmentProviding> environmentProvider, std::shared_ptr<LuminanceAnalyzing const> luminanceAnalyzer)
    : m_bookProvider(std::move(bookProvider))
    , m_themeDatabaseManager(std::move(themeDatabaseManager))
    , m_styleManager(std::move(styleManager))
    , m_environmentProvider(std::move(environmentProvider))
    , m_luminanceAnalyzer(std::move(luminanceAnalyzer))
{
}

std::shared_ptr<ThemeOptionsModuleFactory> ReadingSettingsRouter::makeThemeOptionsModule(std::shared_ptr<ThemeOptionsViewModel> const& viewModel)
{
    return ThemeOptionsModuleFactory::create(m_bookProvider, m_themeDatabaseManager, m_styleManager, m_environmentProvider,
        m_luminanceAnalyzer, viewModel);
}

std::string const& ReadingSettingsPresenter::builtInPreviewText()
{
    static std::string const text
        = "After dinner I walked down to the beach with the book I had carried all week. The tide was out, the sand was "
          "still warm, and the hammock between the two old pines was empty, so I climbed in and let it sway. The light "
          "went gold and then pink over the water while I read, and by the time the first stars showed I had turned the "
          "last page. I lay there a long while afterwards, listening to the waves, in no hurry at all to go back inside.";
    return text;
}

std::shared_ptr<ReadingSettingsPresenter> ReadingSettingsPresenter::create(Dependencies dependencies)
{
    auto presenter = std::shared_ptr<ReadingSettingsPresenter>(new ReadingSettingsPresenter(std::move(dependencies)));
    presenter->subscribe();
    return presenter;
}

ReadingSettingsPresenter::~ReadingSettingsPresenter()
{
    m_contentSizeIndicatorTimer.cancel();
}

void ReadingSettingsPresenter::subscribe()
{
    std::weak_ptr<ReadingSettingsPresenter> weak = sharedAs<ReadingSettingsPresenter>();
    m_subscribers.push_back(m.settingsManager->pageTurnStylePublisher().sink([weak](PageTurnStyle style) {
        if (auto self = weak.lock()) {
            if (auto model = self->m_viewModel.lock())
                model->pageTurnStyle = style;
        }
    }));
    auto refresh = [weak](auto const&) {
        if (auto self = weak.lock())
            self->refreshCards();
    };
    m_subscribers.push_back(themeAppearanceManager()->appearancePublisher().receiveOn(OsDispatchQueue::main()).sink(refresh));
    m.interactor->setDelegate(weak);
    m_subscribers.push_back(m.contentSizeManager->contentSizeCategoryPublisher().receiveOn(OsDispatchQueue::main()).sink(
        [weak](std::string const& category) {
            if (auto self = weak.lock(); self && self->m_viewModel.lock())
                self->updateContentSizeIndicators(category);
        }));
    m_subscribers.push_back(m.environmentProvider->userInterfaceStylePublisher().receiveOn(OsDispatchQueue::main()).sink(refresh));
    m_subscribers.push_back(m.environmentProvider->isLowLightPublisher().receiveOn(OsDispatchQueue::main()).sink(refresh));
}

void ReadingSettingsPresenter::setViewModel(std::shared_ptr<ReadingSettingsViewModel> const& viewModel)
{
    m_viewModel = viewModel;
    if (viewModel)
        updateContentSizeIndicators(m.contentSizeManager->contentSizeCategory());
    if (viewModel)
        viewModel->isVerticalText = m.interactor->isVerticalText();
    fetchAndApplyThemes();
}

void ReadingSettingsPresenter::fetchAndApplyThemes()
{
    std::weak_ptr<ReadingSettingsPresenter> weak = sharedAs<ReadingSettingsPresenter>();
    m.interactor->fetchThemes([weak](std::vector<std::shared_ptr<BookThemeMutableEntity>> records) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m.queue->async([self, records = std::move(records)] { self->applyFetchedThemes(records); });
    });
}

std::shared_ptr<BookThemeViewModel> ReadingSettingsPresenter::makeCard(std::shared_ptr<BookThemeMutableEntity> const& record) const
{
    BookThemeEntity theme(record, *m.luminanceAnalyzer);
    auto font = m.styleManager->fontForFontFamily(theme.fontFamily);
    readingSettingsLogger().info("Theme fontFamily {} produces font {}", theme.fontFamily, font ? font->displayName() : std::string("nil"));
    auto entry = font ? ThemeFontViewModel::create(font) : nullptr;
    auto description = theme.accessibleDescription(*m.styleManager);
    return BookThemeViewModel::create(std::move(theme), entry, std::move(description));
}

void ReadingSettingsPresenter::applyFetchedThemes(std::vector<std::shared_ptr<BookThemeMutableEntity>> const& records)
{
    std::vector<std::shared_ptr<BookThemeViewModel>> cards;
    for (auto const& record : records)
        cards.push_back(makeCard(record));
    if (auto model = m_viewModel.lock())
        model->themes = cards;
    if (auto identifier = m.interactor->currentThemeID())
        setCurrentThemeFor(*identifier);
    else if (!cards.empty())
        m.interactor->selectTheme(cards.front()->theme());
}

void ReadingSettingsPresenter::setCurrentThemeFor(std::string const& identifier)
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    auto cards = model->themes.value();
    std::shared_ptr<BookThemeViewModel> current;
    for (auto const& card : cards) {
        if (card->identifier() == identifier || card->parentIdentifier() == identifier) {
            current = card;
            break;
        }
    }
    if (!current && !cards.empty())
        current = cards.front();
    model->currentTheme = current;
}

void ReadingSettingsPresenter::refreshCards()
{
    auto model = m_viewModel.lock();
    if (!model)
        return;
    std::vector<std::shared_ptr<BookThemeViewModel>> cards;
    for (auto const& card : model->themes.value())
        cards.push_back(makeCard(card->theme().mutableEntity));
    model->themes = cards;
}

void ReadingSettingsPresenter::updateContentSizeIndicators(std::string const& category)
{
    std::weak_ptr<ReadingSettingsViewModel> weakModel = m_viewModel;
    if (!weakModel.lock())
        return;
    std::weak_ptr<ReadingSettingsPresenter> weak = sharedAs<ReadingSettingsPresenter>();
    m.queue->async([weak, weakModel, category] {
        auto self = weak.lock();
        auto model = weakModel.lock();
        if (!self || !model)
            return;
        model->contentSizeCategory = category;
        auto const& ladder = self->m.contentSizeManager->allContentSizeCategories();
        model->numberOfContentSizeIndicators = int64_t(ladder.size());
        std::optional<int64_t> index;
        for (size_t i = 0; i < ladder.size(); ++i) {
            if (ladder[i] == category) {
                index = int64_t(i);
                break;
            }
        }
        model->contentSizeIndicatorIndex = index;
        model->canIncreaseContentSize = self->m.contentSizeManager->canIncreaseContentSize();
        model->canDecreaseContentSize = self->m.contentSizeManager->canDecreaseContentSize();
        self->m_contentSizeIndicatorTimer.cancel();
        model->showContentSizeIndicators = true;
        self->m_contentSizeIndicatorTimer = OsPublisherScheduler(OsDispatchQueue::main()).scheduleAfter(OsSeconds(2.0), [weak, weakModel] {
            if (auto model = weakModel.lock())
                model->showContentSizeIndicators = false;
            if (auto self = weak.lock())
                self->m_contentSizeIndicatorTimer = OsAnyCancellable();
        });
    });
}

void ReadingSettingsPresenter::reloadThemes()
{
    fetchAndApplyThemes();
}

void ReadingSettingsPresenter::clearMostRecentThemeOptionsViewModel()
{
    m_mostRecentThemeOptionsViewModel.reset();
    readingSettingsLogger().debug("Nil!");
}

void ReadingSettingsPresenter::themeOptionsDidDismiss(bool refresh)
{
    if (auto editor = m_mostRecentThemeOptionsViewModel.lock()) {
        if (!editor->isSaving.value())
            fetchAndApplyThemes();
    } else if (refresh) {
        fetchAndApplyThemes();
    }
    clearMostRecentThemeOptionsViewModel();
}

void ReadingSettingsPresenter::didSelectLayoutMode(BEBookLayoutMode mode)
{
    m.interactor->updateLayoutMode(mode);
}

void ReadingSettingsPresenter::didSelectTheme(std::shared_ptr<BookThemeViewModel> const& card)
{
    if (card)
        m.interactor->selectTheme(card->theme());
}

void ReadingSettingsPresenter::didSelectPageTurnStyle(PageTurnStyle style)
{
    auto manager = m.settingsManager;
    OsDispatchQueue::main()->async([manager, style] { manager->changePageTurnStyle(style); });
}

void ReadingSettingsPresenter::resetTheme(std::shared_ptr<BookThemeViewModel> const& card)
{
    if (card)
        m.interactor->resetTheme(card->theme());
}

std::shared_ptr<ThemeOptionsModuleFactory> ReadingSettingsPresenter::editTheme(std::shared_ptr<BookThemeViewModel> const& card)
{
    BookThemeEntity fresh(card->theme().mutableEntity, *m.luminanceAnalyzer);
    auto model = m_mostRecentThemeOptionsViewModel.lock();
    if (!model) {
        std::string previewText;
        auto provider = m_representativePageTextProvider.lock();
        auto representative = provider ? provider->representativePageText() : std::nullopt;
        if (representative && representative->size() > 125) {
            previewText = *representative;
        } else {
            previewText = bookEPUBLocalizedString("Preview_Fallback_Text_Snippet", card->language(), builtInPreviewText(),
                "Theme Example Text Fallback for when we cannot find a good chunk to use from the current book");
        }
        ThemeOptionsViewModel::Arguments arguments;
        arguments.theme = fresh;
        arguments.styleManager = m.styleManager;
        arguments.textZoom = double(m.settingsManager->fontSize());
        arguments.sizeCategory = m.contentSizeManager->contentSizeCategory();
        arguments.language = m.interactor->bookLanguage();
        arguments.isRTL = m.interactor->isRTL();
        arguments.isVerticalText = m.interactor->isVerticalText();
        arguments.previewText = previewText;
        model = ThemeOptionsViewModel::create(std::move(arguments));
        m_mostRecentThemeOptionsViewModel = model;
    }
    return m.router->makeThemeOptionsModule(model);
}

void ReadingSettingsPresenter::changeContentSize(bool (ContentSizeCategoryManaging::*can)() const, void (ContentSizeCategoryManaging::*change)())
{
    auto& sizes = *m.contentSizeManager;
    if (!(sizes.*can)())
        return;
    (sizes.*change)();
    updateContentSizeIndicators(sizes.contentSizeCategory());
    if (auto description = sizes.accessibilityDescriptionOfContentSize()) {
        OsDispatchQueue::main()->after(OsSeconds(0.5), [text = *description] {
            OsAccessibilityPostNotification(OsAccessibilityNotification::Announcement, text);
        });
    }
}

void ReadingSettingsPresenter::increaseContentSize()
{
    changeContentSize(&ContentSizeCategoryManaging::canIncreaseContentSize, &ContentSizeCategoryManaging::increaseContentSize);
}

void ReadingSettingsPresenter::decreaseContentSize()
{
    changeContentSize(&ContentSizeCategoryManaging::canDecreaseContentSize, &ContentSizeCategoryManaging::decreaseContentSize);
}

void ReadingSettingsPresenter::resetContentSize()
{
    changeContentSize(&ContentSizeCategoryManaging::canResetContentSize, &ContentSizeCategoryManaging::resetContentSize);
}

bool ReadingSettingsPresenter::hasUnsavedThemeChanges() const
{
    auto editor = m_mostRecentThemeOptionsViewModel.lock();
    if (!editor || editor->isCancelling.value() || editor->isSaving.value())
        return false;
    return editor->isDirty();
}

void ReadingSettingsPresenter::cancelThemeEditing()
{
    if (auto editor = m_mostRecentThemeOptionsViewModel.lock())
        editor->isCancelling = true;
    clearMostRecentThemeOptionsViewModel();
}

void ReadingSettingsPresenter::layoutModeDidChange(BEBookLayoutMode mode)
{
    auto self = sharedAs<ReadingSettingsPresenter>();
    m.queue->async([self, mode] {
        if (auto model = self->m_viewModel.lock())
            model->layoutMode = mode;
    });
}

void ReadingSettingsPresenter::currentThemeIDDidChange(std::string const& identifier)
{
    auto self = sharedAs<ReadingSettingsPresenter>();
    m.queue->async([self, identifier] { self->setCurrentThemeFor(identifier); });
}

void ReadingSettingsPresenter::themesDidChange()
{
    auto self = sharedAs<ReadingSettingsPresenter>();
    m.queue->async([self] { self->fetchAndApplyThemes(); });
}

void ReadingSettingsPresenter::verticalTextDidChange(bool vertical)
{
    auto self = sharedAs<ReadingSettingsPresenter>();
    m.queue->async([self, vertical] {
        if (auto model = self->m_viewModel.lock())
            model->isVerticalText = vertical;
    });
}

std::shared_ptr<ReadingSettingsModuleFactory> ReadingSettingsModuleFactory::create(Dependencies d)
{
    auto factory = std::shared_ptr<ReadingSettingsModuleFactory>(new ReadingSettingsModuleFactory());
    auto dataManager = ReadingSettingsDataManager::create({ d.bookProvider, d.paginationService, d.locationProvider,
        d.currentThemePersistence, d.themeDatabaseManager, d.layoutModeManager, d.styleManager });
    auto router = std::make_shared<ReadingSettingsRouter>(d.bookProvider, d.themeDatabaseManager, d.styleManager, d.environmentProvider,
        d.luminanceAnalyzer);
    auto interactor = ReadingSettingsInteractor::create(dataManager);
    factory->m_presenter = ReadingSettingsPresenter::create({ interactor, router, d.settingsManager, d.contentSizeCategoryManager,
        d.environmentProvider, d.luminanceAnalyzer, d.styleManager, OsDispatchQueue::main() });
    auto entity = d.bookProvider->bookEntity();
    factory->m_viewModel = ReadingSettingsViewModel::create(entity ? entity->bookLanguage() : std::string(),
        d.contentSizeCategoryManager->contentSizeCategory(), d.layoutModeManager->layoutMode());
    factory->m_presenter->setViewModel(factory->m_viewModel);
    return factory;
}
