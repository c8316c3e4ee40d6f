#include "ContentLoaderView.h"

#include "BEContentBlockingRules.h"
#include "BENavigationHandler.h"
#include "BEWebViewContentState.h"
#include "BookContentLayoutProviding.h"
#include "BookThemeEntity.h"
#include "OsDispatch.h"
#include "OsRunLoop.h"
#include "OsView.h"
#include "OsWebView.h"

#include <map>
#include <sstream>

void ContentLoaderView::addPeripheralView(std::shared_ptr<OsView> const& peripheral, double length)
{
    auto host = view();
    if (!host || !peripheral)
        return;
    host->addSubview(peripheral);
    OsRect bounds = host->bounds();
    peripheral->setFrame(OsRect { { bounds.origin.x - length, bounds.origin.y - length },
        { bounds.size.width + 2 * length, bounds.size.height + 2 * length } });
}

void ContentLoaderView::removePeripheralView(std::shared_ptr<OsView> const& peripheral)
{
    if (peripheral)
        peripheral->removeFromSuperview();
}

RelativeValue<DocumentEntityID, OsRect> ContentLoaderView::convertContentRect(OsRect rect, DocumentEntityID document)
{
    if (auto web = webView())
        return { document, web->convertRectFromContent(rect) };
    return { document, rect };
}

RelativeValue<DocumentEntityID, OsPoint> ContentLoaderView::convertContentPoint(OsPoint point, DocumentEntityID document)
{
    if (auto web = webView())
        return { document, web->convertPointFromContent(point) };
    return { document, point };
}

std::string ContentLoaderView::shortDescription() const
{
    std::ostringstream text;
    auto v = view();
    text << "<" << (v ? v->className() : std::string("ContentLoaderView")) << ": " << static_cast<void const*>(v.get()) << ">";
    return text.str();
}

void ContentLoaderView::apply(BookContentLayoutProviding const& layout)
{
    if (auto v = view())
        v->setFrame(OsRect { v->frame().origin, layout.contentSize() });
}

// The web view.

namespace {

std::map<OsWebView const*, std::weak_ptr<ContentLoaderWebView>>& contentLoaderWebViews()
{
    static auto* views = new std::map<OsWebView const*, std::weak_ptr<ContentLoaderWebView>>;
    return *views;
}

OsLog const& contentLoaderViewLog()
{
    static OsLog const log("com.kestrane.Folira.YQT", "ContentLoaderViewReusePool");
    return log;
}

} // namespace

struct ContentLoaderWebViewReset {
    std::function<void(bool)> completion;
    OsCancellableRef timeout;
    bool finished { false };
    // The attempt re-runs itself after pending work ends; dropped when done.
    std::shared_ptr<std::function<void()>> attempt;
};

std::shared_ptr<ContentLoaderWebView> ContentLoaderWebView::forWebView(std::shared_ptr<OsWebView> const& webView)
{
    if (!webView)
        return nullptr;
    auto& views = contentLoaderWebViews();
    std::erase_if(views, [](auto const& entry) { return entry.second.expired(); });
    if (auto found = views.find(webView.get()); found != views.end())
        if (auto live = found->second.lock())
            return live;
    auto made = std::shared_ptr<ContentLoaderWebView>(new ContentLoaderWebView(webView));
    views[webView.get()] = made;
    return made;
}

std::shared_ptr<OsView> ContentLoaderWebView::view() const { return m_webView; }
double ContentLoaderWebView::zoomScale() const { return m_webView->pageZoom(); }
void ContentLoaderWebView::setZoomScale(double scale) { m_webView->setPageZoom(scale); }
bool ContentLoaderWebView::availableForReuse() const { return !be_hasPendingOperations(*m_webView); }
void ContentLoaderWebView::setAvailableForReuse(bool value) { be_setHasPendingOperations(*m_webView, !value); }

std::optional<OsSize> ContentLoaderWebView::be_estimatedContentSize() const
{
    auto const& estimated = be_state(*m_webView).estimatedContentSizeValue;
    if (!estimated)
        return std::nullopt;
    OsSize size = m_webView->contentSize();
    return OsSize { std::max(size.width, estimated->width), std::max(size.height, estimated->height) };
}

