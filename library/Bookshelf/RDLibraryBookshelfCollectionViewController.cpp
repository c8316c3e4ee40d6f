#include "RDLibraryBookshelfCollectionViewController.h"

#include "HXTransaction.h"
#include "RDAppDelegate.h"
#include "RDAppLaunchCoordinator.h"
#include "RDAppSceneManager.h"
#include "RDAppURLHandlingDelegate.h"
#include "RDLibrary.h"
#include "RDLibraryBookshelfSectionHeader.h"
#include "RDLibraryBookshelfViewConfiguration.h"
#include "RDReachability.h"
#include "RDSceneController.h"

#include "OsButton.h"
#include "OsColor.h"
#include "OsDispatch.h"
#include "OsFont.h"
#include "OsLabel.h"
#include "OsLog.h"
#include "OsNavigationController.h"
#include "OsView.h"

#include <algorithm>
#include <cmath>

namespace RDLibraryBookshelfDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDLibraryBookshelf");
    return log;
}

constexpr double margin = 32;
constexpr double minimumCoverWidth = 140;
constexpr double gridTitleHeight = 26;
constexpr double listRowHeight = 96;
}

std::shared_ptr<RDLibraryBookshelfCollectionViewController> RDLibraryBookshelfController::setupBookshelfWithConfig(
    std::shared_ptr<RDLibraryBookshelfViewConfiguration> const& configuration)
{
    if (!configuration)
        return nullptr;
    auto const& collection = configuration->collection();
    bool editable = collection && !collection->isDefaultCollection && !collection->isSeriesCollection;
    uint64_t sortMode = collection ? collection->resolvedSortMode : configuration->initialSortMode();
    // A series shelf keeps its chosen mode per series.
    auto identity = configuration->seriesID() ? "series:" + *configuration->seriesID() : configuration->collectionID();
    auto supplementary = RDLibraryBookshelfSupplementaryDataSource::create(identity, configuration->viewTitle().value_or(std::string()),
        configuration->sortControlConfig(), sortMode);
    supplementary->applyConfiguration(configuration);
    auto books = RDLibraryBookshelfBooksDataSource::initWithSortModeProvider(supplementary, supplementary->seriesID().has_value());
    auto adaptor = RDLibraryDataSourceAdaptor::create(books, supplementary);
    auto controller = RDLibraryBookshelfCollectionViewController::create(configuration->collectionID(), adaptor);
    controller->setEditableCollection(editable);
    return controller;
}

std::shared_ptr<RDLibraryBookshelfCollectionViewController> RDLibraryBookshelfController::libraryViewControllerWithIdentifier(
    std::optional<std::string> const& identifier)
{
    auto configuration = RDLibraryBookshelfConfigurationForItemIdentifier(identifier);
    auto controller = setupBookshelfWithConfig(configuration);
    if (controller && identifier && RDRootBarItemsProvider::customCollectionIDFromItemIdentifier(*identifier))
        controller->setTitle(configuration->viewTitle().value_or(std::string()));
    return controller;
}

std::shared_ptr<OsNavigationController> RDLibraryBookshelfController::supplementalContentPDFPickerWithPlaylistID(std::string const& playlistID,
    bool fromActionMenu)
{
    auto configuration = RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration::initWithCollection(
        RDCollection::defaultCollectionWithID(kRDCollectionDefaultIDPDFs), playlistID, fromActionMenu);
    return OsNavigationController::create(setupBookshelfWithConfig(configuration));
}

void RDLibraryBookshelfController::reconfigureBookshelfCollectionViewControllerForEditModeState(RDLibraryBookshelfCollectionViewController& controller,
    bool editing)
{
    controller.setEditing(editing, true);
}

std::shared_ptr<RDLibraryBookshelfCollectionViewController> RDLibraryBookshelfController::allBooksViewController()
{
    return libraryViewControllerWithIdentifier(std::string(RDRootBarItemsProvider::LibraryAllIdentifier));
}

std::shared_ptr<RDLibraryBookshelfCollectionViewController> RDLibraryBookshelfCollectionViewController::create(std::string collectionID,
    std::shared_ptr<RDLibraryDataSourceAdaptor> adaptor)
{
    auto controller = std::shared_ptr<RDLibraryBookshelfCollectionViewController>(new RDLibraryBookshelfCollectionViewController);
    controller->m_collectionID = std::move(collectionID);
    controller->m_dataSourceAdaptor = std::move(adaptor);
    controller->setTitle(controller->m_dataSourceAdaptor->supplementaryDataSource()->title());
    return controller;
}

