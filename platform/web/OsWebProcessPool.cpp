#include "OsWebProcessPool.h"

#include "OsDeviceFolder.h"
#include "OsLog.h"
#include "OsURLSchemeHandler.h"
#include "OsWebEnginePrivate.h"
#include "OsWebView.h"

#include <filesystem>
#include <map>
#include <set>

namespace {

OsLog const& osWebPoolLog()
{
    static OsLog log("com.folira.platform", "WebProcessPool");
    return log;
}

std::string osWebStoreFolder(std::string const& base, std::string const& name)
{
    return (std::filesystem::path(base) / "WebKit" / name).string();
}

} // namespace

struct OsWebsiteDataStore::Impl {
    bool persistent { true };
    std::string dataPath;
    std::string cachePath;
    WebKitWebsiteDataManager* manager { nullptr };
};

OsWebsiteDataStore::OsWebsiteDataStore() : OsObject(), m_impl(std::make_unique<Impl>()) { }

OsWebsiteDataStore::~OsWebsiteDataStore()
{
    if (m_impl->manager)
        g_object_unref(m_impl->manager);
}

std::shared_ptr<OsWebsiteDataStore> OsWebsiteDataStore::defaultDataStore()
{
    return dataStoreNamed("Default");
}

std::shared_ptr<OsWebsiteDataStore> OsWebsiteDataStore::dataStoreNamed(std::string const& name)
{
    auto store = std::shared_ptr<OsWebsiteDataStore>(new OsWebsiteDataStore);
    store->m_impl->dataPath = osWebStoreFolder(OsDeviceFolder::libraryPath(), name);
    store->m_impl->cachePath = osWebStoreFolder(OsDeviceFolder::cachesPath(), name);
    return store;
}

std::shared_ptr<OsWebsiteDataStore> OsWebsiteDataStore::nonPersistentDataStore()
{
    auto store = std::shared_ptr<OsWebsiteDataStore>(new OsWebsiteDataStore);
    store->m_impl->persistent = false;
    return store;
}

bool OsWebsiteDataStore::isPersistent() const { return m_impl->persistent; }
std::string const& OsWebsiteDataStore::dataPath() const { return m_impl->dataPath; }
std::string const& OsWebsiteDataStore::cachePath() const { return m_impl->cachePath; }

static WebKitWebsiteDataManager* osWebDataManager(OsWebsiteDataStore& store)
{
    auto& impl = store.impl();
    if (!impl.manager) {
        impl.manager = impl.persistent
            ? webkit_website_data_manager_new("base-data-directory", impl.dataPath.c_str(), "base-cache-directory",
                  impl.cachePath.c_str(), nullptr)
            : webkit_website_data_manager_new_ephemeral();
    }
    return impl.manager;
}

struct OsWebProcessPool::Impl {
    std::shared_ptr<OsWebsiteDataStore> dataStore;
    WebKitWebContext* context { nullptr };
    std::vector<std::string> sandboxPaths;
    std::set<std::string> schemes;
    bool started { false };
};

OsWebProcessPool::OsWebProcessPool() : OsObject(), m_impl(std::make_unique<Impl>()) { }

OsWebProcessPool::~OsWebProcessPool()
{
    if (m_impl->context)
        g_object_unref(m_impl->context);
}

std::shared_ptr<OsWebProcessPool> OsWebProcessPool::create(std::shared_ptr<OsWebsiteDataStore> dataStore)
{
    auto pool = std::shared_ptr<OsWebProcessPool>(new OsWebProcessPool);
    pool->m_impl->dataStore = dataStore ? std::move(dataStore) : OsWebsiteDataStore::defaultDataStore();
    return pool;
}

std::shared_ptr<OsWebProcessPool> OsWebProcessPool::sharedPool()
{
    return poolForKey("OsWebProcessPool.shared");
}

std::shared_ptr<OsWebProcessPool> OsWebProcessPool::poolForKey(std::string const& key)
{
    OS_ASSERT_MAIN_THREAD();
    static auto* registry = new std::map<std::string, std::weak_ptr<OsWebProcessPool>>;
    if (auto existing = (*registry)[key].lock())
        return existing;
    auto pool = create();
    (*registry)[key] = pool;
    return pool;
}

std::shared_ptr<OsWebsiteDataStore> OsWebProcessPool::websiteDataStore() const { return m_impl->dataStore; }

