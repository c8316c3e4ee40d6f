#pragma once

#include "OsError.h"
#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class PLAssetViewController;

// What a reader plug-in knows of one book file, asked through the helper it
// hands out for the file. A helper that renders its cover later says so.
class PLHelper : public OsObject {
public:
    // A metadata value of the book file (PLHelperMetadataKeys.h), or none.
    virtual std::optional<OsValue> helperMetadataForKey(std::string const& /*key*/, bool /*needsCoordination*/) { return std::nullopt; }
    // The cover as encoded image data, at once.
    virtual std::optional<OsData> helperCoverImage() { return std::nullopt; }
    virtual bool respondsToHelperCoverImageWithCompletion() const { return false; }
    virtual void helperCoverImageWithCompletion(std::function<void(std::optional<OsData>)> completion)
    {
        if (completion)
            completion(std::nullopt);
    }
    // The reader's view controller for the book, or none with an error; the
    // completion may arrive on any thread.
    using ViewControllerCompletion = std::function<void(std::shared_ptr<PLAssetViewController>, std::optional<OsError>)>;
    virtual void helperViewControllerWithOptions(OsDictionary const& /*options*/, ViewControllerCompletion completion)
    {
        if (completion)
            completion(nullptr, std::nullopt);
    }
};
