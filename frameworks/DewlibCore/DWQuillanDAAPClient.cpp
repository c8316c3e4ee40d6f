#include "DWQuillanDAAPClient.h"

#include "OsLog.h"
#include "OsUserDefaults.h"

std::shared_ptr<DWQuillanDAAPClient> DWQuillanDAAPClient::sharedClient()
{
    static auto* client = new std::shared_ptr<DWQuillanDAAPClient>(new DWQuillanDAAPClient);
    return *client;
}

void DWQuillanDAAPClient::loadState()
{
    auto stored = OsUserDefaults::standardUserDefaults()->objectForKey(stateDefaultsKey);
    std::lock_guard lock(m_lock);
    m_state = stored.isDictionary() ? stored.dictionaryValue() : OsDictionary {};
    m_prewarmed = true;
}

void DWQuillanDAAPClient::preWarmSync()
{
    sharedClient()->loadState();
}

void DWQuillanDAAPClient::workaround_18397698()
{
    auto defaults = OsUserDefaults::standardUserDefaults();
    auto stored = defaults->objectForKey(stateDefaultsKey);
    if (!stored.isDictionary())
        return;
    auto state = stored.dictionaryValue();
    auto flag = state.find(syncInProgressKey);
    if (!flag || !flag->isNumber() || !flag->boolValue())
        return;
    OsLog("com.kestrane.DewlibCore", "DAAP").notice("Clearing a sync left unfinished by an earlier process");
    state.remove(syncInProgressKey);
    defaults->setObject(OsValue(state), stateDefaultsKey);
    sharedClient()->loadState();
}

bool DWQuillanDAAPClient::isPrewarmed() const
{
    std::lock_guard lock(m_lock);
    return m_prewarmed;
}

OsDictionary DWQuillanDAAPClient::syncState() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}
