#pragma once

#include "RDLibraryAsset.h"

#include "OsObject.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

inline constexpr char const* kRDLibraryDataSourceDomain = "kRDLibraryDataSourceDomain";

// Base of every library data source: an identifier, a rank (lower is
// preferred when two sources hold the same book), an enabled flag and the
// assets it holds. Subclasses fill the assets; the base keeps them.
class RDLibraryDataSource : public OsObject {
public:
    static std::shared_ptr<RDLibraryDataSource> create(std::string identifier);

    std::string const& identifier() const { return m_identifier; }
    int64_t rank() const { return m_rank; }
    void setRank(int64_t rank) { m_rank = rank; }
    virtual bool isEnabled() const { return true; }

    std::vector<RDLibraryAsset> assets() const;
    // Re-reads the source's assets; the completion (may be empty) runs on
    // the calling thread once done.
    virtual void reloadWithCompletion(std::function<void()> completion = {});
    virtual bool hasDigestChangedSinceFetch() const { return false; }
    // How many reloads ran; sources that wire others use it in tests.
    int64_t reloadCount() const { return m_reloadCount; }

protected:
    explicit RDLibraryDataSource(std::string identifier) : m_identifier(std::move(identifier)) { }
    void setAssets(std::vector<RDLibraryAsset>);

private:
    std::string m_identifier;
    std::atomic<int64_t> m_rank { 0 };
    std::atomic<int64_t> m_reloadCount { 0 };
    mutable std::mutex m_lock;
    std::vector<RDLibraryAsset> m_assets;
};
