#include "RDLibraryDataSourceAdaptor.h"

#include "RDAssetCoverImageHelper.h"
#include "RDLibraryBookshelfSectionHeader.h"

#include "OsColor.h"
#include "OsDispatch.h"
#include "OsFont.h"
#include "OsImageView.h"
#include "OsLabel.h"
#include "OsLog.h"

namespace RDLibraryDataSourceAdaptorDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDLibraryDataSourceAdaptor");
    return log;
}

// Covers of books on the device, decoded off the main queue.
void loadLocalCover(RDLibraryAsset const& asset, std::function<void(std::optional<OsImage>)> completion)
{
    if (asset.path.empty())
        return completion(std::nullopt);
    auto url = OsURL::fileURL(asset.path, true);
    RDAssetCoverImageHelper::sharedInstance()->coverImageFromURL(url, [completion](std::optional<OsData> data, std::optional<OsError>) {
        std::optional<OsImage> image;
        if (data) {
            if (auto decoded = OsImage::imageWithData(*data); decoded.hasValue())
                image = decoded.value();
        }
        OsDispatchQueue::main()->async([completion, image] { completion(image); });
    });
}
}

std::shared_ptr<RDLibraryBookshelfCollectionViewCell> RDLibraryBookshelfCollectionViewCell::create()
{
    auto cell = std::shared_ptr<RDLibraryBookshelfCollectionViewCell>(new RDLibraryBookshelfCollectionViewCell);
    cell->setUpContentView();
    cell->m_coverView = OsImageView::create();
    cell->m_coverView->setBackgroundColor(OsColor { 0.85, 0.85, 0.87, 1 });
    cell->m_coverView->setContentMode(OsViewContentMode::ScaleAspectFit);
    cell->m_placeholderLabel = OsLabel::create();
    cell->m_placeholderLabel->setFont(OsFont::boldSystemFontOfSize(15));
    cell->m_placeholderLabel->setTextAlignment(OsTextAlignment::Center);
    cell->m_placeholderLabel->setNumberOfLines(0);
    cell->m_placeholderLabel->setTextColor(OsColor { 0.3, 0.3, 0.35, 1 });
    cell->m_titleLabel = OsLabel::create();
    cell->m_titleLabel->setFont(OsFont::systemFontOfSize(14));
    cell->m_titleLabel->setAccessibilityIdentifier("RDBookshelfCellTitle");
    cell->m_authorLabel = OsLabel::create();
    cell->m_authorLabel->setFont(OsFont::systemFontOfSize(12));
    cell->m_authorLabel->setTextColor(OsColor::grayColor());
    cell->contentView()->addSubview(cell->m_coverView);
    cell->m_coverView->addSubview(cell->m_placeholderLabel);
    cell->contentView()->addSubview(cell->m_titleLabel);
    cell->contentView()->addSubview(cell->m_authorLabel);
    return cell;
}

void RDLibraryBookshelfCollectionViewCell::configure(RDLibraryAsset const& asset, std::optional<OsImage> const& cover, bool listMode)
{
    m_assetID = asset.assetID;
    m_listMode = listMode;
    setAccessibilityIdentifier("RDBookshelfCell-" + asset.assetID);
    setAccessibilityLabel(asset.title);
    m_titleLabel->setText(asset.title);
    m_authorLabel->setText(asset.author);
    m_authorLabel->setHidden(!listMode);
    // Without a cover the book shows its title on a plain cover.
    m_placeholderLabel->setText(asset.title);
    setCover(cover);
    setNeedsLayout();
}

void RDLibraryBookshelfCollectionViewCell::setCover(std::optional<OsImage> const& cover)
{
    m_coverView->setImage(cover);
    m_placeholderLabel->setHidden(cover.has_value());
}

void RDLibraryBookshelfCollectionViewCell::prepareForReuse()
{
    m_assetID.clear();
    setCover(std::nullopt);
}

void RDLibraryBookshelfCollectionViewCell::layoutSubviews()
{
    OsCollectionViewCell::layoutSubviews();
    auto bounds = this->bounds();
    if (m_listMode) {
        double coverHeight = bounds.size.height - 12;
        m_coverView->setFrame({ { 0, 6 }, { coverHeight * 2 / 3, coverHeight } });
        double x = coverHeight * 2 / 3 + 16;
        m_titleLabel->setFrame({ { x, bounds.size.height / 2 - 22 }, { bounds.size.width - x, 22 } });
        m_authorLabel->setFrame({ { x, bounds.size.height / 2 + 2 }, { bounds.size.width - x, 18 } });
    } else {
        double coverHeight = bounds.size.height - 26;
        m_coverView->setFrame({ { 0, 0 }, { bounds.size.width, coverHeight } });
        m_titleLabel->setFrame({ { 0, coverHeight + 4 }, { bounds.size.width, 20 } });
    }
    auto coverBounds = m_coverView->bounds();
    m_placeholderLabel->setFrame({ { 8, 8 }, { coverBounds.size.width - 16, coverBounds.size.height - 16 } });
}

std::shared_ptr<RDLibraryDataSourceAdaptor> RDLibraryDataSourceAdaptor::create(std::shared_ptr<RDLibraryBookshelfBooksDataSource> books,
    std::shared_ptr<RDLibraryBookshelfSupplementaryDataSource> supplementary)
{
    auto adaptor = std::shared_ptr<RDLibraryDataSourceAdaptor>(new RDLibraryDataSourceAdaptor);
    adaptor->m_booksDataSource = std::move(books);
    adaptor->m_supplementaryDataSource = std::move(supplementary);
    adaptor->m_coverLoader = RDLibraryDataSourceAdaptorDetail::loadLocalCover;
    adaptor->m_booksDataSource->setDelegate(adaptor);
    return adaptor;
}

