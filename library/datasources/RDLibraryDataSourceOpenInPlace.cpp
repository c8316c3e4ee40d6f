#include "RDLibraryDataSourceOpenInPlace.h"

#include "RDAssetCoverImageHelping.h"
#include "RDAssetUtilities.h"
#include "RDBookIdentifier.h"
#include "RDCoverCacheURLSchemeHandler.h"
#include "HXCacheManager.h"
#include "RDLibrary.h"
#include "PLPluginRegistry.h"

#include "OsFileManager.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsPath.h"
#include "OsSecurityScopedAccess.h"

#include <atomic>
#include <cstdlib>

namespace RDLibraryDataSourceOpenInPlaceDetail {

OsLog const& log()
{
    static OsLog log("com.kestrane.Folira", "OpenInPlace");
    return log;
}

constexpr uint64_t traceCode = 725353716;

std::atomic<bool> processExiting { false };
void noteProcessExit()
{
    static std::once_flag once;
    std::call_once(once, [] { std::atexit([] { processExiting = true; }); });
}
constexpr char const* untetheredIdentifier = "com.kestrane.folira.plist.untethered";
constexpr char const* cloudDocumentsIdentifier = "com.kestrane.folira.ubiquity";
constexpr char const* storeDownloadIdentifier = "com.kestrane.folira.download";
// The new state of a book whose owner changed, when the library gives it.
constexpr char const* ownershipNewStateKey = "RDLibraryOwnershipNewStateKey";
constexpr int16_t pdfContentType = 3;

// A book the library already has on the device (or is bringing there), or
// this source's own: opening it in place registers nothing new.
bool isAlreadyHeld(RDLibraryAsset const& asset)
{
    return asset.dataSourceIdentifier == RDLibraryDataSourceOpenInPlaceIdentifier || !asset.path.empty()
        || asset.dataSourceIdentifier == cloudDocumentsIdentifier || asset.dataSourceIdentifier == storeDownloadIdentifier;
}

std::string fileNameWithoutExtension(std::string const& path)
{
    auto name = OsPathLastComponent(path);
    auto dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

// Encoded images this platform can show as a cover.
bool looksLikeImage(OsData const& data)
{
    static const std::vector<std::vector<uint8_t>> signatures {
        { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' },
        { 0xff, 0xd8, 0xff },
        { 'G', 'I', 'F', '8' },
    };
    for (auto const& signature : signatures) {
        if (data.size() >= signature.size() && std::equal(signature.begin(), signature.end(), data.begin()))
            return true;
    }
    return false;
}

} // namespace RDLibraryDataSourceOpenInPlaceDetail

std::shared_ptr<RDLibraryDataSourceOpenInPlace> RDLibraryDataSourceOpenInPlace::create()
{
    OsSignpost::tracePoint(RDLibraryDataSourceOpenInPlaceDetail::traceCode, 40);
    RDLibraryDataSourceOpenInPlaceDetail::noteProcessExit();
    std::shared_ptr<RDLibraryDataSourceOpenInPlace> source(new RDLibraryDataSourceOpenInPlace);
    OsSignpost::tracePoint(RDLibraryDataSourceOpenInPlaceDetail::traceCode, 41);
    return source;
}

RDLibraryDataSourceOpenInPlace::RDLibraryDataSourceOpenInPlace()
    : RDLibraryDataSource(RDLibraryDataSourceOpenInPlaceIdentifier)
    , m_workQueue(OsDispatchQueue::create("com.kestrane.folira.RDLibraryDataSourceOpenInPlace.workQueue"))
{
}

RDLibraryDataSourceOpenInPlace::~RDLibraryDataSourceOpenInPlace()
{
    // At process exit the platform's services may already be gone; the
    // access ends with the process then.
    if (m_openInPlaceAsset && m_heldAccessStarted && !RDLibraryDataSourceOpenInPlaceDetail::processExiting)
        OsURLStopAccessingSecurityScopedResource(m_openInPlaceAsset->url());
}

void RDLibraryDataSourceOpenInPlace::setLibrary(std::weak_ptr<RDLibrary> library)
{
    RDLibraryDataSource::setLibrary(std::move(library));
}

std::shared_ptr<RDOpenInPlaceAsset> RDLibraryDataSourceOpenInPlace::openInPlaceAsset() const
{
    std::lock_guard lock(m_lock);
    return m_openInPlaceAsset;
}

void RDLibraryDataSourceOpenInPlace::setCoverImageHelper(std::shared_ptr<RDAssetCoverImageHelping> helper)
{
    std::lock_guard lock(m_lock);
    m_coverImageHelper = std::move(helper);
}

std::shared_ptr<RDOpenInPlaceAsset> RDLibraryDataSourceOpenInPlace::setHeldAsset(std::shared_ptr<RDOpenInPlaceAsset> asset, bool accessStarted)
{
    std::shared_ptr<RDOpenInPlaceAsset> previous;
    bool previousAccess = false;
    {
        std::lock_guard lock(m_lock);
        previous = std::exchange(m_openInPlaceAsset, std::move(asset));
        previousAccess = std::exchange(m_heldAccessStarted, accessStarted);
    }
    if (previous && previousAccess)
        OsURLStopAccessingSecurityScopedResource(previous->url());
    return previous;
}

bool RDLibraryDataSourceOpenInPlace::canImportURL(OsURL const& url, bool openInPlace, OsDictionary const&)
{
    return openInPlace && url.isFileURL()
        && RDAssetUtilities::contentTypeForPath(url.filePath()) == RDLibraryDataSourceOpenInPlaceDetail::pdfContentType;
}

bool RDLibraryDataSourceOpenInPlace::importURL(OsURL const& url, bool openInPlace, OsDictionary const& options, RDAssetCompletion completion)
{
    using namespace RDLibraryDataSourceOpenInPlaceDetail;
    if (!canImportURL(url, openInPlace, options))
        return false;

    OsResult<std::string> identifier = [&] {
        OsSecurityScopedAccessScope access(url);
        return RDBookIdentifier::identifierFromBookPath(url.filePath());
    }();
    if (!identifier || identifier->empty()) {
        OS_ASSERT_NONFATAL(false, "RDLibraryDataSourceOpenInPlace: no identifier for the file opened in place");
        return false;
    }
    auto library = this->library();
    if (!library) {
        // Without a library nothing can be registered; the request is still
        // answered so that the caller's flow ends.
        registerAsset(*identifier, url, completion);
        return true;
    }
    library->performBackgroundReadOnlyBlock([weak = weakAs<RDLibraryDataSourceOpenInPlace>(), weakLibrary = std::weak_ptr<RDLibrary>(library),
                                                assetID = *identifier, url, completion] {
        auto self = weak.lock();
        auto library = weakLibrary.lock();
        if (!self || !library) {
            if (completion)
                completion(nullptr, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "the library went away"));
            return;
        }
        auto existing = library->libraryAssetWithAssetID(assetID);
        if (existing && isAlreadyHeld(*existing)) {
            log().info("{}: the book opened in place is already in the library", self->identifier());
            library->assetForLibraryAsset(*existing, [completion](RDAssetRef asset, std::optional<OsError>) {
                if (completion)
                    completion(std::move(asset), std::nullopt);
            });
            return;
        }
        self->registerAsset(assetID, url, completion);
    });
    return true;
}

void RDLibraryDataSourceOpenInPlace::registerAsset(std::string const& assetID, OsURL const& url, RDAssetCompletion const& completion)
{
    using namespace RDLibraryDataSourceOpenInPlaceDetail;
    OsSecurityScopedAccessScope access(url);
    auto path = url.filePath();
    if (assetID.empty() || path.empty() || !OsFileManager::defaultManager()->fileExistsAtPath(path)) {
        if (completion)
            completion(nullptr, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "no book at the URL opened in place"));
        return;
    }

