#pragma once

#include "BENavigationHandler.h"
#include "BookContentApplicationForegroundState.h"
#include "ContentLoaderView.h"
#include "ContentLoadingDocument.h"
#include "DocumentEntityID.h"
#include "OsCurrentValueSubject.h"
#include "OsImage.h"
#include "OsLog.h"
#include "OsUUID.h"
#include "RelativeValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class BEStyleManaging;
class BEWebViewFactoryStylesheetSet;
class BookContentLayoutProviding;
class ContentMessageMediator;
class ContentLoaderViewReusePool;
class ContentViewHost;
class OsView;
class OsWebView;
class Paginating;
class StylesheetProvider;
struct BookThemeEntity;

enum class ContentLoaderState { initial, waitingForContentView, loading, loaded };
char const* ContentLoaderStateName(ContentLoaderState);
std::optional<ContentLoaderState> ContentLoaderStateFromName(std::string_view);

// Shows one spine document of a reflowable book in a pooled web view: asks
// the pool for a host, applies the layout, styles and theme, has the
// document paginated for display (or loads it itself), and moves to a
// requested place. Main thread only.
class ContentLoader : public BENavigationHandlerDelegate, public std::enable_shared_from_this<ContentLoader> {
public:
    struct StyleUpdate {
        std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheet;
        std::shared_ptr<BookThemeEntity const> theme;
    };
    struct LayoutUpdate {
        std::shared_ptr<BookContentLayoutProviding> layout;
        ContentLoadingCompletion completion;
    };
    enum class SelectionError { unsupportedContent, noVisibleContent, didNotSelect };
    static constexpr double peripheralAccessoryLength = 38;

    static std::shared_ptr<ContentLoader> create(std::shared_ptr<BookContentLayoutProviding> layoutProvider,
        std::weak_ptr<Paginating> paginatingService, std::weak_ptr<StylesheetProvider> stylesheetProvider,
        std::weak_ptr<ContentLoaderViewReusePool> contentLoaderViewReusePool);
    ~ContentLoader() override;

    OsUUID const& loaderID() const { return m_loaderID; }
    ContentLoaderState loaderState() const { return m_loaderState; }
    std::optional<int64_t> ordinal() const;
    std::shared_ptr<BookContentLayoutProviding> const& layoutProvider() const { return m_layoutProvider; }
    // Setting none resets the loader.
    void setLayoutProvider(std::shared_ptr<BookContentLayoutProviding>);
    std::shared_ptr<ContentLoadingDocument const> const& document() const { return m_document; }
    std::shared_ptr<ContentLoaderView> const& contentView() const { return m_contentView; }
    // The reader's message mediator, installed on each web view the loader
    // takes and removed from the one it gives back.
    void setContentMediator(std::weak_ptr<ContentMessageMediator> mediator) { m_contentMediator = std::move(mediator); }
    std::shared_ptr<ContentViewHost> const& contentViewHost() const { return m_contentViewHost; }
    bool contentLoaded() const { return m_contentLoaded; }
    std::shared_ptr<OsCurrentValueSubject<bool>> const& contentLoadedSubject() const { return m_contentLoadedSubject; }
    std::vector<std::shared_ptr<void>>& cancellables() { return m_cancellables; }
    std::shared_ptr<OsView> const& accessoryPageView();
    std::shared_ptr<OsView> const& accessoryScrollView();
    std::shared_ptr<OsView> peripheralAccessoryView();

    void load(std::shared_ptr<ContentLoadingDocument const> document, std::shared_ptr<BookContentLayoutProviding> layoutProvider,
        std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet, std::shared_ptr<BEStyleManaging> styleManager,
        ContentLoadingCompletion completion);
    void reloadDocument(std::shared_ptr<BookContentLayoutProviding> layoutProvider, ContentLoadingCompletion completion);
    void apply(std::shared_ptr<BEWebViewFactoryStylesheetSet> stylesheetSet, std::shared_ptr<BookThemeEntity const> theme);
    void prepareForReuse();
    void applicationForegroundStateDidChange(BookContentApplicationForegroundState);

    // Locations and pictures.
    void move(RelativeValue<DocumentEntityID, OsPoint> to, std::function<void(bool)> completion);
    void takeSnapshot(std::function<void(OsResult<OsImage>)> completion);
    std::optional<RelativeValue<std::shared_ptr<OsView>, OsPoint>> convertToUI(RelativeValue<DocumentEntityID, OsPoint> const&);
    std::optional<RelativeValue<DocumentEntityID, OsPoint>> convertToDocument(RelativeValue<std::shared_ptr<OsView>, OsPoint> const&);
    std::shared_ptr<OsView> documentBase();
    void clearSelection();

