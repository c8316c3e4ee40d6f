#include "BEWebViewContentState.h"

#include "BEJavascriptProvider.h"
#include "BookEPUBLog.h"
#include "OsJSON.h"
#include "OsWebView.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>

namespace {

using BEState = BEWebViewContentViewState;
constexpr char const* beWebViewStateKey = "BookEPUB.webViewState";

bool beStateIn(int32_t state, std::initializer_list<BEState> accepted)
{
    return std::any_of(accepted.begin(), accepted.end(), [&](BEState s) { return int32_t(s) == state; });
}

void beReportInvalidTransition(OsWebView& webView, char const* operation)
{
    auto& state = be_state(webView);
    BookEPUBLog().error("Error Transitioning webView:{} #webViewState from:{} in Method:{}", OsPublic(state.identifier),
        OsPublic(be_contentViewStateDescriptionForState(state.contentViewState)), OsPublic(operation));
}

// Moves to target; from a state outside `accepted` the move is reported and
// made all the same.
void beTransition(OsWebView& webView, char const* operation, std::initializer_list<BEState> accepted, BEState target)
{
    if (!beStateIn(be_state(webView).contentViewState, accepted))
        beReportInvalidTransition(webView, operation);
    be_setContentViewState(webView, target);
}

} // namespace

std::shared_ptr<BEWebViewState> BEWebViewState::create()
{
    auto state = std::shared_ptr<BEWebViewState>(new BEWebViewState);
    state->hasPendingOperations = OsCurrentValueSubject<bool>::create(false);
    state->hasCompletedLoad = OsCurrentValueSubject<bool>::create(false);
    state->requiresReload = OsCurrentValueSubject<bool>::create(false);
    state->fontFamiliesHavingFailedRegistration = OsCurrentValueSubject<std::vector<std::string>>::create({});
    return state;
}

BEWebViewState& be_state(OsWebView& webView)
{
    auto stored = std::static_pointer_cast<BEWebViewState>(webView.associatedValue(beWebViewStateKey));
    if (!stored) {
        stored = BEWebViewState::create();
        stored->identifier = webView.identifier();
        webView.setAssociatedValue(beWebViewStateKey, stored);
    }
    return *stored;
}

std::string const& be_identifier(OsWebView& webView) { return be_state(webView).identifier; }
void be_setIdentifier(OsWebView& webView, std::string identifier) { be_state(webView).identifier = std::move(identifier); }
std::shared_ptr<BENavigationHandler> be_navigationHandler(OsWebView& webView) { return be_state(webView).navigationHandler; }
void be_setNavigationHandler(OsWebView& webView, std::shared_ptr<BENavigationHandler> handler)
{
    be_state(webView).navigationHandler = std::move(handler);
}

BEWebViewContentViewState be_contentViewState(OsWebView& webView)
{
    return BEWebViewContentViewState(be_state(webView).contentViewState);
}

std::string be_contentViewStateDescriptionForState(int32_t state)
{
    static char const* const names[] = { "Initial", "PreparingForReuse", "LoadingAboutBlank", "AvailableForReuse",
        "ProcessingForHost", "FontRegistering", "FontRegistered", "ReadyForConfiguration", "ReadyForLoad",
        "ContentLoading", "ContentLoadingSkipped", "ContentLoaded", "FailedLoad", "PaginationCanceled", "Discarded" };
    if (state < 0 || state > 14)
        return "unknown";
    return names[state];
}

void be_setContentViewState(OsWebView& webView, BEWebViewContentViewState newState)
{
    auto& state = be_state(webView);
    BookEPUBLog().notice("Transitioning webView:{} #webViewState from:{} to:{} for url:{}", OsPublic(state.identifier),
        OsPublic(be_contentViewStateDescriptionForState(state.contentViewState)),
        OsPublic(be_contentViewStateDescriptionForState(int32_t(newState))), OsHashed(webView.url()));
    state.contentViewState = int32_t(newState);
}

void be_willAttemptFontRegistration(OsWebView& webView)
{
    beTransition(webView, "be_willAttemptFontRegistration",
        { BEState::Initial, BEState::ProcessingForHost, BEState::ReadyForConfiguration, BEState::ReadyForLoad, BEState::ContentLoaded },
        BEState::FontRegistering);
}

void be_fontRegistrationCompleted(OsWebView& webView, bool)
{
    beTransition(webView, "be_fontRegistrationCompleted:", { BEState::ProcessingForHost, BEState::FontRegistering },
        BEState::FontRegistered);
}

