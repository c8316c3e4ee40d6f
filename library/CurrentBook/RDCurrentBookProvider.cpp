#include "RDCurrentBookProvider.h"

#include "BEFeatures.h"
#include "LYUTransaction.h"
#include "MWUIAssetRDLibraryAsset.h"
#include "MWUIDynamicValue.h"
#include "QXJThemePage.h"
#include "RDLibraryProvider.h"
#include "RDOpenSnapshotEffects.h"
#include "RDRecentBooksProvider.h"

#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsScreen.h"
#include "OsUUID.h"
#include "OsUserDefaults.h"

#include <algorithm>

namespace RDCurrentBookProviderDetail {
OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "HXCurrentBook");
    return handle;
}

constexpr double naturalWidth = 311;
constexpr double naturalHeight = 238;

OsValue colorValue(std::optional<OsColor> const& color)
{
    if (!color)
        return OsValue();
    return OsValue(OsArray { OsValue(color->red), OsValue(color->green), OsValue(color->blue), OsValue(color->alpha) });
}

OsValue sizeValue(OsSize size)
{
    return OsValue(OsArray { OsValue(size.width), OsValue(size.height) });
}

OsDictionary valueOptions(std::string const& property)
{
    return OsDictionary { { "debugName", "RDCurrentBookProvider." + property } };
}
}

std::shared_ptr<RDCurrentBookImageResource> RDCurrentBookImageResource::initWithQueue(OsDispatchQueueRef queue, std::string assetID,
    OsSize naturalSize, double contentsScale, std::optional<double> intrinsicAspectRatio, std::optional<OsImage> image,
    int64_t snapshotTreatment, std::optional<OsColor> coverColor)
{
    using namespace RDCurrentBookProviderDetail;
    auto resource = std::shared_ptr<RDCurrentBookImageResource>(new RDCurrentBookImageResource);
    resource->m_queue = std::move(queue);
    resource->m_assetID = std::move(assetID);
    resource->m_naturalSize = naturalSize;
    resource->m_contentsScale = contentsScale;
    resource->m_options.set(RDOpenSnapshotEffectsOptionSnapshotTreatment, OsValue(snapshotTreatment));
    if (coverColor)
        resource->m_options.set(RDOpenSnapshotEffectsOptionCoverColor, colorValue(coverColor));
    resource->m_currentImage = std::move(image);
    resource->m_intrinsicSize = { naturalWidth, intrinsicAspectRatio ? naturalHeight * *intrinsicAspectRatio : naturalHeight };
    resource->m_hasIntrinsic = intrinsicAspectRatio.has_value();
    resource->m_key = OsUUID::random().uuidString();
    resource->m_sizedKey = OsArray { OsValue(resource->m_key), sizeValue(resource->m_intrinsicSize) };
    return resource;
}

RDCurrentBookImageResource::~RDCurrentBookImageResource()
{
    // Unloading only drops what the queue guards; nothing waits on it here.
    m_currentImage.reset();
}

void RDCurrentBookImageResource::addInterest()
{
    m_queue->sync([&] { ++m_interestCount; });
}

void RDCurrentBookImageResource::removeInterest()
{
    m_queue->sync([&] {
        if (m_interestCount > 0)
            --m_interestCount;
    });
}

int64_t RDCurrentBookImageResource::interestCount() const
{
    int64_t count = 0;
    m_queue->sync([&] { count = m_interestCount; });
    return count;
}

bool RDCurrentBookImageResource::hasIntrinsic() const
{
    bool value = false;
    m_queue->sync([&] { value = m_hasIntrinsic; });
    return value;
}

OsSize RDCurrentBookImageResource::intrinsicSize() const
{
    OsSize value;
    m_queue->sync([&] { value = m_intrinsicSize; });
    return value;
}

void RDCurrentBookImageResource::addObserver(std::shared_ptr<LYUImageResourceObserving> const& observer)
{
    if (!observer)
        return;
    m_queue->sync([&] { m_observers.add(observer); });
}

void RDCurrentBookImageResource::removeObserver(std::shared_ptr<LYUImageResourceObserving> const& observer)
{
    if (!observer)
        return;
    m_queue->sync([&] { m_observers.remove(observer); });
}

