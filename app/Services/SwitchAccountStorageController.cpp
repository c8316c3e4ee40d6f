#include "SwitchAccountStorageController.h"

#include "GZAccountsProvider.h"
#include "KMSAccountStore.h"

#include "OsDispatch.h"
#include "OsLog.h"

namespace SwitchAccountStorageControllerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "SwitchAccount");
    return log;
}

bool isLegacy(OsAccount const& account)
{
    auto types = account.accountPropertyForKey("activeMediaTypes");
    if (!types.isArray())
        return false;
    for (auto const& type : types.arrayValue()) {
        if (type.isString() && type.stringValue() == RDFoliraAccountMediaType)
            return true;
    }
    return false;
}
}

std::shared_ptr<SwitchAccountStorageController> SwitchAccountStorageController::create()
{
    return create(GZAccountsProvider::sharedProvider());
}

std::shared_ptr<SwitchAccountStorageController> SwitchAccountStorageController::create(std::shared_ptr<GZAccountsProvider> provider)
{
    auto controller = std::shared_ptr<SwitchAccountStorageController>(new SwitchAccountStorageController);
    controller->m_provider = provider;
    controller->m_accountsState = OsFuture<AccountsState>::create([provider](OsFuture<AccountsState>::Promise promise) {
        OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([provider, promise] { promise(computeState(*provider)); });
    });
    // Keeps the last value and acts when the state is complete.
    auto last = std::make_shared<std::optional<AccountsState>>();
    std::weak_ptr<SwitchAccountStorageController> weak = controller;
    controller->m_cancellables.push_back(controller->accountsState().sink(
        [last](AccountsState const& state) { *last = state; },
        [weak, last](OsPublisherCompletion const&) {
            auto self = weak.lock();
            if (self && *last)
                self->act(**last);
        }));
    return controller;
}

bool SwitchAccountStorageController::isSwitchingBetweenAccounts(AccountsState const& state)
{
    auto switching = std::get_if<Switching>(&state);
    if (!switching || !switching->legacy || !switching->shared)
        return false;
    return switching->legacy->identifier() != switching->shared->identifier();
}

SwitchAccountStorageController::AccountsState SwitchAccountStorageController::computeState(GZAccountsProvider const& provider)
{
    auto active = provider.activeStoreAccount();
    std::shared_ptr<OsAccount> legacy;
    if (auto store = provider.accountStore()) {
        for (auto const& account : kms_TunoraAccounts(*store)) {
            if (SwitchAccountStorageControllerDetail::isLegacy(*account)) {
                legacy = account;
                break;
            }
        }
    }
    if (legacy && active)
        return Switching { legacy, active };
    if (legacy)
        return LegacyOnly { legacy };
    if (active)
        return SharedOnly { active };
    return None {};
}

void SwitchAccountStorageController::act(AccountsState const& state)
{
    using SwitchAccountStorageControllerDetail::log;
    if (auto legacyOnly = std::get_if<LegacyOnly>(&state)) {
        log().notice("Move legacy account to shared");
        switchAccounts(legacyOnly->account, legacyOnly->account);
    } else if (auto switching = std::get_if<Switching>(&state)) {
        log().notice("Both legacy and shared account, remove properties from legacy");
        switchAccounts(nullptr, switching->legacy);
    } else {
        log().notice("Nothing to do");
    }
}

void SwitchAccountStorageController::switchAccounts(std::shared_ptr<OsAccount> newShared, std::shared_ptr<OsAccount> legacyToClean)
{
    auto store = m_provider ? m_provider->accountStore() : nullptr;
    if (!store)
        return;
    OsDispatchQueue::global(OsQoSClass::UserInitiated)->async([store, newShared, legacyToClean] {
        using SwitchAccountStorageControllerDetail::log;
        if (newShared) {
            log().debug("About to set shared account: {}", OsPrivate(newShared->username()));
            kms_setActiveForMediaType(*newShared, true, KMSAccountMediaTypeProduction);
            kms_saveAccount(*store, newShared, false, [](std::optional<OsError> error) {
                if (error)
                    log().error("Error saving shared account: {}", OsPublic(error->description()));
                else
                    log().debug("Success saving shared account");
            });
        }
        if (legacyToClean) {
            log().debug("About to remove account property from legacy books account: {}", OsPrivate(legacyToClean->username()));
            auto types = legacyToClean->accountPropertyForKey("activeMediaTypes");
            if (!types.isArray())
                return;
            OsArray kept;
            for (auto const& type : types.arrayValue()) {
                if (!(type.isString() && type.stringValue() == RDFoliraAccountMediaType))
                    kept.push_back(type);
            }
            legacyToClean->setAccountPropertyForKey(OsValue(kept), "activeMediaTypes");
            kms_saveAccount(*store, legacyToClean, false, [](std::optional<OsError> error) {
                if (error)
                    log().error("Error saving legacy books account: {}", OsPublic(error->description()));
                else
                    log().debug("Success saving legacy books account");
            });
        }
    });
}
