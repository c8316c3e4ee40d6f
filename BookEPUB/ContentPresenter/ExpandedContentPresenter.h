#pragma once

#include "ContentViewerRequests.h"
#include "OsObject.h"
#include "OsURL.h"

#include <functional>
#include <memory>

class BookEntityType;
class OsAlertController;
class OsViewController;

// What the expanded web-content viewer reports; each report names the viewer first.
class RDExpandedContentViewControllerDelegate {
public:
    virtual ~RDExpandedContentViewControllerDelegate() = default;
    virtual void expandedContentViewControllerHandleUserRequestForFrameToLoadExternalURL(std::shared_ptr<OsViewController> const&, OsURL const&,
        std::function<void(bool)> completion) = 0;
    virtual void expandedContentViewControllerHandleExternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const&,
        bool likelyUserInitiated) = 0;
    // True lets the viewer load the link itself.
    virtual bool expandedContentViewControllerHandleInternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const&) = 0;
    virtual void expandedContentViewControllerHandleInternalLoadRequestForNewWindow(std::shared_ptr<OsViewController> const&, OsURL const&) = 0;
    virtual void expandedContentViewControllerPresentAlertController(std::shared_ptr<OsViewController> const&,
        std::shared_ptr<OsAlertController> const&, std::function<void()> completion) = 0;
    // Optional: a delegate that answers none of these leaves the defaults.
    virtual void expandedContentViewDidFinishLoad(std::shared_ptr<OsViewController> const&) { }
    virtual void expandedContentViewDidDisappear(std::shared_ptr<OsViewController> const&) { }
};

// Where the expanded-content module's requests go; the reader's presenter does the work.
class ExpandedContentEventHandling : public ContentViewerRequestHandling {
public:
};

class ExpandedContentRouting : public ExpandedContentEventHandling { };

// Forwards to the reader's presenter, held weakly; with it gone every
// request gets its safe answer.
class ExpandedContentRouter : public OsObject, public ExpandedContentRouting {
public:
    static std::shared_ptr<ExpandedContentRouter> create(std::weak_ptr<ExpandedContentEventHandling> eventHandler);
    std::shared_ptr<ExpandedContentEventHandling> eventHandler() const { return m_eventHandler.lock(); }

    void presentAlertController(std::shared_ptr<OsAlertController> const&, std::function<void()> completion) override;
    void handleTableOfContentsRequest(OsURL const&) override;
    bool handleInternalLoadRequest(OsURL const&) override;
    void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) override;
    void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) override;

private:
    explicit ExpandedContentRouter(std::weak_ptr<ExpandedContentEventHandling> eventHandler) : m_eventHandler(std::move(eventHandler)) { }
    std::weak_ptr<ExpandedContentEventHandling> m_eventHandler;
};

// The module's interactor holds no state and offers nothing.
class ExpandedContentInteractor { };

// The expanded viewer's presenter and delegate.
class ExpandedContentPresenter : public OsObject, public RDExpandedContentViewControllerDelegate {
public:
    static std::shared_ptr<ExpandedContentPresenter> create(std::shared_ptr<BookEntityType const> bookEntity,
        std::shared_ptr<ExpandedContentRouting> router);
    std::string className() const override { return "BEExpandedContentPresenter"; }
    std::shared_ptr<ExpandedContentRouting> const& router() const { return m_router; }

    void expandedContentViewControllerHandleUserRequestForFrameToLoadExternalURL(std::shared_ptr<OsViewController> const&, OsURL const&,
        std::function<void(bool)> completion) override;
    void expandedContentViewControllerHandleExternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const&,
        bool likelyUserInitiated) override;
    bool expandedContentViewControllerHandleInternalLoadRequest(std::shared_ptr<OsViewController> const&, OsURL const&) override;
    void expandedContentViewControllerHandleInternalLoadRequestForNewWindow(std::shared_ptr<OsViewController> const&, OsURL const&) override;
    void expandedContentViewControllerPresentAlertController(std::shared_ptr<OsViewController> const&, std::shared_ptr<OsAlertController> const&,
        std::function<void()> completion) override;

private:
    ExpandedContentPresenter(std::shared_ptr<BookEntityType const> bookEntity, std::shared_ptr<ExpandedContentRouting> router)
        : m_router(std::move(router))
        , m_bookEntity(std::move(bookEntity))
    {
    }
    std::shared_ptr<ExpandedContentRouting> m_router;
    std::shared_ptr<BookEntityType const> m_bookEntity;
};