OsStatus OsWebProcessPool::addReadOnlySandboxPath(std::string const& path)
{
    if (m_impl->started)
        return OsError(OsPlatformError::NotPermitted, "the pool's web process has started; sandbox paths are fixed");
    std::error_code ec;
    auto canonical = std::filesystem::weakly_canonical(path, ec);
    if (ec || !std::filesystem::is_directory(canonical, ec))
        return OsError(OsPlatformError::NotFound, "no folder at " + path);
    // The engine rejects a few system folders outright; none of ours live there.
    for (char const* forbidden : { "/", "/sys", "/proc", "/dev", "/usr", "/etc", "/run", "/tmp" }) {
        if (canonical == forbidden)
            return OsError(OsPlatformError::InvalidArgument, "cannot expose " + canonical.string() + " to web processes");
    }
    m_impl->sandboxPaths.push_back(canonical.string());
    if (m_impl->context)
        webkit_web_context_add_path_to_sandbox(m_impl->context, canonical.c_str(), TRUE);
    return {};
}

std::vector<std::string> OsWebProcessPool::readOnlySandboxPaths() const { return m_impl->sandboxPaths; }
bool OsWebProcessPool::isSandboxEnabled() const { return true; }
bool OsWebProcessPool::hasStartedWebProcess() const { return m_impl->started; }

// Every request of a scheme the pool registered goes to the handler the
// requesting view was configured with.
static void osWebPoolSchemeRequest(WebKitURISchemeRequest* request, gpointer)
{
    GError* error = nullptr;
    WebKitWebView* engineView = webkit_uri_scheme_request_get_web_view(request);
    auto view = engineView ? OsWebViewFromEngine(engineView) : nullptr;
    std::string scheme = webkit_uri_scheme_request_get_scheme(request);
    auto const& handlers = view ? view->configuration().urlSchemeHandlers : decltype(view->configuration().urlSchemeHandlers) {};
    auto handler = handlers.find(scheme);
    if (!view || handler == handlers.end() || !handler->second) {
        error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED, "no handler for the scheme %s", scheme.c_str());
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    OsURLRequest urlRequest;
    urlRequest.url = webkit_uri_scheme_request_get_uri(request);
    if (char const* method = webkit_uri_scheme_request_get_http_method(request))
        urlRequest.httpMethod = method;
    if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
        soup_message_headers_foreach(headers, [](char const* name, char const* value, gpointer data) {
            static_cast<OsURLRequest*>(data)->headers.emplace_back(name, value);
        }, &urlRequest);
    }
    auto task = OsURLSchemeTask::makeTask(std::move(urlRequest), view, request);
    auto handlerRef = handler->second;
    OsWebViewNoteSchemeTask(*view, task, handlerRef);
    handlerRef->startURLSchemeTask(*view, task);
}

WebKitWebContext* OsWebProcessPoolContext(OsWebProcessPool& pool)
{
    auto& impl = pool.impl();
    if (!impl.context) {
        impl.context = webkit_web_context_new_with_website_data_manager(osWebDataManager(*impl.dataStore));
        webkit_web_context_set_sandbox_enabled(impl.context, TRUE);
        for (auto const& path : impl.sandboxPaths)
            webkit_web_context_add_path_to_sandbox(impl.context, path.c_str(), TRUE);
        webkit_web_context_set_cache_model(impl.context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        osWebPoolLog().info("Web context ready; sandbox on with {} read-only folders", int64_t(impl.sandboxPaths.size()));
    }
    return impl.context;
}

void OsWebProcessPoolEnsureScheme(OsWebProcessPool& pool, std::string const& scheme)
{
    auto& impl = pool.impl();
    if (!impl.schemes.insert(scheme).second)
        return;
    WebKitWebContext* context = OsWebProcessPoolContext(pool);
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), osWebPoolSchemeRequest, nullptr, nullptr);
    // Book pages fetch their own resources (fonts, media, data) with CORS; the
    // scheme is neither local (that breaks fetch) nor given any other privilege.
    webkit_security_manager_register_uri_scheme_as_cors_enabled(webkit_web_context_get_security_manager(context),
        scheme.c_str());
}

void OsWebProcessPoolNoteWebProcessStarted(OsWebProcessPool& pool)
{
    pool.impl().started = true;
}