void RDLibraryBookshelfCollectionViewController::loadView()
{
    auto wrapper = OsView::create(OsRect { { 0, 0 }, { 500, 500 } });
    wrapper->setBackgroundColor(OsColor::systemBackgroundColor());
    wrapper->setAccessibilityIdentifier("RDLibraryMainView");
    setView(wrapper);
    m_layout = OsCollectionViewFlowLayout::create();
    m_collectionView = OsCollectionView::create(OsRectZero, m_layout);
    m_collectionView->setAccessibilityIdentifier("RDLibraryBookshelfCollectionView");
    m_collectionView->setAccessibilityLabel(title());
    m_collectionView->setDelegate(weakAs<RDLibraryBookshelfCollectionViewController>());
    m_collectionView->setAllowsSelection(true);
    m_dataSourceAdaptor->setCollectionView(m_collectionView);
    m_dataSourceAdaptor->reloadData();
    wrapper->addSubview(m_collectionView);
    // Books that the launch's library reload brings in reach the shelf then.
    if (auto delegate = RDAppDelegate::delegate(); delegate && delegate->appLaunchCoordinator()) {
        delegate->appLaunchCoordinator()->appLaunchCoordinatorOnConditionMask(RDAppLaunchConditionMask(1) << RDAppLaunchConditionLibraryDidFinishReloading,
            [weak = weakAs<RDLibraryBookshelfCollectionViewController>()](bool) {
                if (auto self = weak.lock())
                    self->m_dataSourceAdaptor->booksDataSource()->refetch();
            });
    }
}

void RDLibraryBookshelfCollectionViewController::viewDidLoad()
{
    auto supplementary = m_dataSourceAdaptor->supplementaryDataSource();
    m_titleLabel = OsLabel::create(title());
    m_titleLabel->setFont(OsFont::boldSystemFontOfSize(34));
    m_titleLabel->setAccessibilityIdentifier("RDLibraryTitle");
    view()->addSubview(m_titleLabel);
    for (auto const& mode : supplementary->sortModes()) {
        auto button = OsButton::create(mode->title());
        button->setAccessibilityIdentifier("RDSortMode-" + mode->title());
        auto sortMode = mode->sortMode();
        button->addAction([weak = weakAs<RDLibraryBookshelfCollectionViewController>(), sortMode](OsButton&) {
            if (auto self = weak.lock())
                self->changeSortModeTo(sortMode);
        });
        view()->addSubview(button);
        m_sortButtons.emplace_back(sortMode, button);
    }
    for (auto [viewMode, name] : { std::pair<int64_t, char const*> { RDLibraryViewModeGrid, "Grid" }, { RDLibraryViewModeList, "List" } }) {
        auto button = OsButton::create(name);
        button->setAccessibilityIdentifier(std::string("RDViewMode-") + name);
        button->addAction([weak = weakAs<RDLibraryBookshelfCollectionViewController>(), viewMode = viewMode](OsButton&) {
            if (auto self = weak.lock())
                self->changeViewModeTo(viewMode);
        });
        view()->addSubview(button);
        m_viewButtons.emplace_back(viewMode, button);
    }
    updateSwitches();
}

void RDLibraryBookshelfCollectionViewController::viewWillAppear(bool)
{
    m_dataSourceAdaptor->booksDataSource()->refetch();
}

void RDLibraryBookshelfCollectionViewController::updateSwitches()
{
    auto supplementary = m_dataSourceAdaptor->supplementaryDataSource();
    auto tint = OsColor { 0.0, 0.48, 1.0, 1 };
    for (auto const& [mode, button] : m_sortButtons) {
        bool chosen = mode == supplementary->sortMode();
        button->setTitleColor(chosen ? OsColor::blackColor() : tint);
        button->setTitleFont(chosen ? OsFont::boldSystemFontOfSize(17) : OsFont::systemFontOfSize(17));
        button->setSelected(chosen);
    }
    for (auto const& [mode, button] : m_viewButtons) {
        bool chosen = mode == supplementary->viewMode();
        button->setTitleColor(chosen ? OsColor::blackColor() : tint);
        button->setTitleFont(chosen ? OsFont::boldSystemFontOfSize(17) : OsFont::systemFontOfSize(17));
        button->setSelected(chosen);
    }
}