    auto asset = RDOpenInPlaceAsset::newBlankAsset();
    auto now = OsDate::now();
    asset->setAssetID(assetID);
    asset->setTemporaryAssetID(assetID);
    asset->setDataSourceIdentifier(identifier());
    asset->setContentType(RDAssetUtilities::contentTypeForPath(path));
    asset->setState(1);
    asset->setUrl(url);
    asset->setDataSourceInsertionDate(now);
    asset->setEphemeral(true);
    // The file's name is the title a user recognises; a reader plug-in may
    // later find a better one in the document.
    auto title = fileNameWithoutExtension(path);
    if (!title.empty()) {
        asset->setTitle(title);
        asset->setSortTitle(title);
    }
    asset->setPurchaseDate(now);
    if (auto attributes = OsFileManager::defaultManager()->attributesOfItemAtPath(path))
        asset->setFileSize(int64_t(attributes->size));

    HXCacheManager::defaultCacheManager()->addURLs({ { assetID, RDCoverCacheURLSchemeHandler::urlStringForAssetID(assetID, identifier()) } }, 3, 206,
        std::nullopt);

    // The book stays readable from where it lies for as long as it is held.
    bool const accessStarted = OsURLStartAccessingSecurityScopedResource(url);
    auto previous = setHeldAsset(asset, accessStarted);
    if (auto library = this->library()) {
        // The book it replaces is no longer this source's.
        if (previous && previous->assetID() != assetID)
            library->libraryDataSourceRemovedAsset(*this, RDAssetRef(previous));
        library->libraryDataSourceAddedAsset(*this, asset);
    }
    log().notice("{}: opened in place {}", identifier(), OsHashed(assetID));
    if (completion)
        completion(asset, std::nullopt);
}

