#include "AppGlobalActionHandler.h"

#include "RDAppSceneManager.h"
#include "RDJSALibraryManager.h"
#include "RDRootBarCoordinator.h"
#include "RDSceneController.h"

#include "AccountController.h"
#include "GZBag.h"
#include "GZOnboarding.h"
#include "HXAppKitBundleLoader.h"

#include "OsApplication.h"
#include "OsBundle.h"
#include "OsLog.h"
#include "OsMenu.h"
#include "OsPrivacyPresenter.h"

namespace AppGlobalActionHandlerDetail {
OsLog const& log()
{
    static OsLog const log("com.kestrane.Folira", "AppGlobalActionHandler");
    return log;
}

std::string joined(std::vector<std::string> const& items)
{
    std::string text = "(";
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? ", " : "") + items[i];
    return text + ")";
}
}

std::shared_ptr<AppGlobalActionHandler> AppGlobalActionHandler::initWithSceneManager(std::shared_ptr<RDAppSceneManager> sceneManager)
{
    auto handler = std::shared_ptr<AppGlobalActionHandler>(new AppGlobalActionHandler);
    handler->m_sceneManager = std::move(sceneManager);
    handler->m_quarnelBundle = HXAppKitBundleLoader::quarnelBundleClass();
    handler->registerCommands();
    return handler;
}

void AppGlobalActionHandler::registerCommands()
{
    using Command = void (AppGlobalActionHandler::*)(std::shared_ptr<OsObject> const&);
    std::pair<char const*, Command> const commands[] = {
        { "folira_openRecent:", &AppGlobalActionHandler::folira_openRecent },
        { "folira_import:", &AppGlobalActionHandler::folira_import },
        { "folira_provideFeedback:", &AppGlobalActionHandler::folira_provideFeedback },
        { "folira_aboutKeyboardShortcuts:", &AppGlobalActionHandler::folira_aboutKeyboardShortcuts },
        { "folira_aboutPrivacy:", &AppGlobalActionHandler::folira_aboutPrivacy },
        { "folira_aboutTermsAndConditions:", &AppGlobalActionHandler::folira_aboutTermsAndConditions },
        { "folira_aboutServicesAndSupport:", &AppGlobalActionHandler::folira_aboutServicesAndSupport },
    };
    for (auto const& [selector, command] : commands) {
        registerAction(selector, [weak = weakAs<AppGlobalActionHandler>(), command = command](std::shared_ptr<OsObject> const& sender) {
            if (auto self = weak.lock())
                ((*self).*command)(sender);
        });
    }
}

bool AppGlobalActionHandler::canPerformActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) const
{
    bool base = OsResponder::canPerformActionWithSender(action, sender);
    if (action == "folira_import:")
        return base && m_quarnelBundle != nullptr;
    return base;
}

void AppGlobalActionHandler::folira_openRecent(std::shared_ptr<OsObject> const& sender)
{
    auto command = std::dynamic_pointer_cast<OsCommand>(sender);
    if (!command || !command->propertyList().isString()) {
        AppGlobalActionHandlerDetail::log().error("Unable to open recent book because the assetID could not be found");
        return;
    }
    if (auto libraryManager = m_sceneManager ? m_sceneManager->scaLibraryManager() : nullptr)
        libraryManager->openBook(command->propertyList().stringValue(), std::nullopt);
}

void AppGlobalActionHandler::folira_import(std::shared_ptr<OsObject> const&)
{
    if (!m_quarnelBundle) {
        AppGlobalActionHandlerDetail::log().error("Cannot 'Import' without an QuarnelBundle");
        return;
    }
    m_sceneManager->requestPrimaryScene([weak = weakAs<AppGlobalActionHandler>()](std::shared_ptr<RDSceneController> controller) {
        auto self = weak.lock();
        if (!self || !controller)
            return;
        std::vector<std::string> types;
        for (auto const& type : RDAppSceneManager::supportedFileImportTypes())
            types.push_back(type.identifier());
        auto prompt = OsBundle::mainBundle()->localizedString("Import", {}, {});
        self->m_quarnelBundle->showOpenPanelInWindow(controller->window(), "", prompt, types, true, true, true,
            [weak, controller](bool ok, std::vector<OsURL> urls) {
                auto self = weak.lock();
                if (!ok || !self)
                    return;
                if (auto rootBar = controller->rootBarCoordinator())
                    rootBar->selectWithIdentifier("library", false);
                self->m_sceneManager->handleImportURLs(urls, controller->newShowURLTransaction(), nullptr, nullptr);
            });
    });
}

