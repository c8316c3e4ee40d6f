#pragma once

#include "RDLibraryAsset.h"
#include "RDLibrarySortByMode.h"
#include "RDRootBarItemsProvider.h"

#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A collection of the library as a shelf needs it: its identifier, the
// texts it shows and the sort and view modes it was last shown in.
struct RDCollection {
    std::string collectionID;
    std::string title;
    std::string details;
    bool isDefaultCollection { false };
    bool isSeriesCollection { false };
    uint64_t resolvedSortMode { RDLibrarySortModeManual };
    int64_t resolvedViewMode { RDLibraryViewModeGrid };
    bool operator==(RDCollection const&) const = default;

    // The shelf's mode for series collections.
    static uint64_t sortModeForSeriesCollections() { return RDLibrarySortModeSeriesPurchased; }
    static bool isDefaultCollectionID(std::string const& collectionID);
    // "Library", "Books", "Want to Read"...; empty for a custom collection.
    static std::string titleForDefaultCollectionID(std::string const& collectionID);
    // A default collection with the modes the user last chose for it.
    static RDCollection defaultCollectionWithID(std::string const& collectionID);
};

// Looks up a user's own collection by identifier (nothing when it does not
// exist). The library has no store of its own for them yet, so the
// program registers where they come from.
using RDCollectionLookup = std::function<std::optional<RDCollection>(std::string const& collectionID)>;
void RDLibraryBookshelfSetCollectionLookup(RDCollectionLookup);
std::optional<RDCollection> RDLibraryBookshelfCollectionWithID(std::string const& collectionID);

// 0 ordinary, 1 want to read, 2 finished, 3 samples.
enum RDLibraryCollectionType : int64_t {
    RDLibraryCollectionTypeOrdinary = 0,
    RDLibraryCollectionTypeWantToRead = 1,
    RDLibraryCollectionTypeFinished = 2,
    RDLibraryCollectionTypeSamples = 3,
};

// Everything that makes one shelf differ from another: texts, image names,
// flags, its sort modes and its collection. The base answers what the
// library's shelves share; each kind of shelf overrides its own values.
class RDLibraryBookshelfViewConfiguration : public OsObject {
public:
    virtual int64_t collectionType() const { return RDLibraryCollectionTypeOrdinary; }
    virtual bool providesReviewData() const { return false; }
    virtual bool providesProductInfoData() const { return true; }
    virtual RDLibraryPredicate productInfoFilter() const;
    virtual bool stackedSortControl() const { return false; }
    virtual bool showsSortControl() const { return true; }
    virtual bool forceBooksHeaders() const { return false; }
    virtual uint64_t initialSortMode() const { return RDLibrarySortModeManual; }
    virtual bool canChangeViewMode() const { return true; }
    std::string moreText() const { return "More"; }
    std::string editButtonTitle() const { return "Edit"; }
    std::string editButtonTitleWhenEditing() const { return "Done"; }
    std::string readingListButtonText() const { return "Collections"; }
    std::string collectionDescriptionPlaceholderText() const { return "Description"; }
    virtual std::string noBooksDescriptionHeader() const;
    virtual std::string noBooksDescription() const;
    std::string cloudDownloadImageName() const { return "nimbra"; }
    std::string cloudUploadingImageName() const { return "folira.nimbra.dashed"; }
    std::string cloudErrorImageName() const { return "exclamationmark.nimbra"; }
    std::string actionMenuImageName() const { return "ellipsis"; }
    std::string reviewBackgroundName() const { return "vos_collections_finished_review_bg"; }
    std::string dragBarName() const { return "line.horizontal.3"; }
    std::string selectedCheckmarkName() const { return "checkmark.circle.fill"; }
    std::string unselectedCheckmarkName() const { return "circle"; }
    std::string infoBarDownloading() const { return "DOWNLOADING\u2026"; }
    std::string infoBarDownloadWaiting() const { return "WAITING\u2026"; }
    std::string infoBarDownloadPaused() const { return "PAUSED\u2026"; }
    std::string infoBarNew() const { return "NEW"; }
    std::string infoBarNext() const { return "NEXT"; }
    std::string infoBarProof() const { return "PROOF"; }
    std::string infoBarPreOrderable() const { return "PRE-ORDER"; }
    std::string infoBarPreOrdered() const { return "PRE-ORDERED"; }
    std::string infoBarSample() const { return "SAMPLE"; }
    std::string infoBarBuy() const { return "BUY"; }
    std::string infoExpectedDateString() const { return "Expected %@"; }
    virtual bool supportsReadingListsButton() const { return false; }
    virtual bool includeCollectionInfo() const { return true; }
    virtual std::optional<std::string> viewTitle() const { return std::string(); }
    virtual std::optional<std::string> viewDescription() const { return std::string(); }
    // The sort modes of the shelf; empty for none.
    virtual std::vector<std::shared_ptr<RDLibrarySortByMode>> sortControlConfig() const { return {}; }
    std::string infoBarAudiobookImageName() const { return "headphones"; }
    virtual std::optional<std::string> seriesID() const { return std::nullopt; }
    virtual bool hideTopSeparatorLine() const { return false; }
    virtual bool supplementalContentPDFPicker() const { return false; }
    virtual bool showCancelNavigationBarItem() const { return false; }
    virtual std::string supplementalContentPDFTitle() const { return {}; }

