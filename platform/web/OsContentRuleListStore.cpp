#include "OsContentRuleListStore.h"

#include "OsDeviceFolder.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsWebEnginePrivate.h"

#include <filesystem>

struct OsContentRuleList::Impl {
    std::string identifier;
    WebKitUserContentFilter* filter { nullptr };
};

OsContentRuleList::OsContentRuleList() : OsObject(), m_impl(std::make_unique<Impl>()) { }

OsContentRuleList::~OsContentRuleList()
{
    if (m_impl->filter)
        webkit_user_content_filter_unref(m_impl->filter);
}

std::string const& OsContentRuleList::identifier() const { return m_impl->identifier; }

std::shared_ptr<OsContentRuleList> OsContentRuleList::wrap(std::string identifier, void* engineFilter)
{
    auto list = std::shared_ptr<OsContentRuleList>(new OsContentRuleList);
    list->m_impl->identifier = std::move(identifier);
    list->m_impl->filter = static_cast<WebKitUserContentFilter*>(engineFilter);
    return list;
}

WebKitUserContentFilter* OsContentRuleListFilter(OsContentRuleList& list)
{
    return list.impl().filter;
}

struct OsContentRuleListStore::Impl {
    std::string path;
    WebKitUserContentFilterStore* store { nullptr };
};

OsContentRuleListStore::OsContentRuleListStore() : OsObject(), m_impl(std::make_unique<Impl>()) { }

OsContentRuleListStore::~OsContentRuleListStore()
{
    if (m_impl->store)
        g_object_unref(m_impl->store);
}

std::shared_ptr<OsContentRuleListStore> OsContentRuleListStore::defaultStore()
{
    std::string version = std::to_string(webkit_get_major_version()) + "." + std::to_string(webkit_get_minor_version()) + "."
        + std::to_string(webkit_get_micro_version());
    return storeWithPath((std::filesystem::path(OsDeviceFolder::cachesPath()) / ("ContentRuleLists_" + version)).string());
}

std::shared_ptr<OsContentRuleListStore> OsContentRuleListStore::storeWithPath(std::string path)
{
    auto store = std::shared_ptr<OsContentRuleListStore>(new OsContentRuleListStore);
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    store->m_impl->path = std::move(path);
    store->m_impl->store = webkit_user_content_filter_store_new(store->m_impl->path.c_str());
    return store;
}

std::string const& OsContentRuleListStore::path() const { return m_impl->path; }

namespace {

// Carries a completion through an engine call; the store is held for the
// call's length so the engine's object outlives it.
struct OsRuleListCall {
    std::shared_ptr<OsContentRuleListStore> keepAlive;
    std::string identifier;
    OsContentRuleListStore::ListCompletion listCompletion;
    std::function<void(OsStatus)> statusCompletion;
    std::function<void(std::vector<std::string>)> identifiersCompletion;
};

void osRuleListDeliver(std::function<void()> block)
{
    // Engine callbacks arrive on the main loop already; hop through the main
    // queue anyway so completions never run inside the engine's stack.
    OsDispatchQueue::main()->async(std::move(block));
}

} // namespace

void OsContentRuleListStore::compileContentRuleListForIdentifier(std::string const& identifier,
    std::string const& encodedContentRuleList, ListCompletion completion)
{
    OS_ASSERT_MAIN_THREAD();
    if (identifier.empty()) {
        osRuleListDeliver([completion] {
            completion(OsWebMakeError(OsWebError::ContentRuleListStoreCompileFailed, "a rule list needs an identifier"));
        });
        return;
    }
    auto* call = new OsRuleListCall { sharedAs<OsContentRuleListStore>(), identifier, std::move(completion), nullptr, nullptr };
    GBytes* source = g_bytes_new(encodedContentRuleList.data(), encodedContentRuleList.size());
    webkit_user_content_filter_store_save(m_impl->store, identifier.c_str(), source, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<OsRuleListCall*>(data);
            GError* error = nullptr;
            WebKitUserContentFilter* filter
                = webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
            OsResult<std::shared_ptr<OsContentRuleList>> outcome = filter
                ? OsResult<std::shared_ptr<OsContentRuleList>>(OsContentRuleList::wrap(call->identifier, filter))
                : OsResult<std::shared_ptr<OsContentRuleList>>(
                      OsWebErrorFromGError(error, OsWebError::ContentRuleListStoreCompileFailed));
            if (!filter && !outcome.error().is(OsWebErrorDomain, int64_t(OsWebError::ContentRuleListStoreCompileFailed)))
                outcome = OsWebMakeError(OsWebError::ContentRuleListStoreCompileFailed, error ? error->message : "compile failed");
            if (error)
                g_error_free(error);
            osRuleListDeliver([completion = std::move(call->listCompletion), outcome = std::move(outcome)] { completion(outcome); });
            delete call;
        },
        call);
    g_bytes_unref(source);
}