    std::string shortDescription() const;
    std::string description() const;

    // Pipeline.
    void flushPendingLayoutUpdates(bool force);
    void applyLayoutUpdate(LayoutUpdate, bool force);
    bool layoutRequiresFullConfiguration(BookContentLayoutProviding const* from, BookContentLayoutProviding const& to) const;
    void applyLayout(std::shared_ptr<BookContentLayoutProviding> const&, bool fullyConfigure, bool afterLoad, std::function<void()> completion);
    virtual void performReloadDocument(std::shared_ptr<BookContentLayoutProviding> const&, std::shared_ptr<OsWebView> const&,
        std::shared_ptr<ContentLoadingDocument const> const&, ContentLoadingCompletion);
    virtual void loadDocument(std::shared_ptr<BookContentLayoutProviding> const&, std::shared_ptr<OsWebView> const&,
        std::shared_ptr<ContentLoadingDocument const> const&, ContentLoadingCompletion);
    void applyCurrentLayout(std::shared_ptr<OsWebView> const&);

    // Navigation-handler delegate.
    std::optional<bool> navigationHandlerHandleInternalLoadRequest(BENavigationHandler&, std::string const& url) override;
    void navigationHandlerHandleInternalLoadRequestForNewWindow(BENavigationHandler&, std::string const& url) override;
    void navigationHandlerFailedToLoadURL(BENavigationHandler&, std::string const& url, OsError const&) override;
    void navigationHandlerWebContentProcessFailedWithNoURL(BENavigationHandler&, OsWebView&) override;
    void navigationHandlerWebContentLoadFailed(BENavigationHandler&, OsError const& reason) override;

protected:
    ContentLoader() = default;
    void initialize(std::shared_ptr<BookContentLayoutProviding>, std::weak_ptr<Paginating>, std::weak_ptr<StylesheetProvider>,
        std::weak_ptr<ContentLoaderViewReusePool>);
    void transition(ContentLoaderState);
    void setContentLoaded(bool);
    void setContentView(std::shared_ptr<ContentLoaderView>);
    bool hostIsCurrent(OsUUID const&) const;
    OsLog const& log() const;

    OsUUID m_loaderID { OsUUID::random() };
    ContentLoaderState m_loaderState { ContentLoaderState::initial };
    std::vector<LayoutUpdate> m_pendingLayoutUpdates;
    std::optional<StyleUpdate> m_pendingStyleUpdate;
    std::shared_ptr<BookContentLayoutProviding> m_layoutProvider;
    std::shared_ptr<ContentLoadingDocument const> m_document;
    std::shared_ptr<ContentLoaderView> m_contentView;
    std::shared_ptr<ContentViewHost> m_contentViewHost;
    std::shared_ptr<OsView> m_accessoryPageView;
    std::shared_ptr<OsView> m_accessoryScrollView;
    bool m_contentLoaded { false };
    std::shared_ptr<OsCurrentValueSubject<bool>> m_contentLoadedSubject;
    std::vector<std::shared_ptr<void>> m_cancellables;
    std::shared_ptr<BookThemeEntity const> m_theme;
    std::weak_ptr<Paginating> m_paginatingService;
    std::weak_ptr<StylesheetProvider> m_stylesheetProvider;
    std::weak_ptr<ContentLoaderViewReusePool> m_contentLoaderViewReusePool;
    std::weak_ptr<ContentMessageMediator> m_contentMediator;
};

// A loader for off-screen page pictures: it never asks the pagination
// service and always loads the document itself.
class SnapshotContentLoader : public ContentLoader {
public:
    static std::shared_ptr<SnapshotContentLoader> create(std::shared_ptr<BookContentLayoutProviding> layoutProvider,
        std::weak_ptr<Paginating> paginatingService, std::weak_ptr<StylesheetProvider> stylesheetProvider,
        std::weak_ptr<ContentLoaderViewReusePool> contentLoaderViewReusePool);
    void performReloadDocument(std::shared_ptr<BookContentLayoutProviding> const&, std::shared_ptr<OsWebView> const&,
        std::shared_ptr<ContentLoadingDocument const> const&, ContentLoadingCompletion) override;

private:
    SnapshotContentLoader() = default;
};