std::shared_ptr<LYUImageResource> RDCurrentBookImageResource::newImageResourceWithSize(OsSize)
{
    return std::static_pointer_cast<RDCurrentBookImageResource>(shared_from_this());
}

OsArray RDCurrentBookImageResource::sizedKey() const
{
    OsArray key;
    m_queue->sync([&] { key = m_sizedKey; });
    return key;
}

OsArray RDCurrentBookImageResource::unsizedKey() const
{
    OsArray key;
    m_queue->sync([&] { key = OsArray { OsValue(m_key) }; });
    return key;
}

OsDictionary RDCurrentBookImageResource::filterOptions() const
{
    OsDictionary options;
    m_queue->sync([&] { options = m_options; });
    return options;
}

std::optional<LYUImageContent> RDCurrentBookImageResource::loadImage()
{
    std::optional<LYUImageContent> content;
    m_queue->sync([&] {
        if (m_currentImage)
            content = LYUImageContent::initWithImage(*m_currentImage, {}, m_intrinsicSize, m_hasIntrinsic ? 0 : 1);
    });
    return content;
}

std::optional<LYUImageContent> RDCurrentBookImageResource::imageContentWithOptions(uint64_t options)
{
    std::optional<LYUImageContent> content;
    m_queue->sync([&] {
        int64_t flags = m_hasIntrinsic ? 0 : 1;
        if (m_currentImage && (options & LYUImageContentOptionImage))
            content = LYUImageContent::initWithImage(*m_currentImage, m_insets, m_currentImage->size(), flags);
        else if (options & LYUImageContentOptionIntrinsicSize)
            content = LYUImageContent::initWithIntrinsicSize(m_intrinsicSize, m_layoutInsetsForPreservingAspectRatio, flags);
    });
    return content;
}

void RDCurrentBookImageResource::loadedImage(std::optional<OsImage> image, OsEdgeInsets insets, int64_t snapshotTreatment,
    std::optional<OsColor> coverColor, std::optional<OsColor> pageColor, OsEdgeInsets layoutInsets)
{
    using namespace RDCurrentBookProviderDetail;
    OsSize newSize { naturalWidth, naturalHeight };
    if (image) {
        double width = image->size().width - insets.left - insets.right;
        double height = image->size().height - insets.top - insets.bottom;
        if (width > 0)
            newSize.height = naturalWidth * height / width;
    }
    bool sizeChanged = false;
    std::vector<std::shared_ptr<LYUImageResourceObserving>> observers;
    m_queue->sync([&] {
        m_insets = insets;
        m_currentImage = image;
        observers = m_observers.snapshot();
        m_options.set(RDOpenSnapshotEffectsOptionCoverColor, colorValue(coverColor));
        m_options.set(RDOpenSnapshotEffectsOptionSnapshotTreatment, OsValue(snapshotTreatment));
        m_options.set(RDOpenSnapshotEffectsOptionsPageColor, colorValue(pageColor));
        m_layoutInsetsForPreservingAspectRatio = layoutInsets;
        if (!image || newSize.width != m_intrinsicSize.width || newSize.height != m_intrinsicSize.height) {
            m_intrinsicSize = newSize;
            m_hasIntrinsic = image.has_value();
            sizeChanged = true;
        }
    });
    for (auto const& observer : observers)
        observer->imageResourceDidChangeImage(*this);
    if (sizeChanged)
        LYUTransaction::currentOrNewTransactionWithOptions(LYUTransactionOptions::noAnimationOptions(), [&] {
            for (auto const& observer : observers)
                observer->imageResourceDidChangeIntrinsicSize(*this);
        });
}

