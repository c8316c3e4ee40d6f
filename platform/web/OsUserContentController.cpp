#include "OsUserContentController.h"

#include "OsContentRuleListStore.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsWebEnginePrivate.h"
#include "OsWebView.h"

namespace OsContentControllerDetail {

OsLog const& osContentControllerLog()
{
    static OsLog log("com.folira.platform", "UserContentController");
    return log;
}

struct OsContentHandlerEntry {
    std::string name;
    OsContentWorld world;
    std::shared_ptr<OsScriptMessageHandler> handler;
    std::shared_ptr<OsScriptMessageHandlerWithReply> replyHandler;
};

// What a connected signal needs to reach its handler.
struct OsContentSignalTarget {
    std::weak_ptr<OsUserContentController> controller;
    std::weak_ptr<OsWebView> view;
    std::string name;
    OsContentWorld world;
};

struct OsContentSinkState {
    std::shared_ptr<OsUserContentControllerSink> sink;
    // The sheets the engine holds for this view: a page restyles for every
    // change of them, so an unchanged list is not sent again.
    std::optional<std::vector<OsUserStyleSheet>> installedSheets;
    // Signal handler ids per handler entry name.
    std::vector<std::pair<std::string, gulong>> signalIDs;
};

char const* const* osContentAllowList(std::vector<std::string> const& patterns, std::vector<char const*>& storage)
{
    storage.clear();
    if (patterns.empty())
        return nullptr;
    for (auto const& pattern : patterns)
        storage.push_back(pattern.c_str());
    storage.push_back(nullptr);
    return storage.data();
}

WebKitUserScript* osContentMakeScript(OsUserScript const& script)
{
    std::vector<char const*> storage;
    auto frames = script.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    auto time = script.injectionTime == OsUserScriptInjectionTime::AtDocumentStart ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START
                                                                                  : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END;
    auto allow = osContentAllowList(script.allowList, storage);
    if (script.world.isPageWorld())
        return webkit_user_script_new(script.source.c_str(), frames, time, allow, nullptr);
    return webkit_user_script_new_for_world(script.source.c_str(), frames, time, script.world.name().c_str(), allow, nullptr);
}

WebKitUserStyleSheet* osContentMakeSheet(OsUserStyleSheet const& sheet)
{
    std::vector<char const*> storage;
    auto frames = sheet.forMainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    auto level = sheet.level == OsUserStyleLevel::User ? WEBKIT_USER_STYLE_LEVEL_USER : WEBKIT_USER_STYLE_LEVEL_AUTHOR;
    auto allow = osContentAllowList(sheet.allowList, storage);
    if (sheet.world.isPageWorld())
        return webkit_user_style_sheet_new(sheet.source.c_str(), frames, level, allow, nullptr);
    return webkit_user_style_sheet_new_for_world(sheet.source.c_str(), frames, level, sheet.world.name().c_str(), allow, nullptr);
}

} // namespace OsContentControllerDetail
using namespace OsContentControllerDetail;

struct OsUserContentController::Impl {
    std::vector<OsUserScript> scripts;
    std::vector<OsUserStyleSheet> sheets;
    std::vector<OsContentHandlerEntry> handlers;
    std::vector<std::shared_ptr<OsContentRuleList>> ruleLists;
    std::vector<OsContentSinkState> sinks;
    std::weak_ptr<OsUserContentController> weakSelf;

    template<class F> void forEachManager(F&& f)
    {
        for (auto& state : sinks)
            f(state);
    }

    void addScriptTo(WebKitUserContentManager* manager, OsUserScript const& script)
    {
        WebKitUserScript* engineScript = osContentMakeScript(script);
        webkit_user_content_manager_add_script(manager, engineScript);
        webkit_user_script_unref(engineScript);
    }

    void rebuildScripts(OsContentSinkState& state)
    {
        webkit_user_content_manager_remove_all_scripts(state.sink->manager);
        for (auto const& script : scripts)
            addScriptTo(state.sink->manager, script);
        if (state.sink->restoreOwnScripts)
            state.sink->restoreOwnScripts();
    }

    void rebuildSheets(OsContentSinkState& state)
    {
        if (state.installedSheets && *state.installedSheets == sheets)
            return;
        state.installedSheets = sheets;
        webkit_user_content_manager_remove_all_style_sheets(state.sink->manager);
        for (auto const& sheet : sheets) {
            WebKitUserStyleSheet* engineSheet = osContentMakeSheet(sheet);
            webkit_user_content_manager_add_style_sheet(state.sink->manager, engineSheet);
            webkit_user_style_sheet_unref(engineSheet);
        }
        if (state.sink->restoreOwnStyleSheets)
            state.sink->restoreOwnStyleSheets();
    }