void AppGlobalActionHandler::folira_provideFeedback(std::shared_ptr<OsObject> const&)
{
    using namespace AppGlobalActionHandlerDetail;
    auto address = OsBundle::mainBundle()->localizedString(feedbackURLString, "", "");
    auto url = OsURL::parse(address);
    if (!url || url->scheme().empty()) {
        log().error("Failed to create feedback URL from {}", OsPublic(address));
        return;
    }
    auto delegate = this->delegate();
    if (!delegate) {
        log().error("Unable to open feedback URL {} without a delegate", OsPublic(url->absoluteString()));
        return;
    }
    delegate->appGlobalActionHandlerOpen(*this, *url);
}

void AppGlobalActionHandler::folira_aboutKeyboardShortcuts(std::shared_ptr<OsObject> const&)
{
    if (auto bundle = HXAppKitBundleLoader::quarnelBundleClass())
        return bundle->openKeyboardShortcuts();
    AppGlobalActionHandlerDetail::log().error("Unable to present keyboard shortcuts; HXAppKitBundle could not be loaded");
}

void AppGlobalActionHandler::folira_aboutPrivacy(std::shared_ptr<OsObject> const&)
{
    using namespace AppGlobalActionHandlerDetail;
    auto identifiers = GZOnboardingAllBundleIDs();
    if (identifiers.empty()) {
        log().error("folira_aboutPrivacy: GZOnboardingAllBundleIDs returned zero identifiers.");
        return;
    }
    log().notice("folira_aboutPrivacy: bundleIdentifiers: {}", OsPublic(joined(identifiers)));
    auto presenter = identifiers.size() == 1 ? OsPrivacyPresenter::presenterForPrivacySplashWithIdentifier(identifiers.front())
                                             : OsPrivacyPresenter::presenterForPrivacyUnifiedAboutWithIdentifiers(identifiers);
    if (!presenter) {
        log().error("Unable to present privacy; OBPrivacyPresenter could not be created");
        return;
    }
    presenter->setUnderlineLinks(true);
    if (auto splash = presenter->splashController())
        splash->setUnderlineLinks(true);
    auto controller = m_sceneManager ? m_sceneManager->anySceneController() : nullptr;
    presenter->setPresentingViewController(controller ? controller->mainViewControllerForModalPresenting() : nullptr);
    presenter->present();
}

void AppGlobalActionHandler::folira_aboutTermsAndConditions(std::shared_ptr<OsObject> const&)
{
    AccountController::shared()->openTermsAndConditions();
}

void AppGlobalActionHandler::folira_aboutServicesAndSupport(std::shared_ptr<OsObject> const&)
{
    using namespace AppGlobalActionHandlerDetail;
    auto open = [](OsURL const& url) {
        OsApplication::sharedApplication()->openURL(url, {}, [url](bool success) {
            if (!success)
                log().error("OsApplication could not open {}", OsPublic(url.absoluteString()));
        });
    };
    GZBag::defaultBag()->valuePromise(serviceAndSupportBagKey)->resultWithTimeout(1.0, [open](OsResult<OsValue> result) {
        std::optional<OsURL> url;
        std::string failure;
        if (!result)
            failure = result.error().description();
        else if (result->isString() && (url = OsURL::parse(result->stringValue())))
            return open(*url);
        else
            failure = "the value is not a URL";
        log().error("{} Unable to retrieve booksServiceAndSupportURL from KMSBag due to {}",
            OsPublic(std::string("folira_aboutServicesAndSupport(_:)")), OsPublic(failure));
        open(*OsURL::parse(fallbackSupportURLString));
    });
}
