#pragma once

#include "OsObject.h"
#include "OsWebTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A compiled list of content rules (triggers on URLs and load types, actions
// such as block, block-cookies, ignore-previous-rules), applied through a
// user content controller. A change takes effect from the next load.
class OsContentRuleList : public OsObject {
public:
    ~OsContentRuleList() override;
    std::string const& identifier() const;

    struct Impl;
    Impl& impl() { return *m_impl; }
    static std::shared_ptr<OsContentRuleList> wrap(std::string identifier, void* engineFilter);

private:
    OsContentRuleList();
    std::unique_ptr<Impl> m_impl;
};

// Compiles rule lists (JSON text) and keeps them in a folder, so that later
// runs look them up without compiling. Completions run exactly once, on the
// main queue, also when the store went away.
class OsContentRuleListStore : public OsObject {
public:
    // The default store, under the device folder's caches, in a folder named
    // for the engine's version (a new engine never reads old compiled lists).
    static std::shared_ptr<OsContentRuleListStore> defaultStore();
    static std::shared_ptr<OsContentRuleListStore> storeWithPath(std::string path);
    ~OsContentRuleListStore() override;

    std::string const& path() const;

    using ListCompletion = std::function<void(OsResult<std::shared_ptr<OsContentRuleList>>)>;
    // Code 6 when the text is not a valid rule list (the store is unchanged).
    void compileContentRuleListForIdentifier(std::string const& identifier, std::string const& encodedContentRuleList,
        ListCompletion);
    // Code 7 when nothing is stored under the identifier.
    void lookUpContentRuleListForIdentifier(std::string const& identifier, ListCompletion);
    // Code 8 when nothing is stored under the identifier.
    void removeContentRuleListForIdentifier(std::string const& identifier, std::function<void(OsStatus)>);
    void getAvailableContentRuleListIdentifiers(std::function<void(std::vector<std::string>)>);

    struct Impl;

private:
    OsContentRuleListStore();
    std::unique_ptr<Impl> m_impl;
};
