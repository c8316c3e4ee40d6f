#pragma once

#include "BEContentBlockingRule.h"
#include "OsError.h"
#include "OsObject.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class OsContentRuleList;
class OsContentRuleListStore;
class OsWebView;

// The two fixed rule lists as texts.
class RemoteContentBlocked {
public:
    static std::string sourceName() { return "RemoteContentBlocked.js"; }
    static std::string source();
};

class RemoteContentAllowed {
public:
    static std::string sourceName() { return "RemoteContentAllowed.js"; }
    static std::string source();
};

// Compiles the two content-rule lists once per operating-system version
// (kept in a store under the caches folder), reads each at most once per
// process, and installs the list of a rule into a web view.
class BEContentBlockingRules : public OsObject {
public:
    static std::shared_ptr<BEContentBlockingRules> sharedInstance();

    // Called once on the main thread: applied is false with no error when
    // the view already has the rule; true when the rule's list was installed;
    // false with the error when the list could not be compiled or read (the
    // view keeps its previous list and rule).
    using Completion = std::function<void(bool applied, std::optional<OsError> error)>;
    void applyContentBlockingRule(BEContentBlockingRule, OsWebView&, Completion);

    std::map<std::string, std::shared_ptr<OsContentRuleList>> const& cachedRules() const { return m_cachedRules; }
    void setCachedRules(std::map<std::string, std::shared_ptr<OsContentRuleList>> rules) { m_cachedRules = std::move(rules); }

    // "<caches>/BEContentRuleLists_<os version>".
    static std::string storePath();
    static std::string identifierForRule(BEContentBlockingRule);

private:
    BEContentBlockingRules() = default;
    std::shared_ptr<OsContentRuleListStore> store();

    std::map<std::string, std::shared_ptr<OsContentRuleList>> m_cachedRules;
    std::shared_ptr<OsContentRuleListStore> m_store;
};