void RDLibraryBookshelfCollectionViewController::viewDidLayoutSubviews()
{
    using namespace RDLibraryBookshelfDetail;
    auto bounds = view()->bounds();
    auto insets = view()->safeAreaInsets();
    double top = insets.top;
    m_titleLabel->setFrame({ { margin, top + 24 }, { 320, 44 } });
    double x = bounds.size.width - margin;
    for (auto it = m_viewButtons.rbegin(); it != m_viewButtons.rend(); ++it) {
        x -= 72;
        it->second->setFrame({ { x, top + 28 }, { 72, 36 } });
    }
    x -= 24;
    for (auto it = m_sortButtons.rbegin(); it != m_sortButtons.rend(); ++it) {
        x -= 112;
        it->second->setFrame({ { x, top + 28 }, { 112, 36 } });
    }
    m_collectionView->setFrame({ { 0, top + headerHeight }, { bounds.size.width, std::max(0.0, bounds.size.height - top - headerHeight) } });
    if (m_layoutWidth != bounds.size.width)
        updateLayoutForWidth(bounds.size.width);
}

void RDLibraryBookshelfCollectionViewController::updateLayoutForWidth(double width)
{
    using namespace RDLibraryBookshelfDetail;
    m_layoutWidth = width;
    bool list = m_dataSourceAdaptor->supplementaryDataSource()->viewMode() == RDLibraryViewModeList;
    m_layout->sectionInset = OsEdgeInsets { 16, margin, 32, margin };
    m_layout->headerReferenceSize = m_dataSourceAdaptor->hasSectionHeaders() ? OsSize { width, RDLibraryBookshelfSectionHeader::height } : OsSize {};
    double available = std::max(1.0, width - 2 * margin);
    if (list) {
        m_layout->itemSize = { available, listRowHeight };
        m_layout->minimumLineSpacing = 8;
    } else {
        double spacing = 28;
        int64_t columns = std::max<int64_t>(1, int64_t((available + spacing) / (minimumCoverWidth + spacing)));
        double coverWidth = std::floor((available - double(columns - 1) * spacing) / double(columns));
        m_layout->itemSize = { coverWidth, std::round(coverWidth * 1.5) + gridTitleHeight };
        m_layout->minimumInteritemSpacing = spacing - 1;
        m_layout->minimumLineSpacing = 28;
    }
    m_layout->invalidateLayout();
}

void RDLibraryBookshelfCollectionViewController::changeSortModeTo(uint64_t sortMode)
{
    auto supplementary = m_dataSourceAdaptor->supplementaryDataSource();
    if (sortMode == supplementary->sortMode() || !supplementary->setSortMode(sortMode))
        return;
    RDLibraryBookshelfDetail::log().notice("changeSortModeTo: {}", OsPublic(int64_t(sortMode)));
    m_dataSourceAdaptor->resetForSortModeChange();
    if (isViewLoaded()) {
        updateSwitches();
        updateLayoutForWidth(view()->bounds().size.width);
    }
}

void RDLibraryBookshelfCollectionViewController::changeViewModeTo(int64_t viewMode)
{
    auto supplementary = m_dataSourceAdaptor->supplementaryDataSource();
    if (viewMode == supplementary->viewMode())
        return;
    supplementary->setViewMode(viewMode);
    if (!isViewLoaded())
        return;
    updateSwitches();
    updateLayoutForWidth(view()->bounds().size.width);
    m_collectionView->reloadData();
}

void RDLibraryBookshelfCollectionViewController::setEditing(bool editing, bool)
{
    if (m_editing == editing)
        return;
    m_editing = editing;
    RDLibraryBookshelfDetail::log().notice("setEditing: {}", OsPublic(editing));
    if (isViewLoaded())
        updateSwitches();
}

void RDLibraryBookshelfCollectionViewController::reloadData()
{
    m_dataSourceAdaptor->reloadData();
    if (m_collectionView)
        m_collectionView->reloadData();
}

void RDLibraryBookshelfCollectionViewController::collectionViewDidSelectItemAtIndexPath(OsCollectionView& collectionView, OsIndexPath path)
{
    bookTapped(path, {});
    collectionView.deselectItemAtIndexPath(path, true);
}

void RDLibraryBookshelfCollectionViewController::bookTapped(OsIndexPath path, std::function<void()> completion)
{
    if (m_editing)
        return;
    openItemAtIndexPath(path, std::move(completion));
}