bool RDLibraryDataSourceOpenInPlace::fetchAssetIDsWithCompletion(RDAssetIDsCompletion completion)
{
    m_workQueue->async([weak = weakAs<RDLibraryDataSourceOpenInPlace>(), completion = std::move(completion)] {
        auto self = weak.lock();
        std::vector<std::string> ids;
        if (self) {
            if (auto asset = self->openInPlaceAsset(); asset && !asset->assetID().empty())
                ids.push_back(asset->assetID());
        }
        if (completion)
            completion(std::move(ids), std::nullopt);
        if (self)
            self->registerForOwnershipChanges();
    });
    return true;
}

void RDLibraryDataSourceOpenInPlace::registerForOwnershipChanges()
{
    auto library = this->library();
    if (!library)
        return;
    {
        std::lock_guard lock(m_lock);
        if (m_observedLibrary.lock() == library)
            return;
        m_observedLibrary = library;
    }
    // Observed by target: the observation ends on its own with this source.
    // The center is called without this source's lock, since its observers
    // may run on other threads and take that lock.
    auto center = OsNotificationCenter::defaultCenter();
    auto self = sharedAs<RDLibraryDataSourceOpenInPlace>();
    center->removeObserver(self, std::string(RDLibraryOwnershipDidChangeNotification));
    center->addObserver(self, &RDLibraryDataSourceOpenInPlace::ownershipDidChange, std::string(RDLibraryOwnershipDidChangeNotification), library);
}

bool RDLibraryDataSourceOpenInPlace::fetchAssetsWithIDs(std::vector<std::string> const& assetIDs, RDAssetsCompletion completion)
{
    m_workQueue->async([weak = weakAs<RDLibraryDataSourceOpenInPlace>(), assetIDs, completion = std::move(completion)] {
        std::vector<RDAssetRef> assets;
        if (auto self = weak.lock()) {
            auto asset = self->openInPlaceAsset();
            if (asset && std::find(assetIDs.begin(), assetIDs.end(), asset->assetID()) != assetIDs.end())
                assets.push_back(asset);
        }
        if (completion)
            completion(std::move(assets), std::nullopt);
    });
    return true;
}

void RDLibraryDataSourceOpenInPlace::assetForLibraryAsset(RDLibraryAsset const& libraryAsset, RDAssetCompletion completion)
{
    m_workQueue->async([weak = weakAs<RDLibraryDataSourceOpenInPlace>(), assetID = libraryAsset.assetID, completion = std::move(completion)] {
        RDAssetRef answer;
        if (auto self = weak.lock()) {
            auto asset = self->openInPlaceAsset();
            if (asset && asset->assetID() == assetID)
                answer = asset;
        }
        if (completion)
            completion(std::move(answer), std::nullopt);
    });
}

