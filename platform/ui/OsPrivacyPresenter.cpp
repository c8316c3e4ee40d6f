#include "OsPrivacyPresenter.h"

std::shared_ptr<OsPrivacyPresenter> OsPrivacyPresenter::make(std::vector<std::string> identifiers, bool unified)
{
    auto presenter = std::shared_ptr<OsPrivacyPresenter>(new OsPrivacyPresenter);
    presenter->m_unified = unified;
    presenter->m_splashController = std::shared_ptr<OsPrivacySplashController>(new OsPrivacySplashController);
    presenter->m_splashController->m_identifiers = std::move(identifiers);
    presenter->m_splashController->setTitle("Privacy");
    return presenter;
}

std::shared_ptr<OsPrivacyPresenter> OsPrivacyPresenter::presenterForPrivacySplashWithIdentifier(std::string const& identifier)
{
    if (identifier.empty())
        return nullptr;
    return make({ identifier }, false);
}

std::shared_ptr<OsPrivacyPresenter> OsPrivacyPresenter::presenterForPrivacyUnifiedAboutWithIdentifiers(std::vector<std::string> const& identifiers)
{
    for (auto const& identifier : identifiers) {
        if (identifier.empty())
            return nullptr;
    }
    if (identifiers.empty())
        return nullptr;
    return make(identifiers, true);
}

bool OsPrivacyPresenter::present()
{
    auto presenting = presentingViewController();
    if (!presenting)
        return false;
    presenting->presentViewController(m_splashController, true);
    return true;
}
