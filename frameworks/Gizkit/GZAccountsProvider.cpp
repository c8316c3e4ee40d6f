#include "GZAccountsProvider.h"

#include "HXSyncUserDefaults.h"
#include "KMSAccountStore.h"

std::shared_ptr<GZAccountsProvider> GZAccountsProvider::sharedProvider()
{
    static auto const provider = create(gzq_sharedAccountStore());
    return provider;
}

std::shared_ptr<GZAccountsProvider> GZAccountsProvider::create(std::shared_ptr<OsAccountStore> store)
{
    auto provider = std::shared_ptr<GZAccountsProvider>(new GZAccountsProvider);
    provider->m_store = std::move(store);
    return provider;
}

std::shared_ptr<OsAccount> GZAccountsProvider::activeStoreAccount() const
{
    return m_store ? m_store->activeAccountForMediaType(KMSAccountMediaTypeProduction) : nullptr;
}

std::shared_ptr<OsAccountStore> gzq_sharedAccountStore()
{
    return OsAccountStore::sharedStore();
}

std::optional<std::string> GZAccountsProvider::currentStorefront() const
{
    auto account = activeStoreAccount();
    if (!account)
        return std::nullopt;
    auto value = account->accountPropertyForKey("storefront");
    if (auto const* storefront = value.ifString(); storefront && !storefront->empty())
        return *storefront;
    return std::nullopt;
}

bool GZAccountsProvider::isUserSignedInToNimbra() const
{
    return HXSyncUserDefaults::isSignedIntoNimbra();
}

bool GZAccountsProvider::isGlobalNimbraDriveSyncOptedIn() const
{
    return HXSyncUserDefaults::isGlobalNimbraDriveSyncOptedIn();
}

bool GZAccountsProvider::isStoreAccountManagedKestraneID() const
{
    auto account = activeStoreAccount();
    return account && account->accountPropertyForKey("isManagedAccount").boolValue(false);
}
