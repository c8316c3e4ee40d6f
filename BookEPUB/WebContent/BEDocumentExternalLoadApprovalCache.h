#pragma once

#include "BEContentBlockingRule.h"
#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// Per book, whether the user approved loading the book's external content.
// Approvals persist in the standard defaults; refusals last until the next
// launch. Usable from any thread.
class BEDocumentExternalLoadApprovalCache : public OsObject {
public:
    static constexpr char const* cacheDefaultsKey = "_HXWWebRepExternalLoadApprovalCache";
    static constexpr char const* clearDefaultsKey = "_HXWWebRepExternalLoadApprovalCacheClear";

    static std::shared_ptr<BEDocumentExternalLoadApprovalCache> sharedInstance();
    // A fresh instance over the standard defaults, for tests that simulate a
    // relaunch.
    static std::shared_ptr<BEDocumentExternalLoadApprovalCache> create();

    bool hasCachedLoadExternalContentApprovalForBookID(std::string const& bookID);
    bool didApproveLoadingExternalContentForBookID(std::string const& bookID);
    std::optional<bool> cachedApprovalForBookID(std::string const& bookID);
    void cachedApproval(bool approved, std::string const& bookID);
    void removeCachedDisapprovalForBookID(std::string const& bookID);

    // The rule that follows from the book's approval: allowed when approved,
    // blocked otherwise.
    BEContentBlockingRule contentBlockingRuleForBookID(std::string const& bookID);

private:
    BEDocumentExternalLoadApprovalCache() = default;
    void ensureCacheLoaded();                                     // under the lock
    void accessCacheIvar(std::function<void(OsDictionary&)> const& body);
    void writeCache();                                            // under the lock

    std::mutex m_lock;
    std::optional<OsDictionary> m_cache;
};