void be_willProcessDeferredFontRegistration(OsWebView& webView)
{
    beTransition(webView, "be_willProcessDeferredFontRegistration", { BEState::FontRegistered, BEState::ReadyForConfiguration },
        BEState::ReadyForConfiguration);
}

void be_willFullyConfigure(OsWebView& webView)
{
    if (be_state(webView).contentViewState == int32_t(BEState::FontRegistering))
        return;
    beTransition(webView, "be_willFullyConfigure",
        { BEState::FontRegistered, BEState::ContentLoadingSkipped, BEState::ContentLoaded, BEState::FailedLoad, BEState::PaginationCanceled },
        BEState::ReadyForConfiguration);
}

void be_prepareForLoad(OsWebView& webView)
{
    beTransition(webView, "be_prepareForLoad",
        { BEState::FontRegistered, BEState::ReadyForLoad, BEState::ContentLoaded, BEState::FailedLoad, BEState::PaginationCanceled },
        BEState::ReadyForLoad);
}

void be_prepareForReload(OsWebView& webView)
{
    beTransition(webView, "be_prepareForReload",
        { BEState::FontRegistered, BEState::ReadyForLoad, BEState::ContentLoading, BEState::ContentLoaded }, BEState::ReadyForLoad);
}

void be_willAttemptLoad(OsWebView& webView, std::string const& url)
{
    auto& state = be_state(webView);
    if (state.contentViewState == int32_t(BEState::ReadyForLoad))
        BookEPUBLog().info("#webViewState webView:{} attempting load of:{}", OsPublic(state.identifier), OsPublic(url));
    else
        beReportInvalidTransition(webView, "be_willAttemptLoad:");
    state.attemptedLoadURL = url;
    be_setContentViewState(webView, BEState::ContentLoading);
}

void be_willSkipLoad(OsWebView& webView)
{
    beTransition(webView, "be_willSkipLoad", { BEState::FontRegistered, BEState::ContentLoaded }, BEState::ContentLoadingSkipped);
}

void be_completedLoad(OsWebView& webView)
{
    switch (BEState(be_state(webView).contentViewState)) {
    case BEState::LoadingAboutBlank:
    case BEState::AvailableForReuse:
        be_setContentViewState(webView, BEState::AvailableForReuse);
        return;
    case BEState::ContentLoading:
    case BEState::ContentLoadingSkipped:
        be_setContentViewState(webView, BEState::ContentLoaded);
        return;
    default:
        beReportInvalidTransition(webView, "be_completedLoad");
        be_setContentViewState(webView, BEState::ContentLoaded);
    }
}

void be_failedLoad(OsWebView& webView)
{
    if (!beStateIn(be_state(webView).contentViewState, { BEState::ContentLoading, BEState::PaginationCanceled })) {
        beReportInvalidTransition(webView, "be_failedLoad");
        return;
    }
    be_setContentViewState(webView, BEState::FailedLoad);
}

void be_paginationOperationCanceled(OsWebView& webView)
{
    int32_t state = be_state(webView).contentViewState;
    if (beStateIn(state, { BEState::PreparingForReuse, BEState::LoadingAboutBlank, BEState::AvailableForReuse,
            BEState::FontRegistering, BEState::FontRegistered, BEState::ReadyForConfiguration, BEState::Discarded }))
        return;
    if (state == int32_t(BEState::ContentLoading)) {
        webView.stopLoading();
    } else if (!beStateIn(state, { BEState::ContentLoadingSkipped, BEState::ContentLoaded, BEState::FailedLoad, BEState::PaginationCanceled })) {
        beReportInvalidTransition(webView, "be_paginationOperationCanceled");
    }
    be_setContentViewState(webView, BEState::PaginationCanceled);
}

void be_preparingForReuse(OsWebView& webView)
{
    beTransition(webView, "be_preparingForReuse",
        { BEState::FontRegistered, BEState::ReadyForLoad, BEState::ContentLoading, BEState::ContentLoadingSkipped,
            BEState::ContentLoaded, BEState::PaginationCanceled },
        BEState::PreparingForReuse);
}

void be_willLoadAboutBlank(OsWebView& webView)
{
    beTransition(webView, "be_willLoadAboutBlank", { BEState::PreparingForReuse }, BEState::LoadingAboutBlank);
}

void be_processingContentViewForHost(OsWebView& webView)
{
    beTransition(webView, "be_processingContentViewForHost", { BEState::AvailableForReuse }, BEState::ProcessingForHost);
}

void be_returningContentViewToPool(OsWebView& webView)
{
    if (be_state(webView).contentViewState != int32_t(BEState::AvailableForReuse))
        beReportInvalidTransition(webView, "be_returningContentViewToPool");
}

