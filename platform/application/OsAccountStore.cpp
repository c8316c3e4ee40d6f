#include "OsAccountStore.h"

#include "OsDispatch.h"
#include "OsUUID.h"

std::shared_ptr<OsAccount> OsAccount::create(std::optional<std::string> identifier, std::string username)
{
    auto account = std::shared_ptr<OsAccount>(new OsAccount);
    account->m_identifier = std::move(identifier);
    account->m_username = std::move(username);
    return account;
}

OsValue OsAccount::accountPropertyForKey(std::string const& key) const
{
    std::lock_guard lock(m_lock);
    auto value = m_properties.find(key);
    return value ? *value : OsValue();
}

void OsAccount::setAccountPropertyForKey(OsValue value, std::string const& key)
{
    std::lock_guard lock(m_lock);
    if (value.isNull())
        m_properties.remove(key);
    else
        m_properties.set(key, std::move(value));
}

bool OsAccount::isActiveForMediaType(std::string const& mediaType) const
{
    std::lock_guard lock(m_lock);
    return m_activeMediaTypes.contains(mediaType);
}

void OsAccount::setActiveForMediaType(bool active, std::string const& mediaType)
{
    std::lock_guard lock(m_lock);
    if (active)
        m_activeMediaTypes.insert(mediaType);
    else
        m_activeMediaTypes.erase(mediaType);
}

std::shared_ptr<OsAccount> OsAccount::copy() const
{
    std::lock_guard lock(m_lock);
    auto made = create(m_identifier, m_username);
    made->m_properties = m_properties;
    made->m_activeMediaTypes = m_activeMediaTypes;
    return made;
}

std::shared_ptr<OsAccountStore> OsAccountStore::sharedStore()
{
    static auto const store = create();
    return store;
}

std::shared_ptr<OsAccountStore> OsAccountStore::create()
{
    return std::shared_ptr<OsAccountStore>(new OsAccountStore);
}

std::vector<std::shared_ptr<OsAccount>> OsAccountStore::accounts() const
{
    std::lock_guard lock(m_lock);
    std::vector<std::shared_ptr<OsAccount>> copies;
    for (auto const& account : m_accounts)
        copies.push_back(account->copy());
    return copies;
}

std::shared_ptr<OsAccount> OsAccountStore::activeAccountForMediaType(std::string const& mediaType) const
{
    std::lock_guard lock(m_lock);
    for (auto const& account : m_accounts) {
        if (account->isActiveForMediaType(mediaType))
            return account->copy();
    }
    return nullptr;
}

void OsAccountStore::saveAccount(std::shared_ptr<OsAccount> const& account, std::function<void(std::optional<OsError>)> completion)
{
    std::optional<OsError> failure;
    if (!account) {
        failure = OsError("OsAccountStoreErrorDomain", 1, "no account to save");
    } else {
        auto saved = account->copy();
        if (!saved->m_identifier)
            saved->m_identifier = OsUUID::random().uuidString();
        std::lock_guard lock(m_lock);
        for (auto const& mediaType : saved->m_activeMediaTypes) {
            for (auto const& other : m_accounts) {
                if (other->m_identifier != saved->m_identifier)
                    other->setActiveForMediaType(false, mediaType);
            }
        }
        bool replaced = false;
        for (auto& existing : m_accounts) {
            if (existing->m_identifier == saved->m_identifier) {
                existing = saved;
                replaced = true;
            }
        }
        if (!replaced)
            m_accounts.push_back(saved);
    }
    if (completion)
        OsDispatchQueue::global(OsQoSClass::Utility)->async([completion = std::move(completion), failure] { completion(failure); });
}
