#include "BEWKWebView.h"

#include "BEStyleManaging.h"
#include "BEWebProcessController.h"
#include "BEWebViewContentState.h"
#include "BookEPUBLog.h"
#include "OsRunLoop.h"

#include <limits>
#include <stdexcept>

OsResult<std::shared_ptr<BEWKWebView>> BEWKWebView::create(OsRect frame, OsWebViewConfiguration configuration)
{
    auto webView = std::shared_ptr<BEWKWebView>(new BEWKWebView);
    TRY(setUpBookWebView(webView, frame, std::move(configuration)));
    return webView;
}

OsStatus BEWKWebView::setUpBookWebView(std::shared_ptr<BEWKWebView> const& webView, OsRect frame, OsWebViewConfiguration configuration)
{
    TRY(OsWebView::setUp(webView, frame, std::move(configuration)));
    // Selection handles and carets: the standard blue, lighter on dark pages.
    webView->setTintColor(OsColor::dynamicColor(OsColor::systemBlueColor(), OsColor::colorWithRGBA(70 / 255.0, 147 / 255.0, 1.0)));
    webView->m_finishedInit = true;
    return {};
}

BEWKWebView::~BEWKWebView()
{
    BookEPUBLog().debug("Dealloc of #reuse webView:{}", OsPublic(identifier()));
}

void BEWKWebView::be_suspendLoading()
{
    constexpr int64_t limit = std::numeric_limits<int64_t>::max() - 1;
    if (m_suspendCount < limit)
        ++m_suspendCount;
}

void BEWKWebView::be_resumeLoading()
{
    if (m_suspendCount <= 1) {
        m_suspendCount = 0;
        sendPendingLoad();
    } else {
        --m_suspendCount;
    }
}

void BEWKWebView::sendPendingLoad()
{
    if (!m_pendingRequest)
        return;
    auto pending = std::move(*m_pendingRequest);
    m_pendingRequest.reset();
    if (pending.data)
        OsWebView::loadData(*pending.data, pending.mimeType, pending.encoding, pending.url);
    else
        loadURL(pending.url);
}

void BEWKWebView::loadURL(std::string const& url)
{
    if (be_isLoadingSuspended()) {
        m_pendingRequest = BEWKWebViewPendingLoad { url, std::nullopt, {}, {} };
        return;
    }
    OsWebView::loadURL(url);
}

void BEWKWebView::loadData(OsData const& data, std::string const& mimeType, std::string const& encoding, std::string const& baseURL)
{
    if (be_isLoadingSuspended()) {
        m_pendingRequest = BEWKWebViewPendingLoad { baseURL, data, mimeType, encoding };
        return;
    }
    OsWebView::loadData(data, mimeType, encoding, baseURL);
}

void BEWKWebView::loadHTMLString(std::string const&, std::string const&)
{
    throw std::logic_error("Do not call method: -[BEWKWebView loadHTMLString:baseURL:]");
}

OsStatus BEWKWebView::loadFileURL(std::string const&, std::string const&)
{
    throw std::logic_error("Do not call method: -[BEWKWebView loadFileURL:allowingReadAccessToURL:]");
}

std::shared_ptr<BEWebProcessControllerProtocol> BEWKWebView::processPluginProxy()
{
    if (!m_webProcessPluginProxy)
        m_webProcessPluginProxy = BEWebProcessController::create();
    if (!m_webProcessPluginProxy)
        BookEPUBLog().error("Failed to get process plugin/proxy!");
    return m_webProcessPluginProxy;
}

void BEWKWebView::setWebProcessPluginProxy(std::shared_ptr<BEWebProcessControllerProtocol> proxy)
{
    m_webProcessPluginProxy = std::move(proxy);
}

void BEWKWebView::be_enableAX()
{
    if (auto proxy = processPluginProxy())
        proxy->enableAXWithIdentifier(be_identifier(*this));
}

void BEWKWebView::be_updateAXCurrentReadingStateWithMessage(std::string const& message, OsDictionary const& value)
{
    if (auto proxy = processPluginProxy())
        proxy->updateAXCurrentReadingStateWithMessage(message, value);
}

bool BEWKWebView::canPerformAction(std::string const& action) const
{
    static char const* const speech[] = { "startSpeaking:", "stopSpeaking:", "_accessibilitySpeak:",
        "_accessibilitySpeakLanguageSelection:", "_accessibilityPauseSpeaking:" };
    for (auto const* allowed : speech)
        if (action == allowed)
            return true;
    return false;
}

