#pragma once

#include "LYUImageResource.h"
#include "PLAssetSnapshot.h"
#include "RDLibraryAsset.h"

#include "OsDispatch.h"
#include "OsObject.h"

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class MWUIDynamicValue;

inline constexpr char const* RDCurrentBooksProviderDidChangeNotification = "RDCurrentBooksProviderDidChangeNotification";
inline constexpr char const* RDOpenSnapshotEffectsOptionSnapshotTreatment = "RDOpenSnapshotEffectsOptionSnapshotTreatment";
inline constexpr char const* RDOpenSnapshotEffectsOptionCoverColor = "RDOpenSnapshotEffectsOptionCoverColor";
inline constexpr char const* RDOpenSnapshotEffectsOptionsPageColor = "RDOpenSnapshotEffectsOptionsPageColor";

// The one image resource of the reading-now card: the current book's page
// snapshot, pushed in by the provider (never loaded on demand).
class RDCurrentBookImageResource : public OsObject, public LYUImageResource {
public:
    static std::shared_ptr<RDCurrentBookImageResource> initWithQueue(OsDispatchQueueRef queue, std::string assetID, OsSize naturalSize,
        double contentsScale, std::optional<double> intrinsicAspectRatio, std::optional<OsImage> image, int64_t snapshotTreatment,
        std::optional<OsColor> coverColor);
    ~RDCurrentBookImageResource() override;

    void addInterest() override;
    void removeInterest() override;
    void loadIntrinsicSize() override { }
    std::optional<LYUImageContent> loadImage() override;
    std::optional<LYUImageContent> imageContentWithOptions(uint64_t options) override;
    void addObserver(std::shared_ptr<LYUImageResourceObserving> const& observer) override;
    void removeObserver(std::shared_ptr<LYUImageResourceObserving> const& observer) override;
    std::shared_ptr<LYUImageResource> newImageResourceWithSize(OsSize) override;
    OsArray sizedKey() const override;
    OsArray unsizedKey() const override;
    OsDictionary filterOptions() const;
    std::string debugFunctionalDescription() const override { return "currentbook"; }
    OsSize naturalSize() const override { return m_naturalSize; }
    double contentsScale() const override { return m_contentsScale; }
    std::string assetID() const override { return m_assetID; }
    int64_t interestCount() const;
    bool hasIntrinsic() const;
    OsSize intrinsicSize() const;

    // Called off the resource queue with the snapshot's image and settings.
    void loadedImage(std::optional<OsImage> image, OsEdgeInsets insets, int64_t snapshotTreatment, std::optional<OsColor> coverColor,
        std::optional<OsColor> pageColor, OsEdgeInsets layoutInsetsForPreservingAspectRatio);

    std::string className() const override { return "_RDCurrentBookImageResource"; }

private:
    RDCurrentBookImageResource() = default;

    OsDispatchQueueRef m_queue;
    LYUImageResourceObserverList m_observers;
    int64_t m_interestCount { 0 };
    std::optional<OsImage> m_currentImage;
    OsSize m_intrinsicSize;
    bool m_hasIntrinsic { false };
    OsEdgeInsets m_insets;
    OsDictionary m_options;
    std::string m_key;
    OsArray m_sizedKey;
    OsEdgeInsets m_layoutInsetsForPreservingAspectRatio;
    double m_contentsScale { 1 };
    std::string m_assetID;
    OsSize m_naturalSize;
};

// Publishes the book being read to the store's reading-now card: one image
// resource (the page snapshot, or nothing so the card shows the cover) and
// five observable values the card's layout reads.
class RDCurrentBookProvider : public OsObject, public LYUImageResourceProviding {
public:
    static std::shared_ptr<RDCurrentBookProvider> init();

    // Main thread. A snapshot and a book together announce the current book.
    void setCurrentSnapshot(std::shared_ptr<PLAssetSnapshot const> snapshot, std::optional<RDLibraryAsset> libraryAsset);
    void setSquareCover(bool squareCover);
    bool squareCover() const { return m_squareCover; }
    void updateGeneratingCurrentBookSnapshot(bool generating);
    std::shared_ptr<PLAssetSnapshot const> currentSnapshot() const { return m_currentSnapshot; }

    // What the scripts read. While the standard defaults hold true for
    // "HXRecentBooksForceEmpty", the generating value is a new NO each time.
    std::shared_ptr<MWUIDynamicValue> generatingCurrentBookSnapshot() const;
    std::shared_ptr<MWUIDynamicValue> const& showBookCover() const { return m_showBookCover; }
    std::shared_ptr<MWUIDynamicValue> const& spreadPageCount() const { return m_spreadPageCount; }
    std::shared_ptr<MWUIDynamicValue> const& portraitSpread() const { return m_portraitSpread; }
    std::shared_ptr<MWUIDynamicValue> const& showSquareCover() const { return m_showSquareCover; }
    std::shared_ptr<RDCurrentBookImageResource> const& imageResource() const { return m_imageResource; }

    std::shared_ptr<LYUImageResource> imageResourceForNaturalSize(OsSize, double, OsValue const&, OsDictionary const&) override;
    std::shared_ptr<LYUImageResource> intrinsicImageResourceForInstance(OsValue const&, OsDictionary const&) override;

    std::string className() const override { return "RDCurrentBookProvider"; }

private:
    RDCurrentBookProvider() = default;

    bool m_squareCover { false };
    std::shared_ptr<PLAssetSnapshot const> m_currentSnapshot;
    OsDispatchQueueRef m_resourceQueue;
    std::shared_ptr<RDCurrentBookImageResource> m_imageResource;
    std::shared_ptr<MWUIDynamicValue> m_generatingCurrentBookSnapshot;
    std::shared_ptr<MWUIDynamicValue> m_showBookCover;
    std::shared_ptr<MWUIDynamicValue> m_spreadPageCount;
    std::shared_ptr<MWUIDynamicValue> m_portraitSpread;
    std::shared_ptr<MWUIDynamicValue> m_showSquareCover;
};
