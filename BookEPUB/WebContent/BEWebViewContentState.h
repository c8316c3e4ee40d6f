#pragma once

#include "BEContentBlockingRule.h"
#include "OsCurrentValueSubject.h"
#include "OsGeometry.h"
#include "OsObject.h"
#include "OsWebTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class BENavigationHandler;
class OsWebView;

// Where a web view stands between reuse and shown content. Every web view of
// the program carries one; transitions are logged, and an out-of-order one is
// logged as an error and (with two exceptions) made all the same.
enum class BEWebViewContentViewState : int32_t {
    Initial = 0,
    PreparingForReuse = 1,
    LoadingAboutBlank = 2,
    AvailableForReuse = 3,
    ProcessingForHost = 4,
    FontRegistering = 5,
    FontRegistered = 6,
    ReadyForConfiguration = 7,
    ReadyForLoad = 8,
    ContentLoading = 9,
    ContentLoadingSkipped = 10,
    ContentLoaded = 11,
    FailedLoad = 12,
    PaginationCanceled = 13,
    Discarded = 14,
};

// The state the reader engine attaches to a web view. Observable values are
// subjects: subscribers get the current value, then every change.
class BEWebViewState : public OsObject {
public:
    static std::shared_ptr<BEWebViewState> create();

    std::string identifier;
    std::shared_ptr<BENavigationHandler> navigationHandler;
    std::shared_ptr<OsObject> uiHandler;
    int32_t contentViewState { 0 };
    double gutterLength { 0 };
    bool isHorizontalScroll { false };
    BEContentBlockingRule appliedContentBlockingRule { BEContentBlockingRuleNone };
    std::optional<std::string> configurationKey;
    // The page the engine itself asked the view to load, while it loads.
    std::optional<std::string> attemptedLoadURL;
    std::optional<OsSize> estimatedContentSizeValue;
    std::optional<OsPoint> requestedContentOffset;
    std::optional<bool> requestedContentOffsetShouldBypassJS;
    std::shared_ptr<OsCurrentValueSubject<bool>> hasPendingOperations;
    std::shared_ptr<OsCurrentValueSubject<bool>> hasCompletedLoad;
    std::shared_ptr<OsCurrentValueSubject<bool>> requiresReload;
    std::shared_ptr<OsCurrentValueSubject<std::vector<std::string>>> fontFamiliesHavingFailedRegistration;
    // A reset waiting for pending operations keeps its subscription here.
    std::shared_ptr<void> pendingOperationsSubscription;

private:
    BEWebViewState() = default;
};

// The state of a web view, made on first use.
BEWebViewState& be_state(OsWebView&);

std::string const& be_identifier(OsWebView&);
void be_setIdentifier(OsWebView&, std::string);
std::shared_ptr<BENavigationHandler> be_navigationHandler(OsWebView&);
void be_setNavigationHandler(OsWebView&, std::shared_ptr<BENavigationHandler>);

BEWebViewContentViewState be_contentViewState(OsWebView&);
// Sets the state directly (logged).
void be_setContentViewState(OsWebView&, BEWebViewContentViewState);
std::string be_contentViewStateDescriptionForState(int32_t state);

void be_willAttemptFontRegistration(OsWebView&);
void be_fontRegistrationCompleted(OsWebView&, bool success);
void be_willProcessDeferredFontRegistration(OsWebView&);
void be_willFullyConfigure(OsWebView&);
void be_prepareForLoad(OsWebView&);
void be_prepareForReload(OsWebView&);
void be_willAttemptLoad(OsWebView&, std::string const& url);
void be_willSkipLoad(OsWebView&);
void be_completedLoad(OsWebView&);
void be_failedLoad(OsWebView&);
void be_paginationOperationCanceled(OsWebView&);
void be_preparingForReuse(OsWebView&);
void be_willLoadAboutBlank(OsWebView&);
void be_processingContentViewForHost(OsWebView&);
void be_returningContentViewToPool(OsWebView&);
void be_discardingContentView(OsWebView&);

bool be_hasPendingOperations(OsWebView&);
void be_setHasPendingOperations(OsWebView&, bool);
bool be_hasCompletedLoad(OsWebView&);
void be_setHasCompletedLoad(OsWebView&, bool);
bool be_requiresReload(OsWebView&);
void be_setRequiresReload(OsWebView&, bool);

// Offsets in the page's scroll coordinates. Without bypassing, the page is
// scrolled by script as well and the completion waits for it.
void be_setContentOffset(OsWebView&, OsPoint offset, bool bypassingJS = false, std::function<void()> completion = nullptr);
// Applies a requested offset once the content is large enough for it.
void be_applyRequestedContentOffset(OsWebView&);

// Families whose registration failed in this web view.
void be_fontFamilyFailedToRegister(OsWebView&, std::string const& family);
void be_fontFamilySuccessfullyRegistered(OsWebView&, std::string const& family);
std::vector<std::string> be_fontFamiliesHavingFailedRegistration(OsWebView&);

// Page width and height along the pagination direction; the scale of a
// fixed-layout view (1 otherwise).
double be_scrollingPageWidth(OsWebView&);
double be_scrollingPageHeight(OsWebView&);
std::string be_logDescription(OsWebView&);

void be_takeSnapshotWithDefaultConfiguration(OsWebView&, OsWebSnapshotCompletion);

// The accessibility value dictionary sent with reading-state messages.
OsDictionary be_updateAXValueForMessage(OsWebView&, OsValue const& message);

// Evaluates named scripts as one batch (one evaluation) and hands back each
// script's value under its name (the empty text for a falsy value); none when
// there are no scripts or the batch failed. With afterNextPresentationUpdate
// the batch waits for the page's next presentation update.
void be_evaluateJavaScript(OsWebView&, std::vector<std::pair<std::string, std::string>> const& namedScripts,
    bool afterNextPresentationUpdate, std::function<void(std::optional<OsDictionary>)> completion);