    void connectHandler(OsContentSinkState& state, OsContentHandlerEntry const& entry)
    {
        WebKitUserContentManager* manager = state.sink->manager;
        auto* target = new OsContentSignalTarget { weakSelf, state.sink->view, entry.name, entry.world };
        auto destroy = [](gpointer data, GClosure*) { delete static_cast<OsContentSignalTarget*>(data); };
        char const* world = entry.world.isPageWorld() ? nullptr : entry.world.name().c_str();
        gulong id = 0;
        if (entry.replyHandler) {
            std::string signal = "script-message-with-reply-received::" + entry.name;
            id = g_signal_connect_data(manager, signal.c_str(),
                G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) -> gboolean {
                    auto* target = static_cast<OsContentSignalTarget*>(data);
                    webkit_script_message_reply_ref(reply);
                    deliverWithReply(*target, value, reply);
                    return TRUE;
                }),
                target, destroy, GConnectFlags(0));
            webkit_user_content_manager_register_script_message_handler_with_reply(manager, entry.name.c_str(), world);
        } else {
            std::string signal = "script-message-received::" + entry.name;
            id = g_signal_connect_data(manager, signal.c_str(),
                G_CALLBACK(+[](WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
                    auto* target = static_cast<OsContentSignalTarget*>(data);
                    deliver(*target, webkit_javascript_result_get_js_value(result));
                }),
                target, destroy, GConnectFlags(0));
            if (world)
                webkit_user_content_manager_register_script_message_handler_in_world(manager, entry.name.c_str(), world);
            else
                webkit_user_content_manager_register_script_message_handler(manager, entry.name.c_str());
        }
        state.signalIDs.emplace_back(entry.name, id);
    }

    void disconnectHandler(OsContentSinkState& state, OsContentHandlerEntry const& entry)
    {
        WebKitUserContentManager* manager = state.sink->manager;
        for (auto it = state.signalIDs.begin(); it != state.signalIDs.end();) {
            if (it->first == entry.name) {
                g_signal_handler_disconnect(manager, it->second);
                it = state.signalIDs.erase(it);
            } else {
                ++it;
            }
        }
        if (entry.world.isPageWorld())
            webkit_user_content_manager_unregister_script_message_handler(manager, entry.name.c_str());
        else
            webkit_user_content_manager_unregister_script_message_handler_in_world(manager, entry.name.c_str(),
                entry.world.name().c_str());
    }

    static OsContentHandlerEntry const* findEntry(OsContentSignalTarget const& target, std::shared_ptr<OsUserContentController>& keep)
    {
        keep = target.controller.lock();
        if (!keep)
            return nullptr;
        for (auto const& entry : keep->impl().handlers) {
            if (entry.name == target.name && entry.world == target.world)
                return &entry;
        }
        return nullptr;
    }

    static std::optional<OsWebScriptMessage> makeMessage(OsContentSignalTarget const& target, JSCValue* value)
    {
        auto body = OsWebValueFromJSC(value);
        if (!body) {
            osContentControllerLog().error("Script message to {} dropped: {}", OsPublic(target.name), OsPublic(body.error().description()));
            return std::nullopt;
        }
        return OsWebScriptMessage { target.name, body->value_or(OsValue()), target.world };
    }

    static void deliver(OsContentSignalTarget const& target, JSCValue* value)
    {
        std::shared_ptr<OsUserContentController> keep;
        auto const* entry = findEntry(target, keep);
        if (!entry || !entry->handler)
            return;
        auto message = makeMessage(target, value);
        if (!message)
            return;
        auto handler = entry->handler;
        handler->userContentControllerDidReceiveScriptMessage(target.view, *message);
    }

    static void deliverWithReply(OsContentSignalTarget const& target, JSCValue* value, WebKitScriptMessageReply* reply)
    {
        // The page's promise settles exactly once: through the handler's reply,
        // or with a rejection when the handler drops the reply unanswered.
        struct ReplyState {
            WebKitScriptMessageReply* reply;
            bool answered { false };
            explicit ReplyState(WebKitScriptMessageReply* r) : reply(r) { }
            ReplyState(ReplyState const&) = delete;
            ~ReplyState()
            {
                if (!answered)
                    webkit_script_message_reply_return_error_message(reply, "The handler gave no reply");
                webkit_script_message_reply_unref(reply);
            }
        };
        auto state = std::make_shared<ReplyState>(reply);
        std::shared_ptr<OsUserContentController> keep;
        auto const* entry = findEntry(target, keep);
        auto message = entry && entry->replyHandler ? makeMessage(target, value) : std::nullopt;
        if (!message)
            return; // state's destructor rejects
        JSCContext* context = jsc_value_get_context(value);
        g_object_ref(context);
        auto contextRef = std::shared_ptr<JSCContext>(context, [](JSCContext* c) { g_object_unref(c); });
        OsScriptMessageHandlerWithReply::Reply answer = [state, contextRef](OsResult<OsValue> result) {
            auto send = [state, contextRef, result = std::move(result)] {
                if (state->answered)
                    return;
                state->answered = true;
                if (result) {
                    JSCValue* jsValue = OsWebValueToJSC(contextRef.get(), *result);
                    webkit_script_message_reply_return_value(state->reply, jsValue);
                    g_object_unref(jsValue);
                } else {
                    webkit_script_message_reply_return_error_message(state->reply, result.error().localizedDescription().c_str());
                }
            };
            OsDispatchQueue::performOnMain(std::move(send));
        };
        auto handler = entry->replyHandler;
        handler->userContentControllerDidReceiveScriptMessage(target.view, *message, std::move(answer));
    }
};

