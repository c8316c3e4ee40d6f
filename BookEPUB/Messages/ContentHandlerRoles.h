#pragma once

#include "ContentLoading.h"
#include "ContentMessage.h"
#include "LocationControlling.h"
#include "OsError.h"
#include "OsGeometry.h"
#include "OsPublisher.h"
#include "OsURL.h"
#include "RelativeValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContentMessageMediator;
class OsAlertController;
class OsGestureRecognizer;
class OsItemProvider;
class OsMenuBuilder;
class OsTouch;
class OsView;
class OsViewController;
class OsWebView;
class ContentScrollContainerHosting;

// The handler roles of the content module that the message mediator and
// the content view controller call. A mediator argument is absent when the
// event does not come from a web view.

class WebContentMessageHandler {
public:
    virtual ~WebContentMessageHandler() = default;
    virtual void contentSent(ContentMessageMediator*, ContentMessage const&) = 0;
};

class ContentAlertHandler {
public:
    virtual ~ContentAlertHandler() = default;
    virtual void contentPresent(ContentMessageMediator*, std::shared_ptr<OsAlertController> const&, std::function<void()> completion) = 0;
};

class ContentCitationHandler {
public:
    virtual ~ContentCitationHandler() = default;
    virtual std::string contentCitationForText(ContentMessageMediator*, std::string const& text) = 0;
    virtual std::vector<std::shared_ptr<OsItemProvider>> adjustedItemProviders(std::vector<std::shared_ptr<OsItemProvider>> const& withCitation,
        std::string const& withExcerptString) = 0;
};

class ContentNavigationEventHandler {
public:
    virtual ~ContentNavigationEventHandler() = default;
    // Whether the page may load the link itself.
    virtual bool handleInternalLoadRequest(OsURL const&) = 0;
    virtual void handleInternalLoadRequestForNewWindow(OsURL const&) = 0;
    virtual void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) = 0;
    virtual void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) = 0;
};

// Raw values of the touch types of a tap.
enum class ContentTouchType : int64_t { direct = 0, indirect = 1, stylus = 2, indirectPointer = 3 };

class ContentEventHandler {
public:
    virtual ~ContentEventHandler() = default;
    virtual void registerPresentingViewController(std::weak_ptr<OsViewController>, std::weak_ptr<ContentScrollContainerHosting>) = 0;
    virtual void contentDidNotHandleTapAsClickAt(ContentMessageMediator*, UIRelativePoint const&, bool isWithinContent,
        ContentTouchType) = 0;
    virtual bool contentHandleTextInteractionWith(ContentMessageMediator*, OsGestureRecognizer&, OsTouch const&,
        std::shared_ptr<OsWebView> const&) = 0;
    virtual void contentHandleTextInteractionDidEndWith(ContentMessageMediator*, int64_t ordinal) = 0;
    virtual void contentHandleTextInteractionDidFailOrCancelWith(ContentMessageMediator*, int64_t ordinal) = 0;
    virtual void contentHandleTextInteractionDidUpdateWith(ContentMessageMediator*, int64_t ordinal, OsPoint,
        std::shared_ptr<OsWebView> const&) = 0;
    virtual void contentHandleTextInteractionDidSetIgnorePageTurn(ContentMessageMediator*, bool) = 0;
    virtual void contentFailedToLoadWithError(ContentMessageMediator*, std::optional<OsError> const&, std::function<void()> retryAction) = 0;
    virtual void contentViewDidScroll(Location const& toLocation, bool isLocationFulfillment) = 0;
    virtual void contentViewDidSwipeLeft() = 0;
    virtual void contentViewDidSwipeRight() = 0;
    virtual void accessibilityDidRequestPageIncrement() = 0;
    virtual void accessibilityDidRequestPageDecrement() = 0;
    virtual void contentViewStartedDrag(OsPoint translation, OsPoint velocity) = 0;
    virtual void contentViewUpdatedDrag(OsPoint translation, OsPoint velocity) = 0;
    virtual void contentViewDidDrag(OsPoint translation, OsPoint velocity, bool success) = 0;
    virtual OsPublisher<PageMovementState> movementStatePublisher() const = 0;
    virtual void contentViewWillAddBookmark() = 0;
    virtual void contentViewDidShowBookmarkAnimation() = 0;
    virtual bool contentViewIsBookmarked() = 0;
    virtual void addBookmark() = 0;
    virtual void removeBookmark() = 0;
    virtual bool isEdgeTouch(OsPoint) = 0;
    virtual bool hasInteractiveContent(UIRelativePoint const&, bool mediaOnly) = 0;
    virtual bool handlesAction(std::string const& action) = 0;
    virtual void setUpMenu() = 0;
    virtual void buildMenu(OsMenuBuilder&, std::shared_ptr<OsWebView> const&, OsPoint) = 0;
    virtual void contentDidEnterFullscreen() = 0;
    virtual void contentWillExitFullscreen() = 0;
    virtual void contentDidExitFullscreen() = 0;
};
