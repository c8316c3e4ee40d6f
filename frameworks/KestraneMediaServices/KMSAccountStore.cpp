#include "KMSAccountStore.h"

std::vector<std::shared_ptr<OsAccount>> kms_TunoraAccounts(OsAccountStore const& store)
{
    return store.accounts();
}

std::shared_ptr<OsAccount> kms_TunoraAccountWithUsername(OsAccountStore const& store, std::string const& username)
{
    for (auto const& account : store.accounts()) {
        if (account->username() == username)
            return account;
    }
    return nullptr;
}

void kms_setActiveForMediaType(OsAccount& account, bool active, std::string const& mediaType)
{
    account.setActiveForMediaType(active, mediaType);
}

void kms_saveAccount(OsAccountStore& store, std::shared_ptr<OsAccount> const& account, bool,
    std::function<void(std::optional<OsError>)> completion)
{
    store.saveAccount(account, std::move(completion));
}
