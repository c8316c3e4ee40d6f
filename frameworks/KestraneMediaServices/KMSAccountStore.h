#pragma once

#include "OsAccountStore.h"

// The production media type: the store account that is active for it is the
// device's shared store account.
inline constexpr char const* KMSAccountMediaTypeProduction = "com.kestrane.KestraneMediaServices.accountmediatype.production";

// The store accounts of an account store, in its order.
std::vector<std::shared_ptr<OsAccount>> kms_TunoraAccounts(OsAccountStore const&);
// The store account with that user name, or nothing.
std::shared_ptr<OsAccount> kms_TunoraAccountWithUsername(OsAccountStore const&, std::string const& username);
void kms_setActiveForMediaType(OsAccount&, bool active, std::string const& mediaType);
// Saves the account; credentials are not checked on this device.
void kms_saveAccount(OsAccountStore&, std::shared_ptr<OsAccount> const&, bool verifyCredentials,
    std::function<void(std::optional<OsError>)> completion);