std::shared_ptr<RDCurrentBookProvider> RDCurrentBookProvider::init()
{
    using namespace RDCurrentBookProviderDetail;
    auto provider = std::shared_ptr<RDCurrentBookProvider>(new RDCurrentBookProvider);
    provider->m_generatingCurrentBookSnapshot = MWUIDynamicValue::create(false, valueOptions("generatingCurrentBookSnapshot"));
    provider->m_showBookCover = MWUIDynamicValue::create(true, valueOptions("showBookCover"));
    provider->m_spreadPageCount = MWUIDynamicValue::create(int64_t(0), valueOptions("spreadPageCount"));
    provider->m_portraitSpread = MWUIDynamicValue::create(false, valueOptions("portraitSpread"));
    provider->m_showSquareCover = MWUIDynamicValue::create(true, valueOptions("showSquareCover"));
    provider->m_resourceQueue = OsDispatchQueue::createSerial("RDReadingNowProvider.resourceQueue");
    auto screen = OsScreen::mainScreen();
    provider->m_imageResource = RDCurrentBookImageResource::initWithQueue(provider->m_resourceQueue, "currentBookSnapshotID",
        { naturalWidth, naturalHeight }, screen ? screen->scale() : 1, std::nullopt, std::nullopt, 0, std::nullopt);
    return provider;
}

void RDCurrentBookProvider::setSquareCover(bool squareCover)
{
    m_squareCover = squareCover;
    m_showSquareCover->updateValue(squareCover);
}

void RDCurrentBookProvider::updateGeneratingCurrentBookSnapshot(bool generating)
{
    RDCurrentBookProviderDetail::log().debug(generating ? "Generating snapshot image." : "Cleared flag for generating snapshot.");
    // The stored value follows even while scripts are shown a forced NO.
    m_generatingCurrentBookSnapshot->updateWithValueIfChanged(generating);
}

std::shared_ptr<MWUIDynamicValue> RDCurrentBookProvider::generatingCurrentBookSnapshot() const
{
    if (OsUserDefaults::standardUserDefaults()->boolForKey(kHXRecentBooksForceEmptyDefaultsKey)) {
        RDCurrentBookProviderDetail::log().info("Forcing generating snapshot to be NO.");
        return MWUIDynamicValue::create(false, OsDictionary { { "debugName", "RDCurrentBookProvider.generatingCurrentBookSnapshot.fake" } });
    }
    return m_generatingCurrentBookSnapshot;
}

void RDCurrentBookProvider::setCurrentSnapshot(std::shared_ptr<PLAssetSnapshot const> snapshot, std::optional<RDLibraryAsset> libraryAsset)
{
    auto const& log = RDCurrentBookProviderDetail::log();
    if (snapshot != m_currentSnapshot)
        m_currentSnapshot = snapshot;
    log.info(snapshot ? "Showing snapshot." : "No snapshot image - show cover.");
    std::optional<OsColor> pageColor;
    if (snapshot) {
        if (BEFeatures::readingExperienceImprovementsEnabled())
            pageColor = snapshot->pageColor;
        else if (auto theme = QXJThemePage::themeForStyle(snapshot->appearanceStyle))
            pageColor = theme->backgroundColorForTraitEnvironment(nullptr);
    }
    std::optional<OsImage> image = snapshot ? snapshot->image : std::nullopt;
    m_showBookCover->updateValue(!snapshot);
    m_portraitSpread->updateValue(image && image->size().height > image->size().width);
    m_spreadPageCount->updateValue(int64_t(snapshot ? snapshot->zoomRects.size() : 0));
    int64_t treatment = snapshot ? snapshot->snapshotTreatment : 0;
    m_imageResource->loadedImage(image, snapshot ? snapshot->alignmentRectInsets : OsEdgeInsets {}, treatment,
        snapshot ? snapshot->coverColor : std::nullopt, pageColor, RDOpenSnapshotEffects::snapshotEffectContentInsetsWithSpine(treatment == 1));
    if (snapshot && libraryAsset) {
        OsDictionary userInfo;
        userInfo.set(RDRecentBooksProviderAssetsKey, OsArray { OsValue(MWUIAssetInitWithLibraryAsset(*libraryAsset).toDictionary()) });
        OsNotificationCenter::defaultCenter()->postNotificationName(RDCurrentBooksProviderDidChangeNotification, nullptr, std::move(userInfo));
    }
}

std::shared_ptr<LYUImageResource> RDCurrentBookProvider::imageResourceForNaturalSize(OsSize, double, OsValue const&, OsDictionary const&)
{
    return m_imageResource;
}

std::shared_ptr<LYUImageResource> RDCurrentBookProvider::intrinsicImageResourceForInstance(OsValue const&, OsDictionary const&)
{
    return m_imageResource;
}
