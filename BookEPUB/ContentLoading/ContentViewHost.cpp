#include "ContentViewHost.h"

#include "BookContentLayoutProviding.h"
#include "ContentLoaderPlaceholderView.h"
#include "OsLog.h"
#include "StylesheetProvider.h"

namespace {
OsLog const& contentViewHostLog()
{
    static OsLog const log("com.kestrane.Folira.YQT", "ContentViewHost");
    return log;
}
} // namespace

char const* ContentViewHostStateName(ContentViewHostState state)
{
    switch (state) {
    case ContentViewHostState::initial: return "initial";
    case ContentViewHostState::placeholderViewAvailable: return "placeholderViewAvailable";
    case ContentViewHostState::waitingOnContentView: return "waitingOnContentView";
    case ContentViewHostState::preparingContentView: return "preparingContentView";
    case ContentViewHostState::contentViewAvailable: return "contentViewAvailable";
    case ContentViewHostState::preparingForReuse: return "preparingForReuse";
    }
    return "unknown";
}

std::optional<ContentViewHostState> ContentViewHostStateFromName(std::string_view name)
{
    for (int i = 0; i <= 5; ++i)
        if (name == ContentViewHostStateName(ContentViewHostState(i)))
            return ContentViewHostState(i);
    return std::nullopt;
}

std::shared_ptr<ContentViewHost> ContentViewHost::create(std::shared_ptr<ContentLoadingDocument const> document,
    ViewCallback updatePlaceholder, ViewCallback updateContentView, std::weak_ptr<BookContentLayoutProviding> layoutProvider,
    std::weak_ptr<StylesheetProvider> stylesheetProvider, std::function<void()> reloadAction)
{
    auto host = std::shared_ptr<ContentViewHost>(new ContentViewHost);
    host->m_document = std::move(document);
    host->m_updatePlaceholder = std::move(updatePlaceholder);
    host->m_updateContentView = std::move(updateContentView);
    host->m_layoutProvider = std::move(layoutProvider);
    host->m_stylesheetProvider = std::move(stylesheetProvider);
    host->m_reloadAction = std::move(reloadAction);
    return host;
}

void ContentViewHost::setState(ContentViewHostState state)
{
    contentViewHostLog().notice("Host: {} ContentView: {} Ordinal: {} #viewHostState Transitioning from: {} to: {}",
        OsPublic(m_hostID.uuidString()), OsPublic(m_contentView ? m_contentView->identifier() : std::string("nil")),
        m_document ? m_document->ordinal() : -1, OsPublic(ContentViewHostStateName(m_state)), OsPublic(ContentViewHostStateName(state)));
    m_state = state;
}

void ContentViewHost::transition(ContentViewHostState target, bool allowed)
{
    if (!allowed)
        contentViewHostLog().fault("Host: {} ContentView: {} Ordinal: {} #viewHostState Invalid Transition from: {} to: {}",
            OsPublic(m_hostID.uuidString()), OsPublic(m_contentView ? m_contentView->identifier() : std::string("nil")),
            m_document ? m_document->ordinal() : -1, OsPublic(ContentViewHostStateName(m_state)), OsPublic(ContentViewHostStateName(target)));
    setState(target);
}

std::shared_ptr<ContentLoaderView> ContentViewHost::placeholderView()
{
    if (m_placeholderMade)
        return m_placeholder;
    m_placeholderMade = true;
    auto stylesheets = m_stylesheetProvider.lock();
    if (!stylesheets) {
        contentViewHostLog().error("Missing stylesheetProvider");
        return nullptr;
    }
    m_placeholder = ContentLoaderPlaceholderView::create(stylesheets->currentTheme(), m_reloadAction);
    m_placeholder->setTranslatesAutoresizingMaskIntoConstraints(false);
    if (auto layout = m_layoutProvider.lock())
        m_placeholder->setFrame(OsRect { {}, layout->contentSize() });
    return m_placeholder;
}

void ContentViewHost::contentViewDeferred()
{
    using S = ContentViewHostState;
    if (m_state != S::initial && m_state != S::waitingOnContentView)
        return;
    setState(S::placeholderViewAvailable);
    auto placeholder = placeholderView();
    if (!placeholder)
        return;
    if (m_placeholder)
        m_placeholder->startReloadWatchdog();
    if (m_updatePlaceholder)
        m_updatePlaceholder(placeholder);
}

void ContentViewHost::willWaitForContentView()
{
    transition(ContentViewHostState::waitingOnContentView, m_state == ContentViewHostState::placeholderViewAvailable);
}

void ContentViewHost::registeringFontWithContentView()
{
    using S = ContentViewHostState;
    transition(S::preparingContentView, m_state == S::initial || m_state == S::placeholderViewAvailable || m_state == S::waitingOnContentView);
}

void ContentViewHost::contentViewAvailable(std::shared_ptr<ContentLoaderView> const& view)
{
    using S = ContentViewHostState;
    m_contentView = view;
    transition(S::contentViewAvailable, m_state == S::initial || m_state == S::waitingOnContentView || m_state == S::preparingContentView);
    m_updateContentView(view);
}
