#include "BEDocumentExternalLoadApprovalCache.h"

#include "OsUserDefaults.h"

std::shared_ptr<BEDocumentExternalLoadApprovalCache> BEDocumentExternalLoadApprovalCache::sharedInstance()
{
    static auto* instance = new std::shared_ptr<BEDocumentExternalLoadApprovalCache>(create());
    return *instance;
}

std::shared_ptr<BEDocumentExternalLoadApprovalCache> BEDocumentExternalLoadApprovalCache::create()
{
    return std::shared_ptr<BEDocumentExternalLoadApprovalCache>(new BEDocumentExternalLoadApprovalCache);
}

void BEDocumentExternalLoadApprovalCache::ensureCacheLoaded()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (defaults->boolForKey(clearDefaultsKey)) {
        defaults->removeObjectForKey(clearDefaultsKey);
        defaults->removeObjectForKey(cacheDefaultsKey);
        m_cache.reset();
    }
    if (m_cache)
        return;
    m_cache.emplace();
    // Only approvals are carried across launches.
    if (auto stored = defaults->dictionaryForKey(cacheDefaultsKey)) {
        for (auto const& [bookID, value] : *stored) {
            if (value.isNumber() && value.boolValue())
                m_cache->set(bookID, true);
        }
    }
}

void BEDocumentExternalLoadApprovalCache::accessCacheIvar(std::function<void(OsDictionary&)> const& body)
{
    if (!body)
        return;
    std::lock_guard guard(m_lock);
    ensureCacheLoaded();
    body(*m_cache);
}

void BEDocumentExternalLoadApprovalCache::writeCache()
{
    OsUserDefaults::standardUserDefaults()->setObject(*m_cache, cacheDefaultsKey);
}

std::optional<bool> BEDocumentExternalLoadApprovalCache::cachedApprovalForBookID(std::string const& bookID)
{
    if (bookID.empty())
        return std::nullopt;
    std::optional<bool> answer;
    accessCacheIvar([&](OsDictionary& cache) {
        if (auto const* value = cache.find(bookID); value && value->isNumber())
            answer = value->boolValue();
    });
    return answer;
}

bool BEDocumentExternalLoadApprovalCache::hasCachedLoadExternalContentApprovalForBookID(std::string const& bookID)
{
    return cachedApprovalForBookID(bookID).has_value();
}

bool BEDocumentExternalLoadApprovalCache::didApproveLoadingExternalContentForBookID(std::string const& bookID)
{
    return cachedApprovalForBookID(bookID).value_or(false);
}

void BEDocumentExternalLoadApprovalCache::cachedApproval(bool approved, std::string const& bookID)
{
    if (bookID.empty())
        return;
    accessCacheIvar([&](OsDictionary& cache) {
        cache.set(bookID, approved);
        writeCache();
    });
}

void BEDocumentExternalLoadApprovalCache::removeCachedDisapprovalForBookID(std::string const& bookID)
{
    if (bookID.empty())
        return;
    accessCacheIvar([&](OsDictionary& cache) {
        auto const* value = cache.find(bookID);
        if (value && value->isNumber() && !value->boolValue()) {
            cache.remove(bookID);
            writeCache();
        }
    });
}

BEContentBlockingRule BEDocumentExternalLoadApprovalCache::contentBlockingRuleForBookID(std::string const& bookID)
{
    return didApproveLoadingExternalContentForBookID(bookID) ? BEContentBlockingRuleRemoteContentAllowed
                                                             : BEContentBlockingRuleRemoteContentBlocked;
}