    int64_t initialViewMode() const { return m_initialViewMode; }
    std::string const& supplementalContentStorePlaylistID() const { return m_supplementalContentStorePlaylistID; }
    void setSupplementalContentStorePlaylistID(std::string value) { m_supplementalContentStorePlaylistID = std::move(value); }
    bool fromActionMenu() const { return m_fromActionMenu; }
    void setFromActionMenu(bool value) { m_fromActionMenu = value; }
    std::optional<RDCollection> const& collection() const { return m_collection; }
    std::string const& collectionID() const { return m_collectionID; }

    std::string className() const override { return "RDLibraryBookshelfLibraryBaseViewConfiguration"; }

    // The device class that names the device in the Downloaded empty state
    // (1, 2, 3 name the maker's devices; anything else is "this device").
    static void setDeviceClass(int64_t);

protected:
    RDLibraryBookshelfViewConfiguration() = default;
    void takeCollection(std::optional<RDCollection> collection, std::string fallbackID = {});

    bool m_fromActionMenu { false };
    int64_t m_initialViewMode { RDLibraryViewModeGrid };
    std::string m_supplementalContentStorePlaylistID;
    std::optional<RDCollection> m_collection;
    std::string m_collectionID;
};

class RDLibraryBookshelfLibraryCollectionViewConfiguration : public RDLibraryBookshelfViewConfiguration {
public:
    static std::shared_ptr<RDLibraryBookshelfLibraryCollectionViewConfiguration> initWithCollection(std::optional<RDCollection>);
    RDLibraryPredicate productInfoFilter() const override;
    bool supportsReadingListsButton() const override;
    std::optional<std::string> viewTitle() const override;
    std::optional<std::string> viewDescription() const override;
    std::vector<std::shared_ptr<RDLibrarySortByMode>> sortControlConfig() const override;
    std::string className() const override { return "RDLibraryBookshelfLibraryCollectionViewConfiguration"; }

protected:
    RDLibraryBookshelfLibraryCollectionViewConfiguration() = default;
};

class RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration : public RDLibraryBookshelfLibraryCollectionViewConfiguration {
public:
    static std::shared_ptr<RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration> initWithCollection(std::optional<RDCollection>,
        std::string storePlaylistID, bool fromActionMenu);
    std::vector<std::shared_ptr<RDLibrarySortByMode>> sortControlConfig() const override;
    bool hideTopSeparatorLine() const override { return true; }
    bool supplementalContentPDFPicker() const override { return true; }
    bool showCancelNavigationBarItem() const override { return true; }
    std::string supplementalContentPDFTitle() const override { return "Choose a PDF"; }
    bool includeCollectionInfo() const override { return false; }
    bool showsSortControl() const override { return false; }
    std::string className() const override { return "RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration"; }

private:
    RDLibraryBookshelfSupplementalPDFPickerCollectionViewConfiguration() = default;
};