void RDLibraryDataSourceOpenInPlace::bookCoverForLibraryAssetProperties(OsDictionary const& properties, OsSize, RDCoverCompletion completion)
{
    m_workQueue->async([weak = weakAs<RDLibraryDataSourceOpenInPlace>(), path = OsValue(properties)["path"].stringValue(),
                           completion = std::move(completion)] {
        auto fail = [&] {
            if (completion)
                completion(std::nullopt, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "no cover for the book opened in place"));
        };
        auto self = weak.lock();
        if (!self || path.empty())
            return fail();
        auto url = OsURL::fileURL(path);
        std::shared_ptr<RDAssetCoverImageHelping> helper;
        {
            std::lock_guard lock(self->m_lock);
            helper = self->m_coverImageHelper;
        }
        if (helper && PLPluginRegistry::sharedInstance()->pluginForURL(url)) {
            helper->coverImageFromURL(url, [completion, fail](std::optional<OsData> image, std::optional<OsError>) {
                if (!image) {
                    if (completion)
                        completion(std::nullopt, RDLibraryDataSourceError(kRDLibraryDataSourceErrorInvalidAssetError, "no cover for the book opened in place"));
                    return;
                }
                if (completion)
                    completion(std::move(image), std::nullopt);
            });
            return;
        }
        OsSecurityScopedAccessScope access(url);
        auto data = OsFileManager::defaultManager()->contentsAtPath(path);
        if (!data || !RDLibraryDataSourceOpenInPlaceDetail::looksLikeImage(*data))
            return fail();
        if (completion)
            completion(std::move(*data), std::nullopt);
    });
}

void RDLibraryDataSourceOpenInPlace::deleteAssets(std::vector<RDLibraryAsset> const& assets, bool, RDBoolCompletion completion)
{
    for (auto const& asset : assets) {
        auto held = openInPlaceAsset();
        if (!held || held->assetID() != asset.assetID)
            continue;
        setHeldAsset(nullptr, false);
        if (auto library = this->library())
            library->libraryDataSourceRemovedAsset(*this, asset);
    }
    if (completion)
        completion(true, std::nullopt);
}

OsDictionary RDLibraryDataSourceOpenInPlace::coverWritingModeLanguageAndPageProgressionDirectionFromAssetID(std::string const&)
{
    OsDictionary answer;
    answer.set("coverWritingMode", "horizontal");
    answer.set("language", "en");
    answer.set("pageProgressionDirection", "ltr");
    return answer;
}

std::optional<OsDictionary> RDLibraryDataSourceOpenInPlace::plistEntryAsDictionaryFromAssetID(std::string const& assetID,
    std::string const& path, bool)
{
    auto held = openInPlaceAsset();
    if (!held || held->assetID().empty() || held->assetID() != assetID)
        return std::nullopt;
    OsDictionary entry;
    entry.set("Package Hash", assetID);
    entry.set("Name", RDLibraryDataSourceOpenInPlaceDetail::fileNameWithoutExtension(path));
    return entry;
}

void RDLibraryDataSourceOpenInPlace::ownershipDidChange(OsNotification const& notification)
{
    using namespace RDLibraryDataSourceOpenInPlaceDetail;
    OsValue const userInfo(notification.userInfo);
    auto const& entries = userInfo[RDLibraryOwnershipAssetsKey];
    for (size_t i = 0; i < entries.count(); ++i) {
        auto const& entry = entries[i];
        auto assetID = entry[RDLibraryOwnershipAssetIDKey].stringValue();
        if (entry[RDLibraryOwnershipOldDatasourceKey].stringValue() != identifier()
            || entry[RDLibraryOwnershipNewDatasourceKey].stringValue() != untetheredIdentifier)
            continue;
        auto held = openInPlaceAsset();
        if (!held || held->assetID() != assetID)
            continue;
        // The new state comes with the change; a library that does not send
        // it is asked for the book as it now lists it.
        int64_t newState = entry[ownershipNewStateKey].integerValue(-1);
        if (newState < 0) {
            auto library = this->library();
            auto listed = library ? library->libraryAssetWithAssetID(assetID) : std::nullopt;
            newState = listed ? listed->state : 0;
        }
        if (newState != 1)
            continue;
        log().notice("{}: the untethered list took over {}", identifier(), OsHashed(assetID));
        if (auto previous = setHeldAsset(nullptr, false)) {
            if (auto library = this->library())
                library->libraryDataSourceRemovedAsset(*this, RDAssetRef(previous));
        }
    }
}