OsUserContentController::OsUserContentController() : OsObject(), m_impl(std::make_unique<Impl>()) { }
OsUserContentController::~OsUserContentController() = default;

std::shared_ptr<OsUserContentController> OsUserContentController::create()
{
    auto controller = std::shared_ptr<OsUserContentController>(new OsUserContentController);
    controller->m_impl->weakSelf = controller;
    return controller;
}

void OsUserContentController::addUserScript(OsUserScript script)
{
    OS_ASSERT_MAIN_THREAD();
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->addScriptTo(state.sink->manager, script); });
    m_impl->scripts.push_back(std::move(script));
}

std::vector<OsUserScript> const& OsUserContentController::userScripts() const { return m_impl->scripts; }

void OsUserContentController::removeAllUserScripts()
{
    m_impl->scripts.clear();
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->rebuildScripts(state); });
}

void OsUserContentController::removeAllUserScripts(OsContentWorld const& world)
{
    std::erase_if(m_impl->scripts, [&](OsUserScript const& script) { return script.world == world; });
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->rebuildScripts(state); });
}

void OsUserContentController::addUserStyleSheet(OsUserStyleSheet sheet)
{
    OS_ASSERT_MAIN_THREAD();
    m_impl->sheets.push_back(std::move(sheet));
    // Rebuilt rather than appended so the views' own sheets stay last (they win ties).
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->rebuildSheets(state); });
}

std::vector<OsUserStyleSheet> const& OsUserContentController::userStyleSheets() const { return m_impl->sheets; }

void OsUserContentController::removeAllUserStyleSheets()
{
    m_impl->sheets.clear();
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->rebuildSheets(state); });
}

void OsUserContentController::removeAllUserStyleSheets(OsContentWorld const& world)
{
    OS_ASSERT_MAIN_THREAD();
    std::erase_if(m_impl->sheets, [&](OsUserStyleSheet const& sheet) { return sheet.world == world; });
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->rebuildSheets(state); });
}

void OsUserContentController::replaceUserStyleSheets(OsContentWorld const& world, std::vector<OsUserStyleSheet> replacement)
{
    OS_ASSERT_MAIN_THREAD();
    // The world's sheets keep their place among the others'.
    std::vector<OsUserStyleSheet> next;
    next.reserve(m_impl->sheets.size() + replacement.size());
    bool placed = false;
    for (auto& sheet : m_impl->sheets) {
        if (!(sheet.world == world)) {
            next.push_back(std::move(sheet));
            continue;
        }
        if (!placed) {
            placed = true;
            for (auto& added : replacement) {
                added.world = world;
                next.push_back(std::move(added));
            }
        }
    }
    if (!placed)
        for (auto& added : replacement) {
            added.world = world;
            next.push_back(std::move(added));
        }
    m_impl->sheets = std::move(next);
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->rebuildSheets(state); });
}

static bool osContentValidHandlerName(std::string const& name)
{
    if (name.empty() || name.size() > 128)
        return false;
    for (char c : name) {
        if (!(g_ascii_isalnum(c) || c == '_' || c == '$' || c == '.' || c == '-'))
            return false;
    }
    return true;
}