std::optional<OsPoint> ContentLoaderWebView::be_desiredContentOffset() const { return be_state(*m_webView).requestedContentOffset; }
void ContentLoaderWebView::setBe_desiredContentOffset(std::optional<OsPoint> offset) { be_state(*m_webView).requestedContentOffset = offset; }
std::string ContentLoaderWebView::identifier() const { return be_identifier(*m_webView); }
std::optional<std::string> ContentLoaderWebView::be_configurationKey() const { return be_state(*m_webView).configurationKey; }
void ContentLoaderWebView::setBe_configurationKey(std::optional<std::string> key) { be_state(*m_webView).configurationKey = std::move(key); }

std::optional<std::string> ContentLoaderWebView::url() const
{
    auto address = m_webView->url();
    if (address.empty())
        return std::nullopt;
    return address;
}

void ContentLoaderWebView::setDelegate(std::shared_ptr<BENavigationHandlerDelegate> const& delegate)
{
    if (auto handler = be_navigationHandler(*m_webView))
        handler->setDelegate(delegate);
}

void ContentLoaderWebView::finishReset(std::shared_ptr<ContentLoaderWebViewReset> const& reset, bool ready)
{
    if (reset->finished)
        return;
    reset->finished = true;
    if (reset->timeout)
        reset->timeout->cancel();
    be_state(*m_webView).pendingOperationsSubscription.reset();
    OsDispatchQueue::main()->async([attempt = std::move(reset->attempt)] { });
    auto completion = std::move(reset->completion);
    completion(ready);
}

void ContentLoaderWebView::prepareForReuse(std::function<void(bool ready)> completion)
{
    auto reset = std::make_shared<ContentLoaderWebViewReset>();
    reset->completion = std::move(completion);
    auto self = shared_from_this();
    reset->timeout = OsRunLoop::main().performAfterDelay(OsSeconds(resetTimeoutSeconds), [weakSelf = std::weak_ptr(self), reset] {
        if (auto live = weakSelf.lock()) {
            contentLoaderViewLog().error("Timed out preparing #reuse WebView: {}", OsPublic(live->identifier()));
            live->finishReset(reset, false);
        } else if (!reset->finished) {
            reset->finished = true;
            reset->completion(false);
        }
    });

    auto attemptHolder = std::make_shared<std::function<void()>>();
    reset->attempt = attemptHolder;
    std::weak_ptr<std::function<void()>> weakAttempt = attemptHolder;
    *attemptHolder = [weakSelf = std::weak_ptr(self), reset, weakAttempt]() {
        auto attemptHolder = weakAttempt.lock();
        auto live = weakSelf.lock();
        if (!live || reset->finished)
            return;
        auto& webView = *live->m_webView;
        auto handler = be_navigationHandler(webView);
        if (handler) {
            contentLoaderViewLog().debug("Requesting Cancelation of current #reuse navigation for WebView: {}", OsPublic(live->identifier()));
            handler->requestCancelationOfCurrentNavigation();
        }
        if (be_hasPendingOperations(webView)) {
            contentLoaderViewLog().debug("Setting up be_hasPendingOperations #reuse observer in WebView: {}", OsPublic(live->identifier()));
            auto previous = std::make_shared<std::optional<bool>>();
            auto subscription = std::make_shared<OsAnyCancellable>(be_state(webView).hasPendingOperations->sink(
                [weakSelf, reset, attemptHolder, previous](bool pending) {
                    if (*previous == pending)
                        return;
                    *previous = pending;
                    auto live = weakSelf.lock();
                    if (!live)
                        return;
                    if (pending) {
                        contentLoaderViewLog().debug("WebView: {} not available for reuse yet -- availableFor#Reuse: {}",
                            OsPublic(live->identifier()), false);
                        return;
                    }
                    OsDispatchQueue::main()->async([weakSelf, attemptHolder] {
                        if (auto live = weakSelf.lock()) {
                            be_state(*live->m_webView).pendingOperationsSubscription.reset();
                            (*attemptHolder)();
                        }
                    });
                }));
            be_state(webView).pendingOperationsSubscription = subscription;
            return;
        }
        if (handler) {
            contentLoaderViewLog().debug("Preparing NavigationHandler for #reuse for WebView: {}", OsPublic(live->identifier()));
            // The blank page's completion is not announced to observers: the
            // work item never continues.
            handler->performAfterLoadCompleteOrFailure([weakSelf, reset](std::optional<OsError>, std::function<void()>) {
                OsRunLoop::main().performAfterDelay(OsSeconds(0.3), [weakSelf, reset] {
                    auto live = weakSelf.lock();
                    if (!live) {
                        if (!reset->finished) {
                            reset->finished = true;
                            reset->completion(false);
                        }
                        return;
                    }
                    auto& webView = *live->m_webView;
                    contentLoaderViewLog().debug("NavigationHandler completed #reuse .aboutBlank load for WebView: {} url:{}",
                        OsPublic(live->identifier()), OsHashed(webView.url()));
                    be_setHasPendingOperations(webView, false);
                    be_state(webView).estimatedContentSizeValue.reset();
                    be_state(webView).requestedContentOffset.reset();
                    be_completedLoad(webView);
                    live->finishReset(reset, true);
                });
            });
        } else {
            contentLoaderViewLog().error("Missing Navigation handler in prepareFor#Reuse for WebView: {}", OsPublic(live->identifier()));
        }
        contentLoaderViewLog().debug("Load .aboutBlank in #reuse WebView: {}", OsPublic(live->identifier()));
        be_willLoadAboutBlank(webView);
        webView.loadURL("about:blank");
    };
    (*attemptHolder)();
}