void OsContentRuleListStore::lookUpContentRuleListForIdentifier(std::string const& identifier, ListCompletion completion)
{
    OS_ASSERT_MAIN_THREAD();
    auto* call = new OsRuleListCall { sharedAs<OsContentRuleListStore>(), identifier, std::move(completion), nullptr, nullptr };
    webkit_user_content_filter_store_load(m_impl->store, identifier.c_str(), nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<OsRuleListCall*>(data);
            GError* error = nullptr;
            WebKitUserContentFilter* filter
                = webkit_user_content_filter_store_load_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
            OsResult<std::shared_ptr<OsContentRuleList>> outcome = filter
                ? OsResult<std::shared_ptr<OsContentRuleList>>(OsContentRuleList::wrap(call->identifier, filter))
                : OsResult<std::shared_ptr<OsContentRuleList>>(OsWebMakeError(OsWebError::ContentRuleListStoreLookUpFailed,
                      error ? error->message : "no rule list " + call->identifier));
            if (error)
                g_error_free(error);
            osRuleListDeliver([completion = std::move(call->listCompletion), outcome = std::move(outcome)] { completion(outcome); });
            delete call;
        },
        call);
}

void OsContentRuleListStore::removeContentRuleListForIdentifier(std::string const& identifier,
    std::function<void(OsStatus)> completion)
{
    OS_ASSERT_MAIN_THREAD();
    auto* call = new OsRuleListCall { sharedAs<OsContentRuleListStore>(), identifier, nullptr, std::move(completion), nullptr };
    webkit_user_content_filter_store_remove(m_impl->store, identifier.c_str(), nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<OsRuleListCall*>(data);
            GError* error = nullptr;
            bool removed = webkit_user_content_filter_store_remove_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
            OsStatus outcome = removed ? OsStatus()
                                       : OsStatus(OsWebMakeError(OsWebError::ContentRuleListStoreRemoveFailed,
                                             error ? error->message : "no rule list " + call->identifier));
            if (error)
                g_error_free(error);
            osRuleListDeliver([completion = std::move(call->statusCompletion), outcome = std::move(outcome)] { completion(outcome); });
            delete call;
        },
        call);
}

void OsContentRuleListStore::getAvailableContentRuleListIdentifiers(std::function<void(std::vector<std::string>)> completion)
{
    OS_ASSERT_MAIN_THREAD();
    auto* call = new OsRuleListCall { sharedAs<OsContentRuleListStore>(), {}, nullptr, nullptr, std::move(completion) };
    webkit_user_content_filter_store_fetch_identifiers(m_impl->store, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
            auto* call = static_cast<OsRuleListCall*>(data);
            std::vector<std::string> identifiers;
            gchar** names = webkit_user_content_filter_store_fetch_identifiers_finish(WEBKIT_USER_CONTENT_FILTER_STORE(object), result);
            for (gchar** name = names; name && *name; ++name)
                identifiers.emplace_back(*name);
            g_strfreev(names);
            osRuleListDeliver([completion = std::move(call->identifiersCompletion), identifiers = std::move(identifiers)] {
                completion(identifiers);
            });
            delete call;
        },
        call);
}
