#include "RDLastOpenBookManager.h"

#include "OsClock.h"
#include "OsUserDefaults.h"

#include <algorithm>

namespace {
OsDictionary rdPersistedOpenBookMappings()
{
    auto stored = OsUserDefaults::standardUserDefaults()->objectForKey(RDLastOpenBookManager::mappingsKey);
    return stored.isDictionary() ? stored.dictionaryValue() : OsDictionary {};
}
}

std::shared_ptr<RDLastOpenBookManager> RDLastOpenBookManager::sharedInstance()
{
    static auto* manager = new std::shared_ptr<RDLastOpenBookManager>([] {
        auto made = std::shared_ptr<RDLastOpenBookManager>(new RDLastOpenBookManager);
        made->m_sucessfullyOpenedBookForAssetID = rdPersistedOpenBookMappings();
        return made;
    }());
    return *manager;
}

void RDLastOpenBookManager::updateLastOpenBookUserData()
{
    // The newest confirmed book, else the newest one.
    std::optional<std::string> saved;
    for (auto it = m_lastOpenedBookAssetIDs.rbegin(); it != m_lastOpenedBookAssetIDs.rend() && !saved; ++it) {
        auto flag = m_sucessfullyOpenedBookForAssetID.find(*it);
        if (flag && flag->isNumber() && flag->boolValue())
            saved = *it;
    }
    if (!saved && !m_lastOpenedBookAssetIDs.empty())
        saved = m_lastOpenedBookAssetIDs.back();
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (saved) {
        auto flag = m_sucessfullyOpenedBookForAssetID.find(*saved);
        defaults->setObject(*saved, lastBookKey);
        defaults->setBool(flag && flag->isNumber() && flag->boolValue(), lastBookSucceededKey);
    } else {
        defaults->removeObjectForKey(lastBookKey);
        defaults->removeObjectForKey(lastBookSucceededKey);
    }
    defaults->setObject(OsValue(m_sucessfullyOpenedBookForAssetID), mappingsKey);
    defaults->synchronize();
}

void RDLastOpenBookManager::updateLastOpenBookByRemovingAssetID(std::optional<std::string> const& removing,
    std::optional<std::string> const& adding)
{
    if (removing) {
        std::erase(m_lastOpenedBookAssetIDs, *removing);
        m_sucessfullyOpenedBookForAssetID.remove(*removing);
    }
    if (adding && std::find(m_lastOpenedBookAssetIDs.begin(), m_lastOpenedBookAssetIDs.end(), *adding) == m_lastOpenedBookAssetIDs.end())
        m_lastOpenedBookAssetIDs.push_back(*adding);
    updateLastOpenBookUserData();
}

void RDLastOpenBookManager::updateSuccessfullyOpenedBookForAssetID(std::string const& assetID, bool successfullyOpenedBook)
{
    if (assetID.empty())
        return;
    m_sucessfullyOpenedBookForAssetID.set(assetID, successfullyOpenedBook);
    updateLastOpenBookUserData();
}

void RDLastOpenBookManager::removeSucessfullyOpenedBookAssetIDs(std::set<std::string> const& assetIDs)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto lastBook = defaults->objectForKey(lastBookKey);
    if (lastBook.isString() && !lastBook.stringValue().empty() && assetIDs.count(lastBook.stringValue()))
        defaults->removeObjectForKey(lastBookSucceededKey);
    for (auto const& assetID : assetIDs)
        m_sucessfullyOpenedBookForAssetID.remove(assetID);
    defaults->setObject(OsValue(m_sucessfullyOpenedBookForAssetID), mappingsKey);
    defaults->synchronize();
}

bool RDLastOpenBookManager::lastKnownSuccessfullyOpenedBookForAssetID(std::string const& assetID) const
{
    auto mappings = rdPersistedOpenBookMappings();
    auto flag = mappings.find(assetID);
    return flag && flag->isNumber() && flag->boolValue();
}

void RDLastOpenBookManager::clearAllLastOpenBooks()
{
    m_lastOpenedBookAssetIDs.clear();
    updateLastOpenBookUserData();
}

void RDLastOpenBookManager::saveCurrentBookState()
{
    OsUserDefaults::standardUserDefaults()->setObject(OsValue(OsClock::dateNow()), backgroundTimeKey);
}
