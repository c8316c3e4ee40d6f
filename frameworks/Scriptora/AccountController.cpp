#include "AccountController.h"

#include "OsApplication.h"
#include "OsLog.h"

std::shared_ptr<AccountController> AccountController::shared()
{
    static auto* controller = new std::shared_ptr<AccountController>(new AccountController);
    return *controller;
}

OsURL AccountController::termsAndConditionsURL()
{
    return *OsURL::parse("https://www.kestrane.com/legal/internet-services/folira/");
}

void AccountController::openTermsAndConditions()
{
    ++m_termsOpened;
    auto url = termsAndConditionsURL();
    OsApplication::sharedApplication()->openURL(url, {}, [url](bool success) {
        if (!success)
            OsLog("com.kestrane.Scriptora", "AccountController").error("Could not open {}", OsPublic(url.absoluteString()));
    });
}