void RDLibraryBookshelfCollectionViewController::openItemAtIndexPath(OsIndexPath path, std::function<void()> completion)
{
    auto done = [completion = std::move(completion)] {
        if (completion)
            completion();
    };
    auto asset = m_dataSourceAdaptor->booksDataSource()->representedObjectAtIndexPath(path);
    if (!asset)
        return done();
    RDLibraryBookshelfTapFacts facts;
    facts.asset = *asset;
    facts.isEditing = m_editing;
    facts.isPlaying = m_dataSourceAdaptor->isItemPlayingAtIndexPath(path);
    facts.isOffline = m_isOffline ? m_isOffline() : RDReachability::isOffline();
    facts.isWantToReadCollection = m_collectionID == kRDCollectionDefaultIDWantToRead;
    facts.isSeriesCollection = m_dataSourceAdaptor->supplementaryDataSource()->seriesID().has_value();
    facts.isBookStoreAllowed = m_isBookStoreAllowed ? m_isBookStoreAllowed() : true;
    facts.isMemberOfSamplesCollection = std::find(asset->collectionMemberIDs.begin(), asset->collectionMemberIDs.end(),
                                            std::string(kRDCollectionDefaultIDSamples)) != asset->collectionMemberIDs.end();
    facts.isSupplementalContent = asset->isSupplementalContent;
    auto action = RDLibraryBookshelfTapDecision(facts);
    m_lastTapAction = action;
    auto store = storePresenter();
    switch (action) {
    case RDLibraryBookshelfTapAction::OpenBook:
        return openBook(*asset, done);
    case RDLibraryBookshelfTapAction::OpenSeriesContainer:
        openSeriesContainer(*asset);
        return done();
    case RDLibraryBookshelfTapAction::ShowUnavailableInStorefront:
        if (store)
            store->displayBookUnavailableInStorefrontErrorWithTransaction(storeTransaction());
        return done();
    case RDLibraryBookshelfTapAction::ShowProductPage:
        if (store)
            store->storeShowBookWithStoreID(asset->storeID, asset->isAudiobook() ? 0 : 2, storeTransaction());
        return done();
    case RDLibraryBookshelfTapAction::ShowBooksInSection:
        showBooksInSectionAtIndexPath(path);
        return done();
    case RDLibraryBookshelfTapAction::ShowOfflineAlert:
        RDLibraryBookshelfDetail::log().error("Cannot display book offline: {}", OsPrivate(asset->assetID));
        if (store)
            store->displayOffineCannotDownloadErrorForContentType(asset->contentType, storeTransaction());
        return done();
    case RDLibraryBookshelfTapAction::DownloadBook:
        downloadBook(*asset);
        return done();
    default:
        // Store samples and paused downloads need the store's download
        // service, which this platform does not have.
        RDLibraryBookshelfDetail::log().notice("Tap on {} took action {}", OsPrivate(asset->assetID), OsPublic(int64_t(action)));
        return done();
    }
}

std::shared_ptr<RDStorePresenting> RDLibraryBookshelfCollectionViewController::storePresenter() const
{
    if (auto presenter = m_storePresenter.lock())
        return presenter;
    auto manager = RDAppDelegate::sceneManager();
    return manager ? manager->storePresenter() : nullptr;
}

std::shared_ptr<HXTransaction> RDLibraryBookshelfCollectionViewController::storeTransaction() const
{
    auto scene = RDAppDelegate::currentSceneController();
    return scene ? scene->newShowURLTransaction() : nullptr;
}

void RDLibraryBookshelfCollectionViewController::showBooksInSectionAtIndexPath(OsIndexPath path)
{
    auto books = m_dataSourceAdaptor->booksDataSource();
    auto tapped = books->representedObjectAtIndexPath(path);
    std::vector<std::string> storeIDs;
    std::vector<int64_t> resourceTypes;
    int64_t focused = 0;
    if (tapped && !tapped->storeID.empty()) {
        for (int64_t item = 0; item < books->numberOfItemsInSection(path.section); ++item) {
            auto asset = books->representedObjectAtIndexPath(OsIndexPath { path.section, item });
            if (!asset || asset->storeID.empty())
                continue;
            if (item == path.item)
                focused = int64_t(storeIDs.size());
            storeIDs.push_back(asset->storeID);
            resourceTypes.push_back(asset->isAudiobook() ? 0 : 2);
        }
    }
    auto window = RDLibraryBookshelfStoreWindowFor(int64_t(storeIDs.size()), focused);
    storeIDs = std::vector<std::string>(storeIDs.begin() + window.start, storeIDs.begin() + window.start + window.length);
    resourceTypes = std::vector<int64_t>(resourceTypes.begin() + window.start, resourceTypes.begin() + window.start + window.length);
    if (auto store = storePresenter())
        store->storeShowBooksWithStoreIDs(storeIDs, resourceTypes, window.focusedIndex, storeTransaction(), false);
}

