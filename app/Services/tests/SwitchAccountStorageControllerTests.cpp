#include "FoliraFeatureFlagKey.h"
#include "GZAccountsProvider.h"
#include "KMSAccountStore.h"
#include "SwitchAccountStorageController.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

namespace SwitchAccountStorageControllerTestsDetail {
// Accounts "name" or "name*" (active for production), each with the media
// types it lists.
struct AccountSpec {
    std::string name;
    bool active;
    std::vector<std::string> mediaTypes;
};

std::shared_ptr<OsAccountStore> makeStore(std::vector<AccountSpec> const& specs)
{
    auto store = OsAccountStore::create();
    for (auto const& spec : specs) {
        auto account = OsAccount::create(spec.name, spec.name + "@example.com");
        OsArray types;
        for (auto const& type : spec.mediaTypes)
            types.push_back(OsValue(type));
        if (!spec.mediaTypes.empty())
            account->setAccountPropertyForKey(OsValue(types), "activeMediaTypes");
        account->setActiveForMediaType(spec.active, KMSAccountMediaTypeProduction);
        store->saveAccount(account, nullptr);
    }
    return store;
}

// "name:active:types" per account, types joined with ",".
std::vector<std::string> describe(OsAccountStore const& store)
{
    std::vector<std::string> lines;
    for (auto const& account : store.accounts()) {
        std::string types;
        auto value = account->accountPropertyForKey("activeMediaTypes");
        if (value.isArray()) {
            for (auto const& type : value.arrayValue())
                types += (types.empty() ? "" : ",") + (type.stringValue() == RDFoliraAccountMediaType ? std::string("F") : type.stringValue());
        }
        lines.push_back(*account->identifier() + ":" + (account->isActiveForMediaType(KMSAccountMediaTypeProduction) ? "active" : "-") + ":" + types);
    }
    return lines;
}

std::string stateName(SwitchAccountStorageController::AccountsState const& state)
{
    using C = SwitchAccountStorageController;
    if (auto legacy = std::get_if<C::LegacyOnly>(&state))
        return "legacyOnly " + *legacy->account->identifier();
    if (auto shared = std::get_if<C::SharedOnly>(&state))
        return "sharedOnly " + *shared->account->identifier();
    if (auto switching = std::get_if<C::Switching>(&state))
        return "switching " + *switching->legacy->identifier() + " " + *switching->shared->identifier();
    return "none";
}
}

TEST(SwitchAccountStorageController, MovesOrCleansTheLegacyAccount)
{
    using namespace SwitchAccountStorageControllerTestsDetail;
    std::string const F = RDFoliraAccountMediaType;
    struct Row {
        char const* name;
        std::vector<AccountSpec> accounts;
        std::string state;
        bool switchingBetweenAccounts;
        std::vector<std::string> after;
    };
    std::vector<Row> const rows {
        { "legacy only: becomes the shared account", { { "A", false, { F, "other" } } }, "legacyOnly A", false, { "A:active:other" } },
        { "legacy is the shared account", { { "A", true, { F } } }, "switching A A", false, { "A:active:" } },
        { "legacy and another shared account", { { "A", true, {} }, { "B", false, { F } } }, "switching B A", true,
            { "A:active:", "B:-:" } },
        { "two marked: the first is treated", { { "B", false, { F } }, { "C", false, { F } } }, "legacyOnly B", false,
            { "B:active:", "C:-:F" } },
        { "marked twice: both entries go", { { "A", false, { F, "x", F } } }, "legacyOnly A", false, { "A:active:x" } },
        { "shared only", { { "A", true, { "x" } } }, "sharedOnly A", false, { "A:active:x" } },
        { "none", { { "A", false, { "x" } } }, "none", false, { "A:-:x" } },
        { "no accounts", {}, "none", false, {} },
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto store = makeStore(row.accounts);
        auto controller = SwitchAccountStorageController::create(GZAccountsProvider::create(store));
        std::optional<SwitchAccountStorageController::AccountsState> state;
        auto subscription = controller->accountsState().sink([&](auto const& value) { state = value; });
        ASSERT_EVENTUALLY(state.has_value());
        EXPECT_EQ(stateName(*state), row.state);
        EXPECT_EQ(SwitchAccountStorageController::isSwitchingBetweenAccounts(*state), row.switchingBetweenAccounts);
        ASSERT_EVENTUALLY(describe(*store) == row.after);
    }
}

TEST(FoliraFeatureFlagKey, EqualityAndDomain)
{
    EXPECT_EQ(FoliraFeatureFlagKey { "use_sorbix" }, FoliraFeatureFlagKey { std::string("use_") + "sorbix" });
    EXPECT_FALSE(FoliraFeatureFlagKey { "use_sorbix" } == FoliraFeatureFlagKey { "slaten_sidebar" });
    EXPECT_STREQ(FoliraFeatureFlagKey::domain, "Folira");
}
