#include "RDAppURLHandler.h"

#include "HXAssertionReporting.h"
#include "MWUIURL.h"
#include "PLAnnotation.h"
#include "PLAnnotationLocation.h"
#include "PLAnnotationProvider.h"
#include "RDAnchorPathLocation.h"
#include "RDEpubCFILocation.h"
#include "RDLibrary.h"
#include "RDPageLocation.h"

#include "OsDispatch.h"
#include "OsEntityDescription.h"
#include "OsFetchRequest.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"

#include <algorithm>

namespace RDAppURLHandlerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "RDAppURLHandler");
    return log;
}

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The host as written (the platform's accessor decodes but keeps case).
std::string exactHost(OsURL const& url)
{
    return url.host();
}

// Path components of the URL, percent escapes removed, empty ones dropped.
std::vector<std::string> pathComponents(OsURL const& url)
{
    std::vector<std::string> components;
    auto path = url.percentEncodedPath();
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        auto piece = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!piece.empty())
            components.push_back(OsPercentDecode(piece).value_or(piece));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return components;
}

// The raw query split on "&" and "=", only parts of exactly two pieces.
std::optional<std::string> queryValueForKey(OsURL const& url, std::string const& key)
{
    auto query = url.query();
    if (!query)
        return std::nullopt;
    size_t start = 0;
    while (start <= query->size()) {
        size_t end = query->find('&', start);
        auto part = query->substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto equals = part.find('=');
        if (equals != std::string::npos && part.find('=', equals + 1) == std::string::npos && part.substr(0, equals) == key)
            return part.substr(equals + 1);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::nullopt;
}

// The fragment as written in the URL, escapes kept.
std::optional<std::string> rawFragment(OsURL const& url)
{
    auto const& text = url.absoluteString();
    auto hash = text.find('#');
    if (hash == std::string::npos)
        return std::nullopt;
    return text.substr(hash + 1);
}

// The stored position of an annotation, deleted ones included, of any book.
// Nothing when no annotation has the identifier or it has no position.
std::shared_ptr<RDLocation> annotationPosition(std::string const& uuid)
{
    auto context = PLAnnotationProvider::sharedInstance()->uiManagedObjectContext();
    if (!context)
        return nullptr;
    OsFetchRequest request("PLAnnotation");
    request.setPredicate(PLAnnotation::predicateForAnnotationWithUUID(uuid));
    request.setFetchLimit(1);
    auto found = context->executeFetchRequest(request);
    if (!found) {
        log().error("Could not fetch the annotation of a URL: {}", OsPublic(found.error().description()));
        return nullptr;
    }
    if (found->empty())
        return nullptr;
    auto annotation = std::dynamic_pointer_cast<PLAnnotation>(found->front());
    if (!annotation)
        return nullptr;
    if (auto location = PLAnnotationLocation::location(*annotation))
        return location;
    if (auto stored = annotation->annotationLocation()) {
        if (auto hash = stored->find('#'); hash != std::string::npos) {
            if (auto cfi = RDEpubCFILocation::locationForCFI(stored->substr(hash + 1)))
                return *cfi;
        }
    }
    // Page-image books keep an absolute page number instead of a CFI.
    if (annotation->entity().attributeNamed("plAbsolutePhysicalLocation")) {
        auto page = annotation->valueForKey("plAbsolutePhysicalLocation");
        if (page.isNumber() && page.integerValue() != RDLocation::NotFound && page.integerValue() >= 0)
            return RDPageLocation::create(0, uint64_t(page.integerValue()));
    }
    return nullptr;
}
}

std::shared_ptr<RDAppURLHandler> RDAppURLHandler::create(std::shared_ptr<RDLibrary> const& libraryAssetProvider)
{
    auto handler = std::shared_ptr<RDAppURLHandler>(new RDAppURLHandler);
    handler->m_libraryAssetProvider = libraryAssetProvider;
    return handler;
}

std::optional<OsURL> RDURLHTTPURL(OsURL const& url)
{
    auto scheme = url.scheme();
    if (scheme == "http" || scheme == "https")
        return url;
    std::string webScheme;
    if (scheme == "qvrx-folira")
        webScheme = "http";
    else if (scheme == "qvrx-foliras")
        webScheme = "https";
    else
        return std::nullopt;
    return OsURL::parse(webScheme + "://" + url.host() + url.percentEncodedPath());
}

