#pragma once

#include "HXTransaction.h"
#include "RDAsset.h"

#include "OsObject.h"
#include "OsURL.h"

#include <memory>

class RDAppURLHandlingDelegate;
class RDBookPresenting;
class RDLibrary;

inline constexpr char const* RDBookPresentingSecureKey = "RDBookPresentingSecure";
inline constexpr char const* RDBookPresentingOpenInPlaceKey = "RDBookPresentingOpenInPlace";

// Opens a PDF document where it lies (another application's storage, a
// cloud folder) without copying it: the library registers it through the
// open-in-place data source, and the book is shown. One per process, made by
// the application delegate; main thread only.
class RDAppOpenInPlaceCoordinator : public OsObject {
public:
    // Works with the application's scene manager and default library.
    static std::shared_ptr<RDAppOpenInPlaceCoordinator> create();
    // Works with the given ones (each falls back to the application's when
    // empty).
    static std::shared_ptr<RDAppOpenInPlaceCoordinator> create(std::weak_ptr<RDAppURLHandlingDelegate> sceneManager,
        std::weak_ptr<RDLibrary> library);

    std::shared_ptr<RDLibrary> mainLibrary() const;
    std::shared_ptr<RDAppURLHandlingDelegate> sceneManager() const;
    std::shared_ptr<RDBookPresenting> bookPresenter() const;

    void openInPlace(OsURL const&, std::shared_ptr<HXTransaction> const& transaction);

    std::string className() const override { return "RDAppOpenInPlaceCoordinator"; }

private:
    RDAppOpenInPlaceCoordinator() = default;
    std::shared_ptr<HXTransaction> newShowAssetTransactionFromExistingTransaction(std::shared_ptr<HXTransaction> const&) const;
    void showAsset(RDAssetRef const&, OsURL const& url, std::shared_ptr<HXTransaction> const& transaction);

    std::weak_ptr<RDAppURLHandlingDelegate> m_sceneManager;
    std::weak_ptr<RDLibrary> m_library;
    bool m_hasSceneManager { false };
    bool m_hasLibrary { false };
};
