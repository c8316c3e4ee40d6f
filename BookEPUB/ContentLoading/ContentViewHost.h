#pragma once

#include "ContentLoaderView.h"
#include "ContentLoadingDocument.h"
#include "OsUUID.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class BookContentLayoutProviding;
class StylesheetProvider;

enum class ContentViewHostState { initial, placeholderViewAvailable, waitingOnContentView, preparingContentView, contentViewAvailable, preparingForReuse };
char const* ContentViewHostStateName(ContentViewHostState);
std::optional<ContentViewHostState> ContentViewHostStateFromName(std::string_view);

// Lends one content view to one loader: the pool tells the host how its
// request stands, and the host forwards the views to the loader.
class ContentViewHost : public std::enable_shared_from_this<ContentViewHost> {
public:
    using ViewCallback = std::function<void(std::shared_ptr<ContentLoaderView>)>;

    static std::shared_ptr<ContentViewHost> create(std::shared_ptr<ContentLoadingDocument const> document, ViewCallback updatePlaceholder,
        ViewCallback updateContentView, std::weak_ptr<BookContentLayoutProviding> layoutProvider,
        std::weak_ptr<StylesheetProvider> stylesheetProvider, std::function<void()> reloadAction);

    ContentViewHostState state() const { return m_state; }
    void setState(ContentViewHostState);
    OsUUID const& hostID() const { return m_hostID; }
    std::shared_ptr<ContentLoaderView> const& contentView() const { return m_contentView; }
    void setContentView(std::shared_ptr<ContentLoaderView> view) { m_contentView = std::move(view); }
    std::shared_ptr<ContentLoadingDocument const> const& document() const { return m_document; }

    // The loading placeholder, made on first use with the book's current
    // theme; none when the stylesheet provider is gone by then.
    std::shared_ptr<ContentLoaderView> placeholderView();

    void contentViewDeferred();
    void willWaitForContentView();
    void registeringFontWithContentView();
    void contentViewAvailable(std::shared_ptr<ContentLoaderView> const&);

    bool operator==(ContentViewHost const& other) const { return m_hostID == other.m_hostID; }

private:
    ContentViewHost() = default;
    void transition(ContentViewHostState target, bool allowed);

    ContentViewHostState m_state { ContentViewHostState::initial };
    OsUUID m_hostID { OsUUID::random() };
    std::shared_ptr<ContentLoaderView> m_contentView;
    std::shared_ptr<ContentLoadingDocument const> m_document;
    ViewCallback m_updatePlaceholder;
    ViewCallback m_updateContentView;
    std::weak_ptr<BookContentLayoutProviding> m_layoutProvider;
    std::weak_ptr<StylesheetProvider> m_stylesheetProvider;
    std::function<void()> m_reloadAction;
    bool m_placeholderMade { false };
    std::shared_ptr<class ContentLoaderPlaceholderView> m_placeholder;
};