void be_discardingContentView(OsWebView& webView)
{
    beTransition(webView, "be_discardingContentView", { BEState::AvailableForReuse }, BEState::Discarded);
}

bool be_hasPendingOperations(OsWebView& webView) { return be_state(webView).hasPendingOperations->value(); }
void be_setHasPendingOperations(OsWebView& webView, bool value) { be_state(webView).hasPendingOperations->send(value); }
bool be_hasCompletedLoad(OsWebView& webView) { return be_state(webView).hasCompletedLoad->value(); }
void be_setHasCompletedLoad(OsWebView& webView, bool value) { be_state(webView).hasCompletedLoad->send(value); }
bool be_requiresReload(OsWebView& webView) { return be_state(webView).requiresReload->value(); }
void be_setRequiresReload(OsWebView& webView, bool value) { be_state(webView).requiresReload->send(value); }

void be_setContentOffset(OsWebView& webView, OsPoint offset, bool bypassingJS, std::function<void()> completion)
{
    auto& state = be_state(webView);
    state.requestedContentOffset = offset;
    state.requestedContentOffsetShouldBypassJS = bypassingJS;
    OsPoint contentPoint = webView.convertPointToContent(webView.convertPointFromContent(offset));
    if (bypassingJS) {
        webView.setContentOffset(offset);
        if (completion)
            completion();
        return;
    }
    webView.setContentOffset(offset);
    std::weak_ptr<OsWebView> weakView = webView.sharedAs<OsWebView>();
    OsDictionary arguments { { "x", contentPoint.x }, { "y", contentPoint.y } };
    webView.callAsyncJavaScript("window.scrollTo(x, y); return true;", arguments, OsContentWorld::pageWorld(),
        [weakView, offset, completion = std::move(completion)](OsWebEvaluationResult result) {
            if (!result) {
                std::ostringstream point;
                point << "{" << offset.x << ", " << offset.y << "}";
                BookEPUBLog().error("Failed to set offset of WebView:{} to {} - {}",
                    OsPublic(weakView.lock() ? be_identifier(*weakView.lock()) : std::string("(gone)")), OsPublic(point.str()),
                    OsPublic(result.error().description()));
            }
            if (completion)
                completion();
        });
}

void be_applyRequestedContentOffset(OsWebView& webView)
{
    auto& state = be_state(webView);
    if (!state.requestedContentOffset)
        return;
    OsSize size = webView.contentSize();
    OsPoint point = *state.requestedContentOffset;
    bool inside = point.x >= 0 && point.y >= 0 && point.x < size.width && point.y < size.height;
    if (!inside) {
        std::ostringstream text;
        text << "{{0, 0}, {" << size.width << ", " << size.height << "}} does not contain {" << point.x << ", " << point.y << "}";
        BookEPUBLog().error("be_applyRequestedContentOffset - contentSizeRect: WebView: {} {}", OsPublic(state.identifier),
            OsPublic(text.str()));
        return;
    }
    bool bypass = state.requestedContentOffsetShouldBypassJS.value_or(false);
    be_setContentOffset(webView, point, bypass);
    state.requestedContentOffset.reset();
    state.requestedContentOffsetShouldBypassJS.reset();
}

void be_fontFamilyFailedToRegister(OsWebView& webView, std::string const& family)
{
    if (family.empty()) {
        BookEPUBLog().error("be_fontFamilyFailedToRegister: #staleCache Attempt to mark fontFamily '{}' as failed!", OsPublic(family));
        return;
    }
    BookEPUBLog().error("be_fontFamilyFailedToRegister #staleCache failing '{}'", OsPublic(family));
    auto& subject = *be_state(webView).fontFamiliesHavingFailedRegistration;
    auto families = subject.value();
    if (std::find(families.begin(), families.end(), family) == families.end())
        families.push_back(family);
    subject.send(families);
}

void be_fontFamilySuccessfullyRegistered(OsWebView& webView, std::string const& family)
{
    if (family.empty()) {
        BookEPUBLog().error("be_fontFamilySuccessfullyRegistered: Attempt to mark an empty fontFamily as registered!");
        return;
    }
    auto& subject = *be_state(webView).fontFamiliesHavingFailedRegistration;
    auto families = subject.value();
    auto found = std::find(families.begin(), families.end(), family);
    if (found == families.end())
        return;
    families.erase(found);
    subject.send(families);
}

std::vector<std::string> be_fontFamiliesHavingFailedRegistration(OsWebView& webView)
{
    return be_state(webView).fontFamiliesHavingFailedRegistration->value();
}