void ContentLoaderWebView::preparingForReuse() { be_preparingForReuse(*m_webView); }
void ContentLoaderWebView::processingContentViewForHost() { be_processingContentViewForHost(*m_webView); }
void ContentLoaderWebView::fontRegistrationCompleted(bool success) { be_fontRegistrationCompleted(*m_webView, success); }
void ContentLoaderWebView::returningContentViewToPool() { be_returningContentViewToPool(*m_webView); }
void ContentLoaderWebView::discardingContentView() { be_discardingContentView(*m_webView); }

bool ContentLoaderWebView::fontRegistered(std::optional<std::string> const& font) const
{
    if (!font)
        return true;
    return be_isFontRegistered(*m_webView, *font);
}

void ContentLoaderWebView::registerFont(std::shared_ptr<BEStyleManaging> const& styleManager,
    std::function<void(BEWKFontRegistrationResult)> completion)
{
    be_configureFontWithStyleManager(*m_webView, styleManager, std::move(completion));
}

void ContentLoaderWebView::setContentOffset(OsPoint offset, bool bypassingJS) { be_setContentOffset(*m_webView, offset, bypassingJS); }

OsSize ContentLoaderWebView::scrollContentSize() const { return m_webView->contentSize(); }

void ContentLoaderWebView::updateStyle(BookThemeEntity const& theme)
{
    if (theme.hasDarkBackground)
        m_tintColor.reset();
    else
        m_tintColor = theme.backgroundColor;
}

void ContentLoaderWebView::update(BEContentBlockingRule rule)
{
    std::weak_ptr<OsWebView> weakView = m_webView;
    OsDispatchQueue::main()->async([weakView, rule] {
        auto view = weakView.lock();
        if (!view)
            return;
        BEContentBlockingRules::sharedInstance()->applyContentBlockingRule(rule, *view, [](bool, std::optional<OsError> error) {
            if (error)
                contentLoaderViewLog().error("Failed to apply content blocking rules: {}", OsPublic(error->description()));
        });
    });
}

std::string ContentLoaderWebView::shortDescription() const
{
    std::ostringstream text;
    text << m_webView->className() << " " << identifier() << " " << static_cast<void const*>(m_webView.get());
    return text.str();
}
