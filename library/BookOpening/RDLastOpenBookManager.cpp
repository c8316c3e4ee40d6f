#include "RDLastOpenBookManager.h"

#include "RDAssetPresentingViewController.h"

#include "OsDispatch.h"
#include "OsUserDefaults.h"

#include <algorithm>

namespace RDLastOpenBookManagerDetail {
std::shared_ptr<RDLastOpenBookManager>& shared()
{
    static std::shared_ptr<RDLastOpenBookManager> instance;
    return instance;
}
}

std::shared_ptr<RDLastOpenBookManager> RDLastOpenBookManager::sharedInstance()
{
    auto& instance = RDLastOpenBookManagerDetail::shared();
    if (!instance) {
        auto configuration = HXJSConfiguration::sharedInstance();
        instance = create(configurationFrom(*configuration));
        configuration->addObserver(std::static_pointer_cast<HXJSConfigurationObserving>(instance));
    }
    return instance;
}

RDLastOpenBookConfiguration RDLastOpenBookManager::configurationFrom(HXJSConfiguration const& configuration)
{
    RDLastOpenBookConfiguration values;
    values.dateSinceLastActiveOverride = configuration.dateSinceLastActiveOverride();
    values.openBookDefaultBehaviorOverride = configuration.openBookDefaultBehaviorOverride();
    values.openBookOpenBehaviorOverride = configuration.openBookOpenBehaviorOverride();
    values.openBookClosedSpreadBehaviorOverride = configuration.openBookClosedSpreadBehaviorOverride();
    values.dateRequiredForActiveBook = configuration.dateRequiredForActiveBook();
    return values;
}

void RDLastOpenBookManager::javascriptConfigurationUpdatedKeys(HXJSConfiguration& configuration, std::set<std::string> const&)
{
    auto values = configurationFrom(configuration);
    if (OsDispatchQueue::isMainThread())
        return javascriptConfigurationUpdated(std::move(values));
    OsDispatchQueue::main()->async([weak = weakAs<RDLastOpenBookManager>(), values] {
        if (auto self = weak.lock())
            self->javascriptConfigurationUpdated(values);
    });
}

std::shared_ptr<RDLastOpenBookManager> RDLastOpenBookManager::create(RDLastOpenBookConfiguration config)
{
    return std::shared_ptr<RDLastOpenBookManager>(new RDLastOpenBookManager(std::move(config)));
}

RDLastOpenBookManager::RDLastOpenBookManager(RDLastOpenBookConfiguration config)
    : m_config(std::move(config))
{
    if (auto mapping = OsUserDefaults::standardUserDefaults()->dictionaryForKey(mappingsKey)) {
        for (auto const& [assetID, value] : *mapping)
            m_sucessfullyOpenedBookForAssetID[assetID] = value.boolValue();
    }
}

std::optional<std::string> RDLastOpenBookManager::computeAssetIDForSavingToUserDataLastBookKey() const
{
    for (auto it = m_lastOpenedBookAssetIDs.rbegin(); it != m_lastOpenedBookAssetIDs.rend(); ++it) {
        auto found = m_sucessfullyOpenedBookForAssetID.find(*it);
        if (found != m_sucessfullyOpenedBookForAssetID.end() && found->second)
            return *it;
    }
    if (m_lastOpenedBookAssetIDs.empty())
        return std::nullopt;
    return m_lastOpenedBookAssetIDs.back();
}

void RDLastOpenBookManager::updateLastOpenBookUserData()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    if (auto assetID = computeAssetIDForSavingToUserDataLastBookKey()) {
        auto found = m_sucessfullyOpenedBookForAssetID.find(*assetID);
        defaults->setObject(*assetID, lastBookKey);
        defaults->setBool(found != m_sucessfullyOpenedBookForAssetID.end() && found->second, successfullyOpenedBookKey);
    } else {
        defaults->removeObjectForKey(lastBookKey);
        defaults->removeObjectForKey(successfullyOpenedBookKey);
    }
    OsDictionary mapping;
    for (auto const& [assetID, flag] : m_sucessfullyOpenedBookForAssetID)
        mapping.set(assetID, flag);
    defaults->setObject(mapping, mappingsKey);
    defaults->synchronize();
}