OsStatus OsUserContentController::addScriptMessageHandler(std::shared_ptr<OsScriptMessageHandler> handler,
    OsContentWorld const& world, std::string const& name)
{
    OS_ASSERT_MAIN_THREAD();
    if (!handler || !osContentValidHandlerName(name))
        return OsWebMakeError(OsWebError::InvalidArgument, "invalid script message handler name '" + name + "'");
    // One name, one world: the engine's message signal does not say which
    // world posted, so a name shared by two worlds would let a page's post
    // pass for the engine's.
    for (auto const& entry : m_impl->handlers) {
        if (entry.name == name)
            return OsWebMakeError(OsWebError::InvalidArgument, "script message handler '" + name + "' already registered");
    }
    m_impl->handlers.push_back({ name, world, std::move(handler), nullptr });
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->connectHandler(state, m_impl->handlers.back()); });
    return {};
}

OsStatus OsUserContentController::addScriptMessageHandlerWithReply(std::shared_ptr<OsScriptMessageHandlerWithReply> handler,
    OsContentWorld const& world, std::string const& name)
{
    OS_ASSERT_MAIN_THREAD();
    if (!handler || !osContentValidHandlerName(name))
        return OsWebMakeError(OsWebError::InvalidArgument, "invalid script message handler name '" + name + "'");
    for (auto const& entry : m_impl->handlers) {
        if (entry.name == name)
            return OsWebMakeError(OsWebError::InvalidArgument, "script message handler '" + name + "' already registered");
    }
    m_impl->handlers.push_back({ name, world, nullptr, std::move(handler) });
    m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->connectHandler(state, m_impl->handlers.back()); });
    return {};
}

void OsUserContentController::removeScriptMessageHandler(std::string const& name, OsContentWorld const& world)
{
    OS_ASSERT_MAIN_THREAD();
    for (auto it = m_impl->handlers.begin(); it != m_impl->handlers.end(); ++it) {
        if (it->name == name && it->world == world) {
            m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->disconnectHandler(state, *it); });
            m_impl->handlers.erase(it);
            return;
        }
    }
}

void OsUserContentController::removeAllScriptMessageHandlers()
{
    for (auto const& entry : m_impl->handlers)
        m_impl->forEachManager([&](OsContentSinkState& state) { m_impl->disconnectHandler(state, entry); });
    m_impl->handlers.clear();
}

bool OsUserContentController::hasScriptMessageHandler(std::string const& name, OsContentWorld const& world) const
{
    for (auto const& entry : m_impl->handlers) {
        if (entry.name == name && entry.world == world)
            return true;
    }
    return false;
}

void OsUserContentController::addContentRuleList(std::shared_ptr<OsContentRuleList> list)
{
    OS_ASSERT_MAIN_THREAD();
    if (!list)
        return;
    removeContentRuleList(list);
    m_impl->forEachManager([&](OsContentSinkState& state) {
        webkit_user_content_manager_add_filter(state.sink->manager, OsContentRuleListFilter(*list));
    });
    m_impl->ruleLists.push_back(std::move(list));
}

void OsUserContentController::removeContentRuleList(std::shared_ptr<OsContentRuleList> const& list)
{
    if (!list)
        return;
    // By identifier: a list compiled again under the same name replaces the old one.
    bool had = std::erase_if(m_impl->ruleLists, [&](auto const& existing) { return existing->identifier() == list->identifier(); }) > 0;
    if (!had)
        return;
    m_impl->forEachManager([&](OsContentSinkState& state) {
        webkit_user_content_manager_remove_filter_by_id(state.sink->manager, list->identifier().c_str());
    });
}

void OsUserContentController::removeAllContentRuleLists()
{
    m_impl->ruleLists.clear();
    m_impl->forEachManager([&](OsContentSinkState& state) { webkit_user_content_manager_remove_all_filters(state.sink->manager); });
}

std::vector<std::shared_ptr<OsContentRuleList>> OsUserContentController::contentRuleLists() const { return m_impl->ruleLists; }

void OsUserContentControllerAttach(OsUserContentController& controller, std::shared_ptr<OsUserContentControllerSink> sink)
{
    auto& impl = controller.impl();
    impl.sinks.push_back({ sink, {} });
    auto& state = impl.sinks.back();
    impl.rebuildScripts(state);
    impl.rebuildSheets(state);
    for (auto const& entry : impl.handlers)
        impl.connectHandler(state, entry);
    for (auto const& list : impl.ruleLists)
        webkit_user_content_manager_add_filter(sink->manager, OsContentRuleListFilter(*list));
}

void OsUserContentControllerDetach(OsUserContentController& controller, OsUserContentControllerSink const* sink)
{
    auto& impl = controller.impl();
    for (auto it = impl.sinks.begin(); it != impl.sinks.end(); ++it) {
        if (it->sink.get() == sink) {
            for (auto const& [name, id] : it->signalIDs)
                g_signal_handler_disconnect(it->sink->manager, id);
            impl.sinks.erase(it);
            return;
        }
    }
}