std::shared_ptr<RDLocation> RDAppURLHandler::locationFromURLFragment(OsURL const& url)
{
    auto fragment = RDAppURLHandlerDetail::rawFragment(url);
    if (!fragment || fragment->empty())
        return nullptr;
    auto decoded = OsPercentDecode(*fragment).value_or(*fragment);
    auto cfi = RDEpubCFILocation::locationForCFI(decoded);
    if (cfi)
        return *cfi;
    std::shared_ptr<RDLocation> location;
    constexpr std::string_view prefix = "annotationID(";
    if (decoded.size() >= prefix.size() + 1 && decoded.starts_with(prefix) && decoded.ends_with(')'))
        location = RDAppURLHandlerDetail::annotationPosition(decoded.substr(prefix.size(), decoded.size() - prefix.size() - 1));
    else
        location = RDAnchorPathLocation::create(-1, *fragment, std::nullopt);
    if (!location)
        RDAppURLHandlerDetail::log().info("Error parsing CFI from URL {}: {}", OsPrivate(url.absoluteString()), cfi.error().description());
    return location;
}

void RDAppURLHandler::handleURL(OsURL const& url, std::optional<std::string> const& sourceApplication, OsValue const& annotation,
    bool isLaunch, std::shared_ptr<HXTransaction> const& transaction, std::function<void(bool)> completion)
{
    if (!OsDispatchQueue::isMainThread()) {
        HXReportAssertionFailureWithMessage(__FILE__, __LINE__, __func__, "[OsThread isMainThread]", "handleURL called from background");
        return;
    }
    auto complete = [completion](bool handled) {
        if (completion)
            completion(handled);
    };
    auto scheme = url.scheme();
    if ((scheme == "qvrx-folira" || scheme == "qvrx-foliras") && !MWUIURL::actionString(url).empty()) {
        if (auto delegate = m_delegate.lock(); delegate && delegate->storePresenter())
            delegate->storePresenter()->showStore(url, sourceApplication, annotation, transaction);
        return complete(true);
    }
    // The three store questions may answer on any thread; continue on the
    // main queue once all three have.
    struct Answers {
        std::atomic<bool> product { false }, bookStore { false }, store { false };
    };
    auto answers = std::make_shared<Answers>();
    auto group = OsDispatchGroup::create();
    group->enter();
    hx_isStoreProductURLWithCompletion(url, [answers, group](bool value) { answers->product = value; group->leave(); });
    group->enter();
    hx_isBookStoreURLWithCompletion(url, [answers, group](bool value) { answers->bookStore = value; group->leave(); });
    group->enter();
    hx_isStoreURLWithCompletion(url, [answers, group](bool value) { answers->store = value; group->leave(); });
    group->notify(OsDispatchQueue::main(), [self = sharedAs<RDAppURLHandler>(), url, sourceApplication, annotation, isLaunch,
                                               transaction, complete, answers] {
        self->continueAfterStoreQuestions(url, sourceApplication, annotation, isLaunch, transaction, complete, answers->product,
            answers->bookStore, answers->store);
    });
}

void RDAppURLHandler::continueAfterStoreQuestions(OsURL const& url, std::optional<std::string> const& sourceApplication,
    OsValue const& annotation, bool isLaunch, std::shared_ptr<HXTransaction> const& transaction,
    std::function<void(bool)> const& complete, bool isProduct, bool isBookStore, bool isStore)
{
    auto delegate = m_delegate.lock();
    auto library = m_libraryAssetProvider.lock();
    if (isBookStore || isProduct || (isStore && sourceApplication != "__self__")) {
        auto storeID = RDAppURLHandlerDetail::queryValueForKey(url, "id");
        if (url.fragment() && storeID) {
            auto asset = library ? library->libraryAssetOnMainQueueWithStoreID(*storeID) : std::nullopt;
            OsDictionary options;
            if (asset && asset->isPreorder)
                options = OsDictionary { { "PLHelperNumberIsPreorderKey", true } };
            if (delegate && delegate->bookPresenter()) {
                delegate->bookPresenter()->showAssetWithTransaction(delegate->newShowAssetTransactionFromExistingTransaction(transaction),
                    asset ? asset->assetID : std::string(), locationFromURLFragment(url), options, nullptr);
            }
            return complete(true);
        }
        bool handled = delegate && delegate->storePresenter()
            && delegate->storePresenter()->storeHandleURL(url, sourceApplication, annotation, isLaunch, transaction);
        return complete(handled);
    }
    if (url.scheme() != "folira")
        return complete(false);
    handleFoliraSchemeURL(url, sourceApplication, annotation, isLaunch, transaction);
    complete(true);
}

