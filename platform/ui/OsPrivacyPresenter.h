#pragma once

#include "OsViewController.h"

#include <memory>
#include <string>
#include <vector>

// The screen that shows one or several privacy disclosures.
class OsPrivacySplashController : public OsViewController {
public:
    std::vector<std::string> const& identifiers() const { return m_identifiers; }
    bool underlineLinks() const { return m_underlineLinks; }
    void setUnderlineLinks(bool value) { m_underlineLinks = value; }
    std::string className() const override { return "OsPrivacySplashController"; }

private:
    friend class OsPrivacyPresenter;
    OsPrivacySplashController() = default;
    std::vector<std::string> m_identifiers;
    bool m_underlineLinks { false };
};

// Presents the platform's privacy disclosures: the splash of one disclosure,
// or the unified "about" screen of several.
class OsPrivacyPresenter : public OsObject {
public:
    // Nothing for an empty identifier (list).
    static std::shared_ptr<OsPrivacyPresenter> presenterForPrivacySplashWithIdentifier(std::string const& identifier);
    static std::shared_ptr<OsPrivacyPresenter> presenterForPrivacyUnifiedAboutWithIdentifiers(std::vector<std::string> const& identifiers);

    bool isUnifiedAbout() const { return m_unified; }
    std::shared_ptr<OsPrivacySplashController> splashController() const { return m_splashController; }
    bool underlineLinks() const { return m_underlineLinks; }
    void setUnderlineLinks(bool value) { m_underlineLinks = value; }
    std::shared_ptr<OsViewController> presentingViewController() const { return m_presentingViewController.lock(); }
    void setPresentingViewController(std::weak_ptr<OsViewController> controller) { m_presentingViewController = std::move(controller); }
    // Presents the splash modally on the presenting view controller; false
    // without one.
    bool present();
    std::string className() const override { return "OsPrivacyPresenter"; }

private:
    OsPrivacyPresenter() = default;
    static std::shared_ptr<OsPrivacyPresenter> make(std::vector<std::string> identifiers, bool unified);
    bool m_unified { false };
    bool m_underlineLinks { false };
    std::shared_ptr<OsPrivacySplashController> m_splashController;
    std::weak_ptr<OsViewController> m_presentingViewController;
};
