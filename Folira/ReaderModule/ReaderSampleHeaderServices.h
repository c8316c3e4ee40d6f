#pragma once

#include "CoverServicing.h"
#include "WantToReadManaging.h"

#include <map>
#include <memory>
#include <vector>

class HXCacheManager;
class RDLibrary;

// A sample's cover, from the shared cover cache: decoded at its own size
// and answered on the main queue; an error when the cache has none.
class ReaderCoverCacheService : public CoverServicing {
public:
    explicit ReaderCoverCacheService(std::shared_ptr<HXCacheManager> cache) : m_cache(std::move(cache)) { }
    void getCoverImage(std::string const& assetID, OsSize size, std::function<void(Result const&)> completion) override;

private:
    std::shared_ptr<HXCacheManager> m_cache;
};

// Whether a sample's book is on the want-to-read list of the library. The
// library's books carry their collections; the list cannot be edited from
// the reader yet, so an edit reports an error and the header keeps what the
// library says.
class ReaderWantToReadService : public WantToReadManaging, public std::enable_shared_from_this<ReaderWantToReadService> {
public:
    static constexpr char const* errorDomain = "ReaderWantToReadServiceErrorDomain";
    explicit ReaderWantToReadService(std::shared_ptr<RDLibrary> library) : m_library(std::move(library)) { }
    void start() override;
    void setInWantToRead(std::string const& assetID, bool inWantToRead) override;
    void registerForWantToReadDidChange(std::string const& assetID, std::function<void(Result const&)> handler) override;

private:
    bool isInWantToRead(std::string const& assetID) const;
    std::shared_ptr<RDLibrary> m_library;
    std::map<std::string, std::function<void(Result const&)>> m_handlers;
};
