#pragma once

#include "RDLibraryBookshelfBooksDataSource.h"
#include "RDLibraryBookshelfSupplementaryDataSource.h"

#include "OsCollectionView.h"
#include "OsImage.h"
#include "OsObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

class OsImageView;
class OsLabel;

// One book on the shelf: its cover and, below it (grid) or beside it
// (list), its title and author.
class RDLibraryBookshelfCollectionViewCell : public OsCollectionViewCell {
public:
    static std::shared_ptr<RDLibraryBookshelfCollectionViewCell> create();
    void configure(RDLibraryAsset const&, std::optional<OsImage> const& cover, bool listMode);
    void setCover(std::optional<OsImage> const&);
    std::string const& assetID() const { return m_assetID; }
    void layoutSubviews() override;
    void prepareForReuse() override;
    std::string className() const override { return "RDLibraryBookshelfCollectionViewCell"; }

private:
    RDLibraryBookshelfCollectionViewCell() : OsCollectionViewCell(OsRectZero) { }
    std::string m_assetID;
    bool m_listMode { false };
    std::shared_ptr<OsImageView> m_coverView;
    std::shared_ptr<OsLabel> m_placeholderLabel;
    std::shared_ptr<OsLabel> m_titleLabel;
    std::shared_ptr<OsLabel> m_authorLabel;
};

// Binds the shelf's books to its collection view: cells with covers, and
// the books data source's change batches as batch updates.
class RDLibraryDataSourceAdaptor : public OsObject,
                                   public OsCollectionViewDataSource,
                                   public RDLibraryBookshelfBooksDataSourceDelegate {
public:
    using CoverLoader = std::function<void(RDLibraryAsset const&, std::function<void(std::optional<OsImage>)>)>;

    static std::shared_ptr<RDLibraryDataSourceAdaptor> create(std::shared_ptr<RDLibraryBookshelfBooksDataSource>,
        std::shared_ptr<RDLibraryBookshelfSupplementaryDataSource>);

    std::shared_ptr<RDLibraryBookshelfBooksDataSource> booksDataSource() const { return m_booksDataSource; }
    std::shared_ptr<RDLibraryBookshelfSupplementaryDataSource> supplementaryDataSource() const { return m_supplementaryDataSource; }
    void setCollectionView(std::shared_ptr<OsCollectionView> const&);
    void setCoverLoader(CoverLoader loader) { m_coverLoader = std::move(loader); }
    void reloadData();
    // A new fetch in the current sort mode, shown at once.
    void resetForSortModeChange();
    bool isItemPlayingAtIndexPath(OsIndexPath) const { return false; }
    std::optional<OsImage> cachedCoverForAssetID(std::string const&) const;

    static constexpr char const* cellReuseIdentifier = "RDLibraryBookshelfCollectionViewCell";

    // OsCollectionViewDataSource
    int64_t numberOfSectionsInCollectionView(OsCollectionView&) override;
    int64_t collectionViewNumberOfItemsInSection(OsCollectionView&, int64_t section) override;
    std::shared_ptr<OsCollectionViewCell> collectionViewCellForItemAtIndexPath(OsCollectionView&, OsIndexPath) override;
    std::shared_ptr<OsCollectionReusableView> collectionViewViewForSupplementaryElementOfKind(OsCollectionView&, std::string const& kind, OsIndexPath) override;
    // Whether the current sort mode divides the shelf into named sections.
    bool hasSectionHeaders() const;

    // RDLibraryBookshelfBooksDataSourceDelegate
    void booksDataSourceDidChange(RDLibraryBookshelfBooksDataSource&, RDLibraryBookshelfChanges const&) override;
    void booksDataSourceNeedsReload(RDLibraryBookshelfBooksDataSource&) override;

    std::string className() const override { return "RDLibraryDataSourceAdaptor"; }

private:
    RDLibraryDataSourceAdaptor() = default;
    void requestCover(RDLibraryAsset const&);

    std::shared_ptr<RDLibraryBookshelfBooksDataSource> m_booksDataSource;
    std::shared_ptr<RDLibraryBookshelfSupplementaryDataSource> m_supplementaryDataSource;
    std::weak_ptr<OsCollectionView> m_collectionView;
    CoverLoader m_coverLoader;
    std::map<std::string, std::optional<OsImage>> m_covers;
    std::set<std::string> m_coversRequested;
};