class RDLibraryBookshelfLibrarySeriesViewConfiguration : public RDLibraryBookshelfViewConfiguration {
public:
    // `prices` is asked for the store prices of the series' books.
    using PriceCollector = std::function<void(std::vector<std::string> const& storeIDs, bool isAudiobookSeries)>;
    static std::shared_ptr<RDLibraryBookshelfLibrarySeriesViewConfiguration> initWithSeriesContainer(RDLibraryAsset container,
        int64_t initialViewMode, std::vector<RDLibraryAsset> const& seriesBooks = {}, PriceCollector prices = {});
    uint64_t initialSortMode() const override { return m_initialSortMode; }
    RDLibraryAsset const& seriesContainer() const { return m_seriesContainer; }
    std::optional<std::string> seriesID() const override { return m_seriesContainer.assetID; }
    bool stackedSortControl() const override { return true; }
    bool forceBooksHeaders() const override { return true; }
    std::optional<std::string> viewTitle() const override { return m_seriesContainer.title; }
    std::optional<std::string> viewDescription() const override { return m_seriesContainer.author; }
    std::string noBooksDescriptionHeader() const override { return "No Purchased Books"; }
    std::string noBooksDescription() const override { return "You haven\u2019t purchased any books in this series."; }
    std::vector<std::shared_ptr<RDLibrarySortByMode>> sortControlConfig() const override;
    std::string className() const override { return "RDLibraryBookshelfLibrarySeriesViewConfiguration"; }

private:
    RDLibraryBookshelfLibrarySeriesViewConfiguration() = default;
    uint64_t m_initialSortMode { RDLibrarySortModeSeriesPurchased };
    RDLibraryAsset m_seriesContainer;
};

class RDLibraryBookshelfLibraryFinishedViewConfiguration : public RDLibraryBookshelfViewConfiguration {
public:
    static std::shared_ptr<RDLibraryBookshelfLibraryFinishedViewConfiguration> init();
    int64_t collectionType() const override { return RDLibraryCollectionTypeFinished; }
    bool providesReviewData() const override { return true; }
    bool canChangeViewMode() const override { return false; }
    bool showsSortControl() const override { return false; }
    std::optional<std::string> viewTitle() const override { return RDCollection::titleForDefaultCollectionID(kRDCollectionDefaultIDFinished); }
    std::optional<std::string> viewDescription() const override { return std::nullopt; }
    std::vector<std::shared_ptr<RDLibrarySortByMode>> sortControlConfig() const override;
    std::string className() const override { return "RDLibraryBookshelfLibraryFinishedViewConfiguration"; }

private:
    RDLibraryBookshelfLibraryFinishedViewConfiguration() = default;
};

class RDLibraryBookshelfLibraryWantToReadViewConfiguration : public RDLibraryBookshelfViewConfiguration {
public:
    static std::shared_ptr<RDLibraryBookshelfLibraryWantToReadViewConfiguration> init();
    int64_t collectionType() const override { return RDLibraryCollectionTypeWantToRead; }
    bool canChangeViewMode() const override { return false; }
    bool showsSortControl() const override { return false; }
    std::optional<std::string> viewTitle() const override { return RDCollection::titleForDefaultCollectionID(kRDCollectionDefaultIDWantToRead); }
    std::optional<std::string> viewDescription() const override { return std::nullopt; }
    std::vector<std::shared_ptr<RDLibrarySortByMode>> sortControlConfig() const override;
    std::string className() const override { return "RDLibraryBookshelfLibraryWantToReadViewConfiguration"; }

protected:
    RDLibraryBookshelfLibraryWantToReadViewConfiguration() = default;
};

class RDLibraryBookshelfLibrarySamplesViewConfiguration : public RDLibraryBookshelfLibraryWantToReadViewConfiguration {
public:
    static std::shared_ptr<RDLibraryBookshelfLibrarySamplesViewConfiguration> init();
    int64_t collectionType() const override { return RDLibraryCollectionTypeSamples; }
    std::optional<std::string> viewTitle() const override { return RDCollection::titleForDefaultCollectionID(kRDCollectionDefaultIDSamples); }
    std::vector<std::shared_ptr<RDLibrarySortByMode>> sortControlConfig() const override;
    std::string className() const override { return "RDLibraryBookshelfLibrarySamplesViewConfiguration"; }

private:
    RDLibraryBookshelfLibrarySamplesViewConfiguration() = default;
};

// The configuration of the shelf of a root-bar item; nothing for an item
// that names no shelf.
std::shared_ptr<RDLibraryBookshelfViewConfiguration> RDLibraryBookshelfConfigurationForItemIdentifier(std::optional<std::string> const& identifier);
