#pragma once

#include "OsResponder.h"
#include "OsURL.h"

#include <memory>
#include <string>

class AppGlobalActionHandler;
class HXQuarnelBundleClass;
class RDAppSceneManager;

class RDAppGlobalActionHandlerDelegate {
public:
    virtual ~RDAppGlobalActionHandlerDelegate() = default;
    virtual void appGlobalActionHandlerOpen(AppGlobalActionHandler&, OsURL const&) = 0;
};

// The application-wide menu commands that belong to no window or book: open
// a recent book, import, feedback, keyboard shortcuts, privacy, terms and
// support. Created once the extended launch is complete. Main thread only.
class AppGlobalActionHandler : public OsResponder {
public:
    static constexpr char const* registeredClassName = "RDAppGlobalActionHandler";
    static std::shared_ptr<AppGlobalActionHandler> initWithSceneManager(std::shared_ptr<RDAppSceneManager>);

    std::shared_ptr<RDAppSceneManager> sceneManager() const { return m_sceneManager; }
    std::shared_ptr<RDAppGlobalActionHandlerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RDAppGlobalActionHandlerDelegate> delegate) { m_delegate = std::move(delegate); }
    // The desktop-class bundle's principal class, read once at creation.
    std::shared_ptr<HXQuarnelBundleClass> quarnelBundle() const { return m_quarnelBundle; }

    // Import only with the desktop-class bundle.
    bool canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const override;
    bool canPerformAction(std::string const& selector, std::shared_ptr<OsObject> const& sender) const
    {
        return canPerformActionWithSender(selector, sender);
    }

    void folira_openRecent(std::shared_ptr<OsObject> const& sender);
    void folira_import(std::shared_ptr<OsObject> const& sender);
    void folira_provideFeedback(std::shared_ptr<OsObject> const& sender);
    void folira_aboutKeyboardShortcuts(std::shared_ptr<OsObject> const& sender);
    void folira_aboutPrivacy(std::shared_ptr<OsObject> const& sender);
    void folira_aboutTermsAndConditions(std::shared_ptr<OsObject> const& sender);
    void folira_aboutServicesAndSupport(std::shared_ptr<OsObject> const& sender);

    // The product's feedback page (a localisation may replace it) and the
    // support page used when the store's bag does not answer.
    static constexpr char const* feedbackURLString = "https://www.kestrane.com/feedback/folira.html";
    static constexpr char const* fallbackSupportURLString = "https://support.kestrane.com/folira";
    static constexpr char const* serviceAndSupportBagKey = "booksServiceAndSupportURL";

    std::string className() const override { return registeredClassName; }

private:
    AppGlobalActionHandler() = default;
    void registerCommands();
    std::shared_ptr<RDAppSceneManager> m_sceneManager;
    std::shared_ptr<HXQuarnelBundleClass> m_quarnelBundle;
    std::weak_ptr<RDAppGlobalActionHandlerDelegate> m_delegate;
};