double be_scrollingPageWidth(OsWebView& webView)
{
    switch (webView.paginationMode()) {
    case OsWebPaginationMode::Unpaginated:
    case OsWebPaginationMode::TopToBottom:
    case OsWebPaginationMode::BottomToTop:
        return webView.bounds().size.width;
    case OsWebPaginationMode::LeftToRight:
    case OsWebPaginationMode::RightToLeft:
        return webView.pageLength();
    }
    return 0;
}

double be_scrollingPageHeight(OsWebView& webView)
{
    switch (webView.paginationMode()) {
    case OsWebPaginationMode::Unpaginated:
    case OsWebPaginationMode::LeftToRight:
    case OsWebPaginationMode::RightToLeft:
        return webView.bounds().size.height;
    case OsWebPaginationMode::TopToBottom:
    case OsWebPaginationMode::BottomToTop:
        return webView.pageLength();
    }
    return 0;
}

std::string be_logDescription(OsWebView& webView)
{
    auto& state = be_state(webView);
    std::ostringstream text;
    auto offset = webView.contentOffset();
    auto size = webView.contentSize();
    text << "<" << webView.className() << ": " << state.identifier << "> url: " << webView.url() << "\n\tcontentOffset: {"
         << offset.x << ", " << offset.y << "} requestedOffset: ";
    if (state.requestedContentOffset)
        text << "{" << state.requestedContentOffset->x << ", " << state.requestedContentOffset->y << "}";
    else
        text << "(null)";
    text << "\n\tcontentSize: {" << size.width << ", " << size.height << "} estimatedSize: ";
    if (state.estimatedContentSizeValue)
        text << "{" << state.estimatedContentSizeValue->width << ", " << state.estimatedContentSizeValue->height << "}";
    else
        text << "(null)";
    return text.str();
}

void be_takeSnapshotWithDefaultConfiguration(OsWebView& webView, OsWebSnapshotCompletion completion)
{
    webView.takeSnapshot(std::nullopt, std::move(completion));
}

OsDictionary be_updateAXValueForMessage(OsWebView& webView, OsValue const& message)
{
    return OsDictionary { { "BEWebProcessPluginIdentifierParameterKey", be_identifier(webView) },
        { "BEWebProcessPluginMessageParameterKey", message } };
}

void be_evaluateJavaScript(OsWebView& webView, std::vector<std::pair<std::string, std::string>> const& namedScripts,
    bool afterNextPresentationUpdate, std::function<void(std::optional<OsDictionary>)> completion)
{
    if (namedScripts.empty()) {
        completion(std::nullopt);
        return;
    }
    std::string entries;
    for (auto const& [name, script] : namedScripts) {
        if (!entries.empty())
            entries += ",";
        // Names are the engine's own identifiers; they are written as quoted keys.
        auto quoted = OsJSONSerialize(OsValue(name));
        entries += (quoted ? *quoted : std::string("\"\"")) + ": () => { return " + script + " }";
    }
    std::string batch = "((blocks) => {   const results = {};   for (const [name, block] of Object.entries(blocks)) {      "
                        "let result = block();      results[name] = result ? result : '';   }   return results;})({"
        + entries + "});";
    std::weak_ptr<OsWebView> weakView = webView.sharedAs<OsWebView>();
    auto run = [weakView, batch, completion = std::move(completion)]() mutable {
        auto view = weakView.lock();
        if (!view) {
            completion(std::nullopt);
            return;
        }
        BookEPUBLog().notice("Begin executing JS on {} {}", OsPublic(be_identifier(*view)), OsHashed(view->url()));
        view->evaluateJavaScript(batch, BEEngineContentWorld(), [weakView, completion](OsWebEvaluationResult result) {
            auto view = weakView.lock();
            BookEPUBLog().notice("End executing JS on {} {}", OsPublic(view ? be_identifier(*view) : std::string()),
                OsHashed(view ? view->url() : std::string()));
            if (!result) {
                BookEPUBLog().fault("multi-js evaluation failure - {}", OsPublic(result.error().description()));
                completion(std::nullopt);
                return;
            }
            if (auto const* dictionary = result->ifDictionary()) {
                completion(*dictionary);
                return;
            }
            BookEPUBLog().fault("Unexpected javascript result type for be_evaluateJavaScript - {}", OsPublic(OsValue::kindName(result->kind())));
            completion(std::nullopt);
        });
    };
    if (afterNextPresentationUpdate)
        webView.doAfterNextPresentationUpdate([run = std::move(run)](OsStatus) mutable { run(); });
    else
        run();
}