void RDLibraryBookshelfCollectionViewController::openSeriesContainer(RDLibraryAsset const& container)
{
    std::vector<RDLibraryAsset> seriesBooks;
    if (auto library = RDLibrary::defaultLibrary())
        for (auto const& id : container.seriesStackAssetIDs)
            if (auto book = library->libraryAssetWithAssetID(id))
                seriesBooks.push_back(*book);
    auto configuration = RDLibraryBookshelfLibrarySeriesViewConfiguration::initWithSeriesContainer(container,
        m_dataSourceAdaptor->supplementaryDataSource()->viewMode(), seriesBooks);
    auto series = RDLibraryBookshelfController::setupBookshelfWithConfig(configuration);
    series->setTitle(configuration->viewTitle().value_or(std::string()));
    series->m_bookPresenter = m_bookPresenter;
    series->m_transactionFactory = m_transactionFactory;
    series->m_isOffline = m_isOffline;
    series->m_isBookStoreAllowed = m_isBookStoreAllowed;
    series->m_storePresenter = m_storePresenter;
    series->m_assetResolver = m_assetResolver;
    if (auto navigation = navigationController())
        return navigation->pushViewController(series, true);
    presentViewController(OsNavigationController::create(series), true, nullptr);
}

void RDLibraryBookshelfCollectionViewController::downloadBook(RDLibraryAsset const& asset)
{
    if (!asset.isCloud)
        return;
    bool offline = m_isOffline ? m_isOffline() : RDReachability::isOffline();
    if (offline) {
        if (auto store = storePresenter())
            store->displayOffineCannotDownloadErrorForContentType(asset.contentType, storeTransaction());
        return;
    }
    auto failed = [weak = weakAs<RDLibraryBookshelfCollectionViewController>(), contentType = asset.contentType](std::optional<OsError> error) {
        if (!error)
            return;
        // A cancel by the person is not worth an alert.
        bool userCanceled = error->domain() == "OsAccountAuthenticationErrorDomain" && error->code() == -7003;
        RDLibraryBookshelfDetail::log().notice("DownloadBook: Will {} display connection error alert with userCanceled:({}) isServerErrorDomain:({})",
            OsPublic(std::string(userCanceled ? "NOT" : "")), OsPublic(userCanceled), OsPublic(false));
        if (userCanceled)
            return;
        OsDispatchQueue::main()->async([weak, contentType] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto store = self->storePresenter())
                store->displayOffineCannotDownloadErrorForContentType(contentType, self->storeTransaction());
        });
    };
    if (!m_assetResolver)
        return failed(OsError("RDLibraryErrorDomain", 1, std::string("no download service")));
    m_assetResolver(asset, failed);
}

void RDLibraryBookshelfCollectionViewController::openBook(RDLibraryAsset const& asset, std::function<void()> completion)
{
    auto presenter = m_bookPresenter.lock();
    if (!presenter) {
        if (auto manager = RDAppDelegate::sceneManager())
            presenter = manager->bookPresenter();
    }
    std::shared_ptr<HXTransaction> transaction;
    if (m_transactionFactory)
        transaction = m_transactionFactory();
    else if (auto scene = RDAppDelegate::currentSceneController())
        transaction = scene->newShowAssetTransaction();
    if (!presenter) {
        if (completion)
            completion();
        return;
    }
    presenter->showAssetWithTransaction(transaction, asset.assetID, nullptr, OsDictionary {}, [completion](bool) {
        if (completion)
            completion();
    });
}

void RDLibraryBookshelfCollectionViewController::scrollToMakeLibraryAssetIDVisible(std::string const& assetID)
{
    auto path = m_dataSourceAdaptor->booksDataSource()->indexPathForAssetID(assetID);
    if (path && m_collectionView)
        m_collectionView->scrollToItemAtIndexPath(*path, OsCollectionView::ScrollPosition::CenteredVertically, false);
}

void RDLibraryBookshelfCollectionViewController::appendDumpAttributes(std::string& out) const
{
    OsViewController::appendDumpAttributes(out);
    auto supplementary = m_dataSourceAdaptor->supplementaryDataSource();
    out += " sortMode=" + std::to_string(supplementary->sortMode()) + " viewMode=" + std::to_string(supplementary->viewMode());
}
