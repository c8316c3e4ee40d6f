#pragma once

#include "BEUIHandler.h"
#include "OsError.h"
#include "OsEvent.h"
#include "OsGeometry.h"
#include "OsURL.h"
#include "OsWebNavigation.h"
#include "RelativeValue.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class ContentMessageMediator;
class OsAlertController;
class OsGestureRecognizer;
class OsView;
class OsWebView;
struct ContentMessage;

// The roles of the content module that the message mediator calls. The
// content presenter takes all but the citation role, which the interactor
// takes.

class WebContentMessageHandler {
public:
    virtual ~WebContentMessageHandler() = default;
    virtual void content(ContentMessageMediator&, ContentMessage const&) = 0;
};

class ContentAlertHandler {
public:
    virtual ~ContentAlertHandler() = default;
    virtual void content(ContentMessageMediator&, std::shared_ptr<OsAlertController> const& present, std::function<void()> completion) = 0;
};

class ContentCitationHandler {
public:
    virtual ~ContentCitationHandler() = default;
    virtual std::string content(ContentMessageMediator&, std::string const& citationForText) = 0;
    virtual std::vector<BEDragItem> adjustedItemProviders(std::vector<BEDragItem> const& withCitation, std::string const& excerpt) = 0;
};

class ContentNavigationEventHandler {
public:
    virtual ~ContentNavigationEventHandler() = default;
    // Whether the handler took the request.
    virtual bool handleInternalLoadRequest(OsURL const&) = 0;
    virtual void handleInternalLoadRequestForNewWindow(OsURL const&) = 0;
    virtual void handleExternalLoadRequest(OsURL const& externalURL, bool likelyUserInitiated) = 0;
    virtual void handleUserRequestForFrameToLoadExternalURL(OsURL const& externalURL, std::function<void(bool)> completion) = 0;
};

// The events of the content that the mediator relays (taps, text
// interaction, load failure, the edit menu, fullscreen media). The content
// view controller calls the presenter's other event operations directly.
class ContentEventHandler {
public:
    using ViewRelativePoint = RelativeValue<std::shared_ptr<OsView>, OsPoint>;
    virtual ~ContentEventHandler() = default;

    virtual void content(ContentMessageMediator*, ViewRelativePoint const& didNotHandleTapAsClickAt, bool isWithinContent, OsTouchType) = 0;
    virtual bool content(ContentMessageMediator*, OsGestureRecognizer& handleTextInteractionWith, OsTouch const& shouldReceive, OsWebView&) = 0;
    virtual void contentHandleTextInteractionDidEnd(ContentMessageMediator*, int64_t documentOrdinal) = 0;
    virtual void contentHandleTextInteractionDidFailOrCancel(ContentMessageMediator*, int64_t documentOrdinal) = 0;
    virtual void contentHandleTextInteractionDidUpdate(ContentMessageMediator*, int64_t documentOrdinal, OsPoint, OsWebView&) = 0;
    virtual void contentHandleTextInteractionDidSetIgnorePageTurn(ContentMessageMediator*, bool) = 0;
    virtual void content(ContentMessageMediator*, std::optional<OsError> const& failedToLoadWithError, std::function<void()> retryAction) = 0;
    virtual void buildMenu(std::vector<OsWebContextMenuItem>& with, OsWebView& in, OsPoint at) = 0;
    virtual void contentDidEnterFullscreen() = 0;
    virtual void contentWillExitFullscreen() = 0;
    virtual void contentDidExitFullscreen() = 0;
};
