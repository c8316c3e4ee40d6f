#pragma once

#include <memory>
#include <string>

class PLAssetViewController;
class RDLocation;

// A view controller that shows one open book.
class RDAssetPresenting {
public:
    virtual ~RDAssetPresenting() = default;
    virtual std::string assetPresenterAssetID() const = 0;
    virtual std::string assetPresenterPermanentOrTemporaryAssetID() const { return assetPresenterAssetID(); }
    virtual bool assetPresenterIsAudiobook() const { return false; }
    virtual std::shared_ptr<PLAssetViewController> assetPresenterAssetViewController() const { return nullptr; }
    // Moves the open book to a location.
    virtual void assetPresenterOpenToLocation(std::shared_ptr<RDLocation> const& /*location*/, bool /*animated*/) { }
    // The mini bar came or went: toolbars that make room for it update.
    virtual void assetPresenterUpdateToolbars() { }
};