OsDictionary BEWKWebView::be_viewportArguments() const
{
    return OsDictionary { { "initial-scale", "1" }, { "maximum-scale", "1" }, { "minimum-scale", "1" },
        { "shrink-to-fit", "no" }, { "user-scalable", "no" } };
}

OsRect BEWKWebView::be_visibleContentRect(OsRect r, OsSize c) const
{
    double g = be_state(const_cast<BEWKWebView&>(*this)).gutterLength;
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
    switch (paginationMode()) {
    case OsWebPaginationMode::TopToBottom:
    case OsWebPaginationMode::BottomToTop:
        return OsRect { { x, y > 0 ? std::max(y - h - g, 0.0) : y }, { w, std::min(3 * h + 2 * g, c.height) } };
    case OsWebPaginationMode::LeftToRight:
        if (c.width <= 2 * (g + w))
            return OsRect { { 0, 0 }, c };
        return OsRect { { x > 0 ? std::max(x - w - g, 0.0) : x, y }, { std::min(3 * w + 2 * g, c.width), h } };
    case OsWebPaginationMode::RightToLeft:
        if (c.width <= 2 * (g + w))
            return r;
        return OsRect { { x - w - g, y }, { std::min(3 * w + 2 * g, c.width), h } };
    case OsWebPaginationMode::Unpaginated:
        break;
    }
    return r;
}

void BEWKWebView::be_forceInitialContentOffset()
{
    be_applyRequestedContentOffset(*this);
}

void BEWKWebView::be_configureFontWithStyleManager(std::shared_ptr<BEStyleManaging> const& styleManager,
    std::function<void(BEWKFontRegistrationResult)> completion)
{
    if (!styleManager) {
        be_willAttemptFontRegistration(*this);
        be_fontRegistrationCompleted(*this, false);
        completion(BEWKFontRegistrationResultFailed);
        return;
    }
    if (m_attemptingFontRegistration) {
        BookEPUBLog().notice("Deferring #fontReg of #fontFamily '{}'", OsPublic(styleManager->font()));
        m_pendingFontRegistrationHandlers.push_back({ styleManager, std::move(completion) });
        return;
    }
    if (m_registeredFonts.contains(styleManager->font())) {
        be_willAttemptFontRegistration(*this);
        be_fontRegistrationCompleted(*this, true);
        completion(BEWKFontRegistrationResultRegistered);
        return;
    }
    m_attemptingFontRegistration = true;
    be_willAttemptFontRegistration(*this);
    std::weak_ptr<BEWKWebView> weakSelf = sharedAs<BEWKWebView>();
    registerFontFamily(styleManager, [weakSelf, completion = std::move(completion)](BEWKFontRegistrationResult result) {
        auto self = weakSelf.lock();
        if (self)
            be_fontRegistrationCompleted(*self, result == BEWKFontRegistrationResultRegistered);
        completion(result);
        if (!self)
            return;
        self->m_attemptingFontRegistration = false;
        self->be_processPendingFontRegistration();
    });
}

