#pragma once

#include "OsObject.h"
#include "OsURL.h"

#include <atomic>
#include <memory>

// The script application's account controller: account pages of the store.
class AccountController : public OsObject {
public:
    static std::shared_ptr<AccountController> shared();
    // The store's terms and conditions page.
    static OsURL termsAndConditionsURL();
    // Opens the terms and conditions page through the shared application.
    void openTermsAndConditions();
    int64_t termsAndConditionsOpenCount() const { return m_termsOpened; }
    std::string className() const override { return "AccountController"; }

private:
    AccountController() = default;
    std::atomic<int64_t> m_termsOpened { 0 };
};
