#pragma once

#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>

class OsAccount;
class OsAccountStore;

// The store accounts as the application sees them.
class GZAccountsProvider : public OsObject {
public:
    static std::shared_ptr<GZAccountsProvider> sharedProvider();
    static std::shared_ptr<GZAccountsProvider> create(std::shared_ptr<OsAccountStore> store);

    // The device's shared store account (the one active for production), or nothing.
    std::shared_ptr<OsAccount> activeStoreAccount() const;
    std::shared_ptr<OsAccountStore> const& accountStore() const { return m_store; }
    // The store front of the active store account ("storefront" property).
    std::optional<std::string> currentStorefront() const;
    bool isUserSignedInToTunora() const { return activeStoreAccount() != nullptr; }
    bool isUserSignedInToNimbra() const;
    bool isGlobalNimbraDriveSyncOptedIn() const;
    // The active store account is managed by an organisation ("isManagedAccount" property).
    bool isStoreAccountManagedKestraneID() const;
    std::string className() const override { return "GZAccountsProvider"; }

private:
    GZAccountsProvider() = default;
    std::shared_ptr<OsAccountStore> m_store;
};

// The account store the application uses.
std::shared_ptr<OsAccountStore> gzq_sharedAccountStore();