void BEWKWebView::registerFontFamily(std::shared_ptr<BEStyleManaging> const& styleManager,
    std::function<void(BEWKFontRegistrationResult)> completion)
{
    std::string family = styleManager->font();
    if (family.empty())
        return completion(BEWKFontRegistrationResultRegistered);
    if (m_registeredFonts.contains(family)) {
        BookEPUBLog().info("#FontFamily '{}' already #fontReg", OsPublic(family));
        return completion(BEWKFontRegistrationResultRegistered);
    }
    if (m_fontsAttemptingRegistration.contains(family)) {
        BookEPUBLog().info("#FontFamily '{}' already attempting #fontReg", OsPublic(family));
        return completion(BEWKFontRegistrationResultRegistered);
    }
    if (styleManager->isFontPreregistered(family)) {
        m_registeredFonts.insert(family);
        be_fontFamilySuccessfullyRegistered(*this, family);
        return completion(BEWKFontRegistrationResultRegistered);
    }
    if (!styleManager->isFontAvailable(family)) {
        BookEPUBLog().notice("Skipping #fontReg of #fontFamily '{}' because it is not yet available", OsPublic(family));
        be_fontFamilyFailedToRegister(*this, family);
        return completion(BEWKFontRegistrationResultFailed);
    }
    auto proxy = processPluginProxy();
    if (!proxy) {
        BookEPUBLog().error("Failed to get process plugin/proxy! Unable to #fontReg fontFamily:{}", OsPublic(family));
        BookEPUBLog().fault("Unable to access process plugin failure #fontReg #fontFamily '{}'", OsPublic(family));
        be_fontFamilyFailedToRegister(*this, family);
        return completion(BEWKFontRegistrationResultFailed);
    }
    m_fontsAttemptingRegistration.insert(family);
    BookEPUBLog().notice("Attempting #fontReg of #fontFamily '{}'", OsPublic(family));

    // The reply and the time-out race; whichever comes first completes.
    struct Attempt {
        std::function<void(BEWKFontRegistrationResult)> completion;
        std::shared_ptr<OsCancellable> timeout;
    };
    auto attempt = std::make_shared<Attempt>();
    attempt->completion = std::move(completion);
    std::weak_ptr<BEWKWebView> weakSelf = sharedAs<BEWKWebView>();
    attempt->timeout = OsRunLoop::main().performAfterDelay(OsSeconds(fontRegistrationTimeoutSeconds), [weakSelf, attempt, family] {
        auto done = std::exchange(attempt->completion, nullptr);
        if (!done)
            return;
        BookEPUBLog().error("Timed out waiting for #fontReg of #fontFamily '{}'", OsPublic(family));
        if (auto self = weakSelf.lock())
            self->m_fontsAttemptingRegistration.erase(family);
        done(BEWKFontRegistrationResultFailed);
    });
    proxy->registerFontFamily(family, [weakSelf, attempt, family](bool success) {
        if (attempt->timeout)
            attempt->timeout->cancel();
        auto self = weakSelf.lock();
        auto done = std::exchange(attempt->completion, nullptr);
        if (!self) {
            if (done)
                done(BEWKFontRegistrationResultFailed);
            return;
        }
        self->m_fontsAttemptingRegistration.erase(family);
        if (success) {
            BookEPUBLog().notice("Success #fontReg #fontFamily '{}'", OsPublic(family));
            self->m_registeredFonts.insert(family);
            be_fontFamilySuccessfullyRegistered(*self, family);
        } else {
            BookEPUBLog().error("Failure #fontReg #fontFamily '{}'", OsPublic(family));
            be_fontFamilyFailedToRegister(*self, family);
        }
        if (done)
            done(success ? BEWKFontRegistrationResultRegistered : BEWKFontRegistrationResultFailed);
    });
}

void BEWKWebView::be_processPendingFontRegistration()
{
    if (m_pendingFontRegistrationHandlers.empty())
        return;
    auto pending = std::move(m_pendingFontRegistrationHandlers);
    m_pendingFontRegistrationHandlers.clear();
    for (size_t i = 0; i + 1 < pending.size(); ++i)
        pending[i].fontRegistrationHandler(BEWKFontRegistrationResultSuperseded);
    auto last = std::move(pending.back());
    std::weak_ptr<BEWKWebView> weakSelf = sharedAs<BEWKWebView>();
    OsDispatchQueue::main()->async([weakSelf, last = std::move(last)]() mutable {
        auto self = weakSelf.lock();
        if (!self) {
            last.fontRegistrationHandler(BEWKFontRegistrationResultFailed);
            return;
        }
        BookEPUBLog().notice("Attempting deferred #fontReg of #fontFamily '{}'", OsPublic(last.styleManager->font()));
        be_willProcessDeferredFontRegistration(*self);
        self->be_configureFontWithStyleManager(last.styleManager, std::move(last.fontRegistrationHandler));
    });
}

void be_configureFontWithStyleManager(OsWebView& webView, std::shared_ptr<BEStyleManaging> const& styleManager,
    std::function<void(BEWKFontRegistrationResult)> completion)
{
    if (auto* book = dynamic_cast<BEWKWebView*>(&webView))
        return book->be_configureFontWithStyleManager(styleManager, std::move(completion));
    completion(BEWKFontRegistrationResultFailed);
}

bool be_isFontRegistered(OsWebView& webView, std::string const& family)
{
    auto* book = dynamic_cast<BEWKWebView*>(&webView);
    return book && book->be_isFontRegistered(family);
}