bool RDAppURLHandler::handleFoliraSchemeURL(OsURL const& url, std::optional<std::string> const& sourceApplication,
    OsValue const& annotation, bool isLaunch, std::shared_ptr<HXTransaction> const& transaction)
{
    using namespace RDAppURLHandlerDetail;
    auto delegate = m_delegate.lock();
    auto library = m_libraryAssetProvider.lock();
    bool storeAllowed = delegate && delegate->isBookStoreAllowed();
    auto host = lowercase(url.host());
    auto assetIDInURL = RDLibraryAssetIDFromURL(url);

    // Pre-order and purchase notices: the library at that book.
    bool notice = false;
    for (auto const& [name, value] : url.queryItems()) {
        if (name == "reason" && (value == "preorder-available" || value == "purchase-approved"))
            notice = true;
    }
    if (notice && storeAllowed && !assetIDInURL.empty() && delegate) {
        auto asset = library ? library->libraryAssetOnMainQueueWithAssetID(assetIDInURL) : std::nullopt;
        if (auto presenter = delegate->libraryCollectionPresenter())
            presenter->showLibraryWithTransaction(transaction, true, asset ? std::optional(asset->assetID) : std::nullopt, nullptr);
        return true;
    }
    if (delegate && delegate->storePresenter()) {
        if (host == "show-reading-now") {
            delegate->storePresenter()->showReadingNowWithTransaction(transaction);
            return true;
        }
        if (host == "show-audiobook-store" && storeAllowed) {
            delegate->storePresenter()->showAudiobookStoreWithTransaction(transaction);
            return true;
        }
        if (host == "show-manga-store" && storeAllowed) {
            delegate->storePresenter()->showMangaStoreWithTransaction(transaction);
            return true;
        }
    }

    std::string remainingPath;
    auto asset = libraryAssetFromFoliraSchemeURL(url, remainingPath);
    if (asset) {
        std::shared_ptr<RDLocation> location;
        if (!remainingPath.empty())
            location = RDAnchorPathLocation::create(-1, url.fragment(), remainingPath);
        else
            location = locationFromURLFragment(url);
        if (!asset->canOpen()) {
            log().notice("handleURL: the book of {} cannot be opened yet", OsPrivate(url.absoluteString()));
            return true;
        }
        OsDictionary options;
        if (asset->isPreorder)
            options.set("PLHelperNumberIsPreorderKey", true);
        if (delegate && delegate->bookPresenter()) {
            delegate->bookPresenter()->showAssetWithTransaction(delegate->newShowAssetTransactionFromExistingTransaction(transaction),
                asset->assetID, location, options, nullptr);
        }
        return true;
    }
    if (isLaunch) {
        // The library may not know the book yet (a fetch still under way): try once more.
        log().notice("handleURL: no library book for {}; trying again", OsPrivate(url.absoluteString()));
        OsDispatchQueue::main()->async([weak = weakAs<RDAppURLHandler>(), url, sourceApplication, annotation, transaction] {
            if (auto self = weak.lock())
                self->handleURL(url, sourceApplication, annotation, false, transaction, nullptr);
        });
        return true;
    }
    log().notice("handleURL: no library book for {}", OsPrivate(url.absoluteString()));
    if (!assetIDInURL.empty() && delegate && delegate->storePresenter()) {
        if (auto storeURL = delegate->bookUrlForStoreId(assetIDInURL))
            delegate->storePresenter()->storeHandleURL(storeURL, sourceApplication, annotation, false, transaction);
    }
    return true;
}

std::optional<RDLibraryAsset> RDAppURLHandler::libraryAssetFromFoliraSchemeURL(OsURL const& url, std::string& remainingPath) const
{
    auto library = m_libraryAssetProvider.lock();
    if (!library)
        return std::nullopt;
    auto components = RDAppURLHandlerDetail::pathComponents(url);
    std::string key = components.empty() ? std::string() : components.front();
    remainingPath.clear();
    for (size_t i = 1; i < components.size(); ++i)
        remainingPath += (i > 1 ? "/" : "") + components[i];
    // Host names are compared exactly here.
    auto host = RDAppURLHandlerDetail::exactHost(url);
    std::optional<RDLibraryAsset> asset;
    if (host == "storeid")
        asset = library->libraryAssetOnMainQueueWithStoreID(key);
    else if (host == "bookid")
        asset = library->libraryAssetOnMainQueueWithEpubID(key);
    if (asset)
        return asset;
    auto assetID = RDLibraryAssetIDFromURL(url);
    if (!assetID.empty())
        return library->libraryAssetOnMainQueueWithAssetID(assetID);
    if (host == "filename")
        return library->libraryAssetOnMainQueueWithFileName(key);
    return std::nullopt;
}
