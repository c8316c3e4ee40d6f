#pragma once

#include "HXURLSchemeHandling.h"

#include "OsObject.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class RDLibrary;
struct HXGenericCoverInfo;

inline constexpr char const* RDCoverCacheURLSchemePrefix = "datasource://assetID-";
inline constexpr char const* RDCoverCacheURLSchemeItemSeparator = "#item#";

// Addresses of covers that only a library data source can produce: the
// cover cache asks the named data source for the cover of the asset.
class RDCoverCacheURLSchemeHandler : public OsObject, public HXURLSchemeHandling {
public:
    // `library` empty: the default library at the time of each fetch.
    static std::shared_ptr<RDCoverCacheURLSchemeHandler> create(std::weak_ptr<RDLibrary> library = {}, double timeOutSeconds = 30);

    // "datasource://assetID-<asset identifier>#item#<data-source identifier>"
    static std::string urlStringForAssetID(std::string const& assetID, std::string const& dataSourceID);

    bool canFetchCoverForURL(std::string const& urlString) const override;
    // The completion runs exactly once for a string of the scheme: with the
    // data source's cover, or nothing when the asset is unknown or the data
    // source does not answer in time (a later answer is dropped). Other
    // strings are not handled and their completion is never called.
    void fetchCoverForURL(std::string const& urlString, std::function<void(std::optional<OsData>)> completion) override;

    // What the cover cache draws a generic cover from when nobody has the
    // cover of a library book: the listed book's title, author, language and
    // page direction. Nothing for an identifier the library does not list.
    static std::function<std::optional<HXGenericCoverInfo>(std::string const& identifier)> genericCoverInfoSource(
        std::weak_ptr<RDLibrary> library);

    std::string className() const override { return "RDCoverCacheURLSchemeHandler"; }

private:
    RDCoverCacheURLSchemeHandler() = default;
    std::shared_ptr<RDLibrary> library() const;

    std::weak_ptr<RDLibrary> m_library;
    bool m_usesDefaultLibrary { true };
    double m_timeOutSeconds { 30 };
};
