#pragma once

#include "RDLibraryBookshelfTapDecision.h"
#include "RDLibraryDataSourceAdaptor.h"

#include "OsCollectionView.h"
#include "OsViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class OsButton;
class OsLabel;
class RDBookPresenting;
class HXTransaction;
class RDStorePresenting;

// The library screen: the books of a collection as a grid or a list, its
// sort and view switches, and what a tap on a book does.
class RDLibraryBookshelfCollectionViewController : public OsViewController, public OsCollectionViewDelegate {
public:
    static std::shared_ptr<RDLibraryBookshelfCollectionViewController> create(std::string collectionID,
        std::shared_ptr<RDLibraryDataSourceAdaptor> adaptor);

    std::string const& collectionID() const { return m_collectionID; }
    std::shared_ptr<RDLibraryDataSourceAdaptor> dataSourceAdaptor() const { return m_dataSourceAdaptor; }
    std::shared_ptr<OsCollectionView> collectionView() const { return m_collectionView; }
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated);
    // A user's own collection, whose books can be added, removed and reordered.
    bool isEditableCollection() const { return m_editableCollection; }
    void setEditableCollection(bool value) { m_editableCollection = value; }

    // Where a tap on a local book goes (the scene manager's book flow by
    // default), and the transaction it carries.
    void setBookPresenter(std::weak_ptr<RDBookPresenting> presenter) { m_bookPresenter = std::move(presenter); }
    using TransactionFactory = std::function<std::shared_ptr<HXTransaction>()>;
    void setTransactionFactory(TransactionFactory factory) { m_transactionFactory = std::move(factory); }
    void setOffline(std::function<bool()> offline) { m_isOffline = std::move(offline); }
    // Where store pages and the store's alerts go (the scene manager's
    // store flow by default).
    void setStorePresenter(std::weak_ptr<RDStorePresenting> presenter) { m_storePresenter = std::move(presenter); }
    void setBookStoreAllowed(std::function<bool()> allowed) { m_isBookStoreAllowed = std::move(allowed); }
    // Brings a book of the cloud onto the device; the completion carries
    // the error when it could not.
    using AssetResolver = std::function<void(RDLibraryAsset const&, std::function<void(std::optional<OsError>)>)>;
    void setAssetResolver(AssetResolver resolver) { m_assetResolver = std::move(resolver); }

    // Pushes (or, outside a navigation stack, presents) the shelf of a series.
    void openSeriesContainer(RDLibraryAsset const& container);
    void downloadBook(RDLibraryAsset const&);

    void changeSortModeTo(uint64_t sortMode);
    void changeViewModeTo(int64_t viewMode);
    void reloadData();
    void bookTapped(OsIndexPath, std::function<void()> completion);
    // The tap decision, then what it decided; the completion runs once.
    void openItemAtIndexPath(OsIndexPath, std::function<void()> completion);
    void scrollToMakeLibraryAssetIDVisible(std::string const& assetID);
    // The action the last tap took.
    std::optional<RDLibraryBookshelfTapAction> lastTapAction() const { return m_lastTapAction; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void collectionViewDidSelectItemAtIndexPath(OsCollectionView&, OsIndexPath) override;
    void appendDumpAttributes(std::string&) const override;
    std::string className() const override { return "RDLibraryBookshelfCollectionViewController"; }

    static constexpr double headerHeight = 80;

private:
    RDLibraryBookshelfCollectionViewController() = default;
    void updateLayoutForWidth(double width);
    void updateSwitches();
    void openBook(RDLibraryAsset const&, std::function<void()> completion);
    void showBooksInSectionAtIndexPath(OsIndexPath);
    std::shared_ptr<RDStorePresenting> storePresenter() const;
    std::shared_ptr<HXTransaction> storeTransaction() const;

    std::string m_collectionID;
    std::shared_ptr<RDLibraryDataSourceAdaptor> m_dataSourceAdaptor;
    std::shared_ptr<OsCollectionView> m_collectionView;
    std::shared_ptr<OsCollectionViewFlowLayout> m_layout;
    std::shared_ptr<OsLabel> m_titleLabel;
    std::vector<std::pair<uint64_t, std::shared_ptr<OsButton>>> m_sortButtons;
    std::vector<std::pair<int64_t, std::shared_ptr<OsButton>>> m_viewButtons;
    std::weak_ptr<RDBookPresenting> m_bookPresenter;
    TransactionFactory m_transactionFactory;
    std::function<bool()> m_isOffline;
    std::function<bool()> m_isBookStoreAllowed;
    std::weak_ptr<RDStorePresenting> m_storePresenter;
    AssetResolver m_assetResolver;
    bool m_editing { false };
    bool m_editableCollection { false };
    double m_layoutWidth { 0 };
    std::optional<RDLibraryBookshelfTapAction> m_lastTapAction;
};

class OsNavigationController;
class RDLibraryBookshelfViewConfiguration;

// Builds the shelves of the library from their configurations.
class RDLibraryBookshelfController {
public:
    static std::shared_ptr<RDLibraryBookshelfCollectionViewController> setupBookshelfWithConfig(
        std::shared_ptr<RDLibraryBookshelfViewConfiguration> const&);
    // The shelf of a root-bar item; nothing for an item that names none.
    static std::shared_ptr<RDLibraryBookshelfCollectionViewController> libraryViewControllerWithIdentifier(std::optional<std::string> const&);
    static std::shared_ptr<OsNavigationController> supplementalContentPDFPickerWithPlaylistID(std::string const& playlistID, bool fromActionMenu);
    static void reconfigureBookshelfCollectionViewControllerForEditModeState(RDLibraryBookshelfCollectionViewController&, bool editing);
    // The whole library: Recent, Title, Author and Manually, Recent first.
    static std::shared_ptr<RDLibraryBookshelfCollectionViewController> allBooksViewController();
};
