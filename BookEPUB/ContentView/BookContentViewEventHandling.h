#pragma once

#include "ContentLoading.h"
#include "Location.h"
#include "LocationControlling.h"
#include "OsEvent.h"
#include "OsGeometry.h"
#include "OsPublisher.h"

#include <memory>
#include <string>

class ContentMessageMediator;
class ContentScrollContainerHosting;
class OsViewController;

// What the content view controller reports to the content presenter:
// scrolls, swipes, page drags, taps no content handled, bookmark feedback,
// and the questions its gestures ask. Main thread only.
class BookContentViewEventHandling {
public:
    virtual ~BookContentViewEventHandling() = default;
    virtual void registerPresentingViewController(std::weak_ptr<OsViewController>, std::weak_ptr<ContentScrollContainerHosting>) = 0;
    virtual void contentViewDidScroll(Location const& toLocation, bool isLocationFulfillment) = 0;
    virtual void contentViewDidSwipeLeft() = 0;
    virtual void contentViewDidSwipeRight() = 0;
    virtual void contentViewStartedDrag(OsPoint translation, OsPoint velocity) = 0;
    virtual void contentViewUpdatedDrag(OsPoint translation, OsPoint velocity) = 0;
    virtual void contentViewDidDrag(OsPoint translation, OsPoint velocity, bool success) = 0;
    // A point in window coordinates.
    virtual bool isEdgeTouch(OsPoint) = 0;
    virtual bool hasInteractiveContent(UIRelativePoint const&, bool mediaOnly) = 0;
    virtual void setUpMenu() = 0;
    virtual OsPublisher<PageMovementState> movementStatePublisher() const = 0;
    virtual void contentDidNotHandleTapAsClickAt(ContentMessageMediator*, UIRelativePoint const&, bool isWithinContent, OsTouchType) = 0;
    virtual void accessibilityDidRequestPageIncrement() = 0;
    virtual void accessibilityDidRequestPageDecrement() = 0;
    virtual bool contentViewIsBookmarked() = 0;
    virtual void addBookmark() = 0;
    virtual void removeBookmark() = 0;
    virtual void contentViewWillAddBookmark() = 0;
    virtual void contentViewDidShowBookmarkAnimation() = 0;
    // Whether the handler answers the responder-chain action.
    virtual bool handlesAction(std::string const& action) = 0;
};
