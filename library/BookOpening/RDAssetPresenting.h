#pragma once

#include <string>

// A view controller that shows one open book.
class RDAssetPresenting {
public:
    virtual ~RDAssetPresenting() = default;
    virtual std::string assetPresenterAssetID() const = 0;
    virtual std::string assetPresenterPermanentOrTemporaryAssetID() const { return assetPresenterAssetID(); }
    virtual bool assetPresenterIsAudiobook() const { return false; }
};
