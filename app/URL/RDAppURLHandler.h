#pragma once

#include "RDAppURLHandlingDelegate.h"
#include "RDLibraryAssetProvider.h"

#include "OsObject.h"

class RDLibrary;

// Decides what an incoming URL means (a store page, a book at a location,
// the library, a store tab) and hands it to the right presenter. Main
// thread only; every URL is handled on its own.
class RDAppURLHandler : public OsObject {
public:
    static std::shared_ptr<RDAppURLHandler> create(std::shared_ptr<RDLibrary> const& libraryAssetProvider);

    std::shared_ptr<RDAppURLHandlingDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RDAppURLHandlingDelegate> delegate) { m_delegate = std::move(delegate); }

    // The completion runs once, on the main thread, with whether the URL was
    // handled. First attempts may schedule one retry of a book link whose
    // book is missing; retries pass isLaunch NO and no completion.
    void handleURL(OsURL const&, std::optional<std::string> const& sourceApplication, OsValue const& annotation, bool isLaunch,
        std::shared_ptr<HXTransaction> const& transaction, std::function<void(bool handled)> completion);

    // The location a URL's fragment names: an EPUB CFI, the stored position
    // of an annotation ("annotationID(<uuid>)", deleted ones included), or
    // else an anchor. Nothing without a fragment or for an unknown annotation.
    static std::shared_ptr<RDLocation> locationFromURLFragment(OsURL const&);

private:
    RDAppURLHandler() = default;
    void continueAfterStoreQuestions(OsURL const&, std::optional<std::string> const&, OsValue const&, bool isLaunch,
        std::shared_ptr<HXTransaction> const&, std::function<void(bool)> const&, bool isProduct, bool isBookStore, bool isStore);
    bool handleFoliraSchemeURL(OsURL const&, std::optional<std::string> const&, OsValue const&, bool isLaunch,
        std::shared_ptr<HXTransaction> const&);
    std::optional<RDLibraryAsset> libraryAssetFromFoliraSchemeURL(OsURL const&, std::string& remainingPath) const;

    std::weak_ptr<RDAppURLHandlingDelegate> m_delegate;
    std::weak_ptr<RDLibrary> m_libraryAssetProvider;
};

// The web form of a store URL: http and https as they are, the store schemes
// mapped to them with query and fragment dropped; nothing otherwise.
std::optional<OsURL> RDURLHTTPURL(OsURL const&);
