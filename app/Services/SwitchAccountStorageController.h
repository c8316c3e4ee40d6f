#pragma once

#include "OsAnyCancellable.h"
#include "OsFuture.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <set>
#include <variant>

class GZAccountsProvider;
class OsAccount;

// The product's account media type: the older per-product account storage
// marks the product's store account with it in "activeMediaTypes".
inline constexpr char const* RDFoliraAccountMediaType = "com.kestrane.KestraneMediaServices.accountmediatype.folira";

// Moves the product's store account from the older per-product storage (an
// account marked with the product's media type) to the device's shared store
// account. Created once; it examines the accounts once and, finding a marked
// account, makes it the shared account (when there is none) or strips the
// mark from it.
class SwitchAccountStorageController : public OsObject {
public:
    struct LegacyOnly {
        std::shared_ptr<OsAccount> account;
        bool operator==(LegacyOnly const&) const = default;
    };
    struct SharedOnly {
        std::shared_ptr<OsAccount> account;
        bool operator==(SharedOnly const&) const = default;
    };
    struct Switching {
        std::shared_ptr<OsAccount> legacy;
        std::shared_ptr<OsAccount> shared;
        bool operator==(Switching const&) const = default;
    };
    struct None {
        bool operator==(None const&) const = default;
    };
    using AccountsState = std::variant<LegacyOnly, SharedOnly, Switching, None>;

    static std::shared_ptr<SwitchAccountStorageController> create();
    static std::shared_ptr<SwitchAccountStorageController> create(std::shared_ptr<GZAccountsProvider>);

    // One value, shared by every subscriber.
    OsPublisher<AccountsState> accountsState() const { return m_accountsState->eraseToAnyPublisher(); }
    static bool isSwitchingBetweenAccounts(AccountsState const&);
    std::string className() const override { return "RDSwitchAccountStorageController"; }

private:
    SwitchAccountStorageController() = default;
    static AccountsState computeState(GZAccountsProvider const&);
    void act(AccountsState const&);
    void switchAccounts(std::shared_ptr<OsAccount> newShared, std::shared_ptr<OsAccount> legacyToClean);

    std::shared_ptr<GZAccountsProvider> m_provider;
    std::shared_ptr<OsFuture<AccountsState>> m_accountsState;
    std::vector<OsAnyCancellable> m_cancellables;
};
