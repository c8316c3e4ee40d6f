#include "BEContentBlockingRules.h"

#include "BEResources.h"
#include "BEWebViewContentState.h"
#include "BookEPUBLog.h"
#include "OsContentRuleListStore.h"
#include "OsDevice.h"
#include "OsDeviceFolder.h"
#include "OsUserContentController.h"
#include "OsWebView.h"

#include <filesystem>

std::string RemoteContentBlocked::source() { return BEResourceText(sourceName()).value_or(""); }
std::string RemoteContentAllowed::source() { return BEResourceText(sourceName()).value_or(""); }

std::shared_ptr<BEContentBlockingRules> BEContentBlockingRules::sharedInstance()
{
    static auto* instance = new std::shared_ptr<BEContentBlockingRules>(new BEContentBlockingRules);
    return *instance;
}

std::string BEContentBlockingRules::storePath()
{
    // Internal installs would add the build version; this platform has none.
    return (std::filesystem::path(OsDeviceFolder::cachesPath()) / ("BEContentRuleLists_" + OsDevice::systemVersion())).string();
}

std::string BEContentBlockingRules::identifierForRule(BEContentBlockingRule rule)
{
    switch (rule) {
    case BEContentBlockingRuleNone:
    case BEContentBlockingRuleRemoteContentBlocked:
        return "RemoteContentBlocked";
    case BEContentBlockingRuleRemoteContentAllowed:
        return "RemoteContentAllowed";
    }
    BookEPUBLog().error("Unsupported content blocking rule '{}'", rule);
    return "RemoteContentBlocked";
}

std::shared_ptr<OsContentRuleListStore> BEContentBlockingRules::store()
{
    if (!m_store || m_store->path() != storePath())
        m_store = OsContentRuleListStore::storeWithPath(storePath());
    return m_store;
}

void BEContentBlockingRules::applyContentBlockingRule(BEContentBlockingRule rule, OsWebView& webView, Completion completion)
{
    if (be_state(webView).appliedContentBlockingRule == rule) {
        completion(false, std::nullopt);
        return;
    }
    auto ruleStore = store();
    auto identifier = identifierForRule(rule);
    std::weak_ptr<OsWebView> weakView = webView.sharedAs<OsWebView>();
    auto self = sharedAs<BEContentBlockingRules>();

    // A list that failed to compile or read is neither installed nor kept, so
    // the next view tries again and the view keeps the list it had.
    auto install = [self, weakView, rule, identifier, completion](OsResult<std::shared_ptr<OsContentRuleList>> result) {
        if (!result) {
            BookEPUBLog().error("Error creating content blocking rule list - {}", OsPublic(result.error().description()));
            completion(false, result.error());
            return;
        }
        self->m_cachedRules[identifier] = *result;
        if (auto view = weakView.lock()) {
            if (auto controller = view->userContentController()) {
                controller->removeAllContentRuleLists();
                controller->addContentRuleList(*result);
            }
            be_state(*view).appliedContentBlockingRule = rule;
        }
        completion(true, std::nullopt);
    };

    if (auto cached = m_cachedRules.find(identifier); cached != m_cachedRules.end() && cached->second) {
        install(cached->second);
        return;
    }
    ruleStore->lookUpContentRuleListForIdentifier(identifier, [ruleStore, identifier, rule, install](auto found) {
        if (found) {
            install(std::move(found));
            return;
        }
        std::string source;
        if (rule == BEContentBlockingRuleRemoteContentAllowed)
            source = RemoteContentAllowed::source();
        else if (rule == BEContentBlockingRuleNone || rule == BEContentBlockingRuleRemoteContentBlocked)
            source = RemoteContentBlocked::source();
        else
            BookEPUBLog().error("Unsupported content blocking rule '{}'", rule);
        ruleStore->compileContentRuleListForIdentifier(identifier, source, install);
    });
}