void RDLastOpenBookManager::updateLastOpenBookByRemovingAssetID(std::optional<std::string> const& removing, std::optional<std::string> const& adding)
{
    if (removing) {
        std::erase(m_lastOpenedBookAssetIDs, *removing);
        m_sucessfullyOpenedBookForAssetID.erase(*removing);
    }
    if (adding && std::find(m_lastOpenedBookAssetIDs.begin(), m_lastOpenedBookAssetIDs.end(), *adding) == m_lastOpenedBookAssetIDs.end())
        m_lastOpenedBookAssetIDs.push_back(*adding);
    updateLastOpenBookUserData();
}

void RDLastOpenBookManager::updateSuccessfullyOpenedBookForAssetID(std::string const& assetID, bool successfullyOpenedBook)
{
    if (assetID.empty())
        return;
    m_sucessfullyOpenedBookForAssetID[assetID] = successfullyOpenedBook;
    updateLastOpenBookUserData();
}

void RDLastOpenBookManager::removeSucessfullyOpenedBookAssetIDs(std::set<std::string> const& assetIDs)
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto saved = defaults->stringForKey(lastBookKey);
    // Written as false rather than removed: a removed flag would read as the
    // registered default (true) and offer a book that was never confirmed.
    if (saved && !saved->empty() && assetIDs.contains(*saved))
        defaults->setBool(false, successfullyOpenedBookKey);
    for (auto const& assetID : assetIDs)
        m_sucessfullyOpenedBookForAssetID.erase(assetID);
    OsDictionary mapping;
    for (auto const& [assetID, flag] : m_sucessfullyOpenedBookForAssetID)
        mapping.set(assetID, flag);
    defaults->setObject(mapping, mappingsKey);
    defaults->synchronize();
}

bool RDLastOpenBookManager::lastKnownSuccessfullyOpenedBookForAssetID(std::string const& assetID) const
{
    auto mapping = OsUserDefaults::standardUserDefaults()->dictionaryForKey(mappingsKey);
    if (!mapping)
        return false;
    auto const* value = mapping->find(assetID);
    return value && value->boolValue();
}

void RDLastOpenBookManager::clearAllLastOpenBooks()
{
    m_lastOpenedBookAssetIDs.clear();
    updateLastOpenBookUserData();
}

void RDLastOpenBookManager::saveCurrentBookState()
{
    OsUserDefaults::standardUserDefaults()->setObject(OsDate::now(), backgroundTimeKey);
}

void RDLastOpenBookManager::prewarmAppState()
{
    clearCurrentBookIfNecessary();
}

void RDLastOpenBookManager::javascriptConfigurationUpdated(RDLastOpenBookConfiguration config)
{
    m_config = std::move(config);
    clearCurrentBookIfNecessary();
}

int64_t RDLastOpenBookManager::currentBookOpenBehavior() const
{
    OsDate reference;
    if (m_config.dateSinceLastActiveOverride)
        reference = *m_config.dateSinceLastActiveOverride;
    else if (auto value = OsUserDefaults::standardUserDefaults()->objectForKey(backgroundTimeKey); value.isDate())
        reference = value.dateValue();
    double daysAway = OsDate::now().timeIntervalSinceDate(reference) / 86400.0;
    bool hasLastBook = RDAssetPresentingViewController::lastKnownSuccessfullyOpenBookID().has_value();
    if (daysAway <= m_config.openBookDefaultBehaviorOverride)
        return 0;
    if (hasLastBook && daysAway <= m_config.openBookClosedSpreadBehaviorOverride)
        return 3;
    if (!hasLastBook && daysAway <= m_config.openBookOpenBehaviorOverride)
        return 1;
    return 2;
}

void RDLastOpenBookManager::clearCurrentBookIfNecessary()
{
    auto behavior = currentBookOpenBehavior();
    if (behavior == 1 || behavior == 2)
        RDAssetPresentingViewController::clearLastKnownSuccessfullyOpenBookID();
}

bool RDLastOpenBookManager::canShowSpread()
{
    auto behavior = currentBookOpenBehavior();
    clearCurrentBookIfNecessary();
    return behavior != 2;
}

bool RDLastOpenBookManager::lastEngagedDateConsideredActive(std::optional<OsDate> date) const
{
    if (!date)
        return false;
    return !m_config.dateRequiredForActiveBook || *date >= *m_config.dateRequiredForActiveBook;
}
