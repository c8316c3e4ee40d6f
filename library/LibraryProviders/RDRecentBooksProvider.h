#pragma once

#include "RDLibraryProvider.h"

#include <functional>
#include <optional>

inline constexpr char const* RDRecentBooksProviderDidChangeNotification = "RDRecentBooksProviderDidChangeNotification";
inline constexpr char const* RDRecentBooksProviderAssetsKey = "RDRecentBooksProviderAssetsKey";

// The scripts' list of recently engaged books ("RecentBooksProvider"),
// which announces the book at its top whenever that book (or whether it is
// on the device) changes.
class RDRecentBooksProvider : public RDLibraryProvider, public RDLibraryProviderDelegate {
public:
    // Records the limit in the script configuration, which has the last word.
    static std::shared_ptr<RDRecentBooksProvider> getInstance(int64_t limit);
    static std::shared_ptr<RDRecentBooksProvider> initWithLimit(int64_t limit,
        RDLibraryProviderContext context = RDLibraryProviderContext::sharedInstance());
    // The identifiers of the recently engaged books, in order; the
    // completion runs on the library's worker queue.
    static void recentBooksAssetIDs(std::function<void(std::vector<std::string>)> completion,
        std::shared_ptr<RDLibrary> library = nullptr);

    void libraryProviderContentDidLoad(RDLibraryProvider&, std::vector<MWUIAsset> const& assets) override;
    void libraryProviderContentDidChange(RDLibraryProvider&, std::vector<MWUIAsset> const& assets) override;
    std::optional<MWUIAsset> lastKnownTopMostAsset() const;

    std::string className() const override { return "RDRecentBooksProvider"; }

private:
    RDRecentBooksProvider() = default;
    void post(std::vector<MWUIAsset> const& assets);

    mutable std::mutex m_topLock;
    std::optional<MWUIAsset> m_lastKnownTopMostAsset;
};
