#pragma once

#include "ContentViewerRequests.h"
#include "OsObject.h"
#include "OsURL.h"

#include <functional>
#include <memory>

class BookEntityType;
class OsAlertController;
class OsViewController;

// The footnote viewer's load state.
class BEFootnoteViewController {
public:
    virtual ~BEFootnoteViewController() = default;
    virtual bool readyForDisplay() const = 0;
    virtual void setReadyForDisplay(bool) = 0;
    virtual bool failedToLoad() const = 0;
    virtual void setFailedToLoad(bool) = 0;
};

// What the footnote viewer reports; each report names the viewer first.
class BEFootnoteDelegate {
public:
    virtual ~BEFootnoteDelegate() = default;
    virtual void footnoteViewControllerHandleUserRequestForFrameToLoadExternalURL(std::shared_ptr<OsViewController> const&, OsURL const&,
        std::function<void(bool)> completion) = 0;
    virtual void footnoteViewControllerHandleExternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const&, bool likelyUserInitiated) = 0;
    // True lets the viewer load the link itself.
    virtual bool footnoteViewControllerHandleInternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const&) = 0;
    virtual void footnoteViewControllerHandleInternalLoadRequestForNewWindow(std::shared_ptr<OsViewController> const&, OsURL const&) = 0;
    virtual void footnoteViewControllerPresent(std::shared_ptr<OsViewController> const&, std::shared_ptr<OsAlertController> const&,
        std::function<void()> completion) = 0;
    virtual void footnoteViewDidFinishLoad(std::shared_ptr<OsViewController> const&) { }
    virtual void footnoteViewDidDisappear(std::shared_ptr<OsViewController> const&) { }
};

// Where the footnote module's requests go; the reader's presenter does the work.
class FootnoteEventHandling : public ContentViewerRequestHandling {
public:
    virtual void footnoteViewDidFinishLoad(std::shared_ptr<OsViewController> const&) = 0;
    virtual void footnoteViewDidDisappear(std::shared_ptr<OsViewController> const&) = 0;
};

class FootnoteRouting : public FootnoteEventHandling { };

// Forwards to the reader's presenter, held weakly; with it gone every
// request gets its safe answer (completions answered, links refused).
class FootnoteRouter : public OsObject, public FootnoteRouting {
public:
    static std::shared_ptr<FootnoteRouter> create(std::weak_ptr<FootnoteEventHandling> eventHandler);
    std::string className() const override { return "BookEPUB.FootnoteRouter"; }

    std::shared_ptr<FootnoteEventHandling> eventHandler() const { return m_eventHandler.lock(); }
    void setEventHandler(std::weak_ptr<FootnoteEventHandling> handler) { m_eventHandler = std::move(handler); }

    void presentAlertController(std::shared_ptr<OsAlertController> const&, std::function<void()> completion) override;
    void handleTableOfContentsRequest(OsURL const&) override;
    bool handleInternalLoadRequest(OsURL const&) override;
    void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) override;
    void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) override;
    void footnoteViewDidFinishLoad(std::shared_ptr<OsViewController> const&) override;
    void footnoteViewDidDisappear(std::shared_ptr<OsViewController> const&) override;

private:
    explicit FootnoteRouter(std::weak_ptr<FootnoteEventHandling> eventHandler) : m_eventHandler(std::move(eventHandler)) { }
    std::weak_ptr<FootnoteEventHandling> m_eventHandler;
};

// The footnote viewer's presenter and delegate: decides what each of the
// viewer's link and alert requests means for the open book.
class FootnotePresenter : public OsObject, public BEFootnoteDelegate {
public:
    static std::shared_ptr<FootnotePresenter> create(std::shared_ptr<BookEntityType const> bookEntity, std::shared_ptr<FootnoteRouting> router);
    std::string className() const override { return "BEFootnotePresenter"; }

    std::shared_ptr<FootnoteRouting> const& router() const { return m_router; }
    void setRouter(std::shared_ptr<FootnoteRouting> router) { m_router = std::move(router); }
    std::shared_ptr<BookEntityType const> const& bookEntity() const { return m_bookEntity; }
    void setBookEntity(std::shared_ptr<BookEntityType const> book) { m_bookEntity = std::move(book); }

    void footnoteViewControllerHandleUserRequestForFrameToLoadExternalURL(std::shared_ptr<OsViewController> const&, OsURL const&,
        std::function<void(bool)> completion) override;
    void footnoteViewControllerHandleExternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const&, bool likelyUserInitiated) override;
    bool footnoteViewControllerHandleInternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const&) override;
    void footnoteViewControllerHandleInternalLoadRequestForNewWindow(std::shared_ptr<OsViewController> const&, OsURL const&) override;
    void footnoteViewControllerPresent(std::shared_ptr<OsViewController> const&, std::shared_ptr<OsAlertController> const&,
        std::function<void()> completion) override;
    void footnoteViewDidFinishLoad(std::shared_ptr<OsViewController> const&) override;
    void footnoteViewDidDisappear(std::shared_ptr<OsViewController> const&) override;

private:
    FootnotePresenter(std::shared_ptr<BookEntityType const> bookEntity, std::shared_ptr<FootnoteRouting> router)
        : m_router(std::move(router))
        , m_bookEntity(std::move(bookEntity))
    {
    }
    std::shared_ptr<FootnoteRouting> m_router;
    std::shared_ptr<BookEntityType const> m_bookEntity;
};
