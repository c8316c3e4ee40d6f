#pragma once

#include "OsError.h"
#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A store account of the device: an identifier, the user name, free-form
// account properties, and the media types for which it is the active
// account. Edits take effect when the account is saved to the store.
class OsAccount : public OsObject {
public:
    static std::shared_ptr<OsAccount> create(std::optional<std::string> identifier, std::string username);

    std::optional<std::string> const& identifier() const { return m_identifier; }
    std::string const& username() const { return m_username; }
    OsValue accountPropertyForKey(std::string const& key) const;
    void setAccountPropertyForKey(OsValue value, std::string const& key);
    bool isActiveForMediaType(std::string const& mediaType) const;
    void setActiveForMediaType(bool active, std::string const& mediaType);
    std::string className() const override { return "OsAccount"; }

private:
    OsAccount() = default;
    friend class OsAccountStore;
    std::shared_ptr<OsAccount> copy() const;

    mutable std::mutex m_lock;
    std::optional<std::string> m_identifier;
    std::string m_username;
    OsDictionary m_properties;
    std::set<std::string> m_activeMediaTypes;
};

// The device's store accounts, in the order they were added. Readers get
// copies; saving writes a copy back, and marking an account active for a
// media type clears that mark on every other account. This device signs in
// to no store: accounts exist only when something adds them (tests).
class OsAccountStore : public OsObject {
public:
    static std::shared_ptr<OsAccountStore> sharedStore();
    static std::shared_ptr<OsAccountStore> create();

    std::vector<std::shared_ptr<OsAccount>> accounts() const;
    std::shared_ptr<OsAccount> activeAccountForMediaType(std::string const& mediaType) const;
    // An account without identifier is given one. The completion (may be
    // empty) runs on a background queue.
    void saveAccount(std::shared_ptr<OsAccount> const&, std::function<void(std::optional<OsError>)> completion);
    std::string className() const override { return "OsAccountStore"; }

private:
    OsAccountStore() = default;
    mutable std::mutex m_lock;
    std::vector<std::shared_ptr<OsAccount>> m_accounts;
};