void RDLibraryDataSourceAdaptor::setCollectionView(std::shared_ptr<OsCollectionView> const& collectionView)
{
    m_collectionView = collectionView;
    collectionView->registerCell(cellReuseIdentifier, [] { return RDLibraryBookshelfCollectionViewCell::create(); });
    collectionView->registerSupplementaryView(OsCollectionElementKindSectionHeader, RDLibraryBookshelfSectionHeader::reuseIdentifier,
        [] { return RDLibraryBookshelfSectionHeader::create(); });
    collectionView->setDataSource(weakAs<RDLibraryDataSourceAdaptor>());
}

void RDLibraryDataSourceAdaptor::reloadData()
{
    m_booksDataSource->reloadData();
    if (auto collectionView = m_collectionView.lock())
        collectionView->reloadData();
}

void RDLibraryDataSourceAdaptor::resetForSortModeChange()
{
    m_booksDataSource->invalidateFRC();
    m_booksDataSource->reloadData();
    if (auto collectionView = m_collectionView.lock())
        collectionView->reloadData();
}

std::optional<OsImage> RDLibraryDataSourceAdaptor::cachedCoverForAssetID(std::string const& assetID) const
{
    auto found = m_covers.find(assetID);
    return found == m_covers.end() ? std::nullopt : found->second;
}

int64_t RDLibraryDataSourceAdaptor::numberOfSectionsInCollectionView(OsCollectionView&)
{
    return m_booksDataSource->numberOfSections();
}

int64_t RDLibraryDataSourceAdaptor::collectionViewNumberOfItemsInSection(OsCollectionView&, int64_t section)
{
    return m_booksDataSource->numberOfItemsInSection(section);
}

std::shared_ptr<OsCollectionViewCell> RDLibraryDataSourceAdaptor::collectionViewCellForItemAtIndexPath(OsCollectionView& collectionView, OsIndexPath path)
{
    auto cell = std::dynamic_pointer_cast<RDLibraryBookshelfCollectionViewCell>(collectionView.dequeueReusableCellWithReuseIdentifier(cellReuseIdentifier, path));
    auto asset = m_booksDataSource->representedObjectAtIndexPath(path);
    if (!cell || !asset)
        return cell;
    cell->configure(*asset, cachedCoverForAssetID(asset->assetID), m_supplementaryDataSource->viewMode() == RDLibraryViewModeList);
    requestCover(*asset);
    return cell;
}

std::shared_ptr<OsCollectionReusableView> RDLibraryDataSourceAdaptor::collectionViewViewForSupplementaryElementOfKind(OsCollectionView& collectionView,
    std::string const& kind, OsIndexPath path)
{
    if (kind != OsCollectionElementKindSectionHeader || !hasSectionHeaders())
        return nullptr;
    auto header = std::dynamic_pointer_cast<RDLibraryBookshelfSectionHeader>(
        collectionView.dequeueReusableSupplementaryViewOfKind(kind, RDLibraryBookshelfSectionHeader::reuseIdentifier, path));
    if (header)
        header->setSectionName(m_booksDataSource->sectionNameAtIndex(path.section));
    return header;
}

bool RDLibraryDataSourceAdaptor::hasSectionHeaders() const
{
    auto mode = m_supplementaryDataSource->currentSortMode();
    return mode && mode->sectionKeyPath().has_value();
}

void RDLibraryDataSourceAdaptor::requestCover(RDLibraryAsset const& asset)
{
    if (!m_coverLoader || m_coversRequested.contains(asset.assetID))
        return;
    m_coversRequested.insert(asset.assetID);
    auto assetID = asset.assetID;
    m_coverLoader(asset, [weak = weakAs<RDLibraryDataSourceAdaptor>(), assetID](std::optional<OsImage> image) {
        auto self = weak.lock();
        if (!self)
            return;
        self->m_covers[assetID] = image;
        auto collectionView = self->m_collectionView.lock();
        if (!collectionView || !image)
            return;
        for (auto const& cell : collectionView->visibleCells()) {
            auto bookCell = std::dynamic_pointer_cast<RDLibraryBookshelfCollectionViewCell>(cell);
            if (bookCell && bookCell->assetID() == assetID)
                bookCell->setCover(image);
        }
    });
}

void RDLibraryDataSourceAdaptor::booksDataSourceDidChange(RDLibraryBookshelfBooksDataSource&, RDLibraryBookshelfChanges const& changes)
{
    // Updated books may have new covers.
    for (auto const& path : changes.updatedItems) {
        if (auto asset = m_booksDataSource->representedObjectAtIndexPath(path)) {
            m_coversRequested.erase(asset->assetID);
            m_covers.erase(asset->assetID);
        }
    }
    auto collectionView = m_collectionView.lock();
    if (!collectionView)
        return;
    OsCollectionViewUpdates updates;
    updates.deletedSections.assign(changes.deletedSections.begin(), changes.deletedSections.end());
    updates.insertedSections.assign(changes.insertedSections.begin(), changes.insertedSections.end());
    updates.deletedItems = changes.deletedItems;
    updates.insertedItems = changes.insertedItems;
    updates.reloadedItems = changes.updatedItems;
    if (!collectionView->performBatchUpdates(updates)) {
        RDLibraryDataSourceAdaptorDetail::log().error("Inconsistent shelf update; reloading the shelf");
        collectionView->reloadData();
    }
}

void RDLibraryDataSourceAdaptor::booksDataSourceNeedsReload(RDLibraryBookshelfBooksDataSource&)
{
    m_booksDataSource->reloadData();
    if (auto collectionView = m_collectionView.lock())
        collectionView->reloadData();
}
