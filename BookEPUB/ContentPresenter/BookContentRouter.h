#pragma once

#include "OsGeometry.h"
#include "OsURL.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class BookEntityType;
class OsView;
class OsViewController;

// Presents a view controller above the reader.
class ArbitraryViewControllerPresenting {
public:
    virtual ~ArbitraryViewControllerPresenting() = default;
    // Animated; the completion runs after the presentation.
    virtual void present(std::shared_ptr<OsViewController> const&, std::function<void()> completion) = 0;
    virtual void presentAdaptively(std::shared_ptr<OsViewController> const&, std::function<void()> completion) = 0;
};

// What the reader host does for the content module.
class BookContentRequestHandling {
public:
    virtual ~BookContentRequestHandling() = default;
    virtual void showTableOfContents(OsURL const& url, std::shared_ptr<BookEntityType const> const& bookEntity) = 0;
    virtual void showFootnote(std::optional<OsURL> const& documentURL, std::optional<std::string> const& html,
        std::optional<std::string> const& title, std::optional<std::string> const& contentType, double zoomScale,
        std::shared_ptr<BookEntityType const> const& bookEntity, std::optional<OsRect> sourceRect) = 0;
    virtual void showExpandedContent(OsURL const& url, std::shared_ptr<BookEntityType const> const& bookEntity) = 0;
    virtual void showModelPreview(std::string const& usdzSource, std::optional<std::string> const& title,
        std::optional<OsURL> const& documentURL, std::optional<OsRect> sourceRect) = 0;
    virtual void showExpandedImage(std::string const& src, std::optional<std::string> const& title,
        std::shared_ptr<BookEntityType const> const& bookEntity, std::optional<OsRect> sourceRect) = 0;
    virtual void showExpandedHTML(std::string const& html, std::optional<std::string> const& title, OsSize size, double zoomScale,
        std::optional<OsURL> const& documentURL, std::shared_ptr<BookEntityType const> const& bookEntity,
        std::optional<OsRect> sourceRect) = 0;
    virtual void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) = 0;
    virtual void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) = 0;
    virtual void didChangeBookmark(bool added) = 0;
    virtual void contentViewWillAddBookmark() = 0;
    virtual void contentViewDidShowBookmarkAnimation() = 0;
    virtual void presentTranslation(std::string const& text, std::shared_ptr<OsView> const& sourceView, OsRect sourceRect,
        std::function<void()> onClose) = 0;
};

// The reader host as the content router reaches it.
class BookContentRouterRequestHandler : public ArbitraryViewControllerPresenting, public BookContentRequestHandling { };

// Where the content module's requests that lead away from the page go.
class BookContentRouting : public BookContentRequestHandling {
public:
    virtual std::shared_ptr<BookContentRouterRequestHandler> requestHandler() const = 0;
    virtual void setRequestHandler(std::weak_ptr<BookContentRouterRequestHandler>) = 0;
    virtual void present(std::shared_ptr<OsViewController> const&, std::function<void()> completion) = 0;
};

// Hands every request unchanged to the reader host, held weakly. With the
// host gone a request is dropped; a completion that answers a question
// still gets its answer (nothing presented, no outside content), so that a
// page waiting on it is never left hanging.
class BookContentRouter : public BookContentRouting {
public:
    BookContentRouter() = default;

    std::shared_ptr<BookContentRouterRequestHandler> requestHandler() const override { return m_requestHandler.lock(); }
    void setRequestHandler(std::weak_ptr<BookContentRouterRequestHandler> handler) override { m_requestHandler = std::move(handler); }

    void present(std::shared_ptr<OsViewController> const&, std::function<void()> completion) override;
    void showTableOfContents(OsURL const& url, std::shared_ptr<BookEntityType const> const& bookEntity) override;
    void showFootnote(std::optional<OsURL> const& documentURL, std::optional<std::string> const& html, std::optional<std::string> const& title,
        std::optional<std::string> const& contentType, double zoomScale, std::shared_ptr<BookEntityType const> const& bookEntity,
        std::optional<OsRect> sourceRect) override;
    void showExpandedContent(OsURL const& url, std::shared_ptr<BookEntityType const> const& bookEntity) override;
    void showModelPreview(std::string const& usdzSource, std::optional<std::string> const& title, std::optional<OsURL> const& documentURL,
        std::optional<OsRect> sourceRect) override;
    void showExpandedImage(std::string const& src, std::optional<std::string> const& title,
        std::shared_ptr<BookEntityType const> const& bookEntity, std::optional<OsRect> sourceRect) override;
    void showExpandedHTML(std::string const& html, std::optional<std::string> const& title, OsSize size, double zoomScale,
        std::optional<OsURL> const& documentURL, std::shared_ptr<BookEntityType const> const& bookEntity,
        std::optional<OsRect> sourceRect) override;
    void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) override;
    void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) override;
    void didChangeBookmark(bool added) override;
    void contentViewWillAddBookmark() override;
    void contentViewDidShowBookmarkAnimation() override;
    void presentTranslation(std::string const& text, std::shared_ptr<OsView> const& sourceView, OsRect sourceRect,
        std::function<void()> onClose) override;

private:
    std::weak_ptr<BookContentRouterRequestHandler> m_requestHandler;
};
