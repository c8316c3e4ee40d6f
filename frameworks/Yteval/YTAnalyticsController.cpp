#include "YTAnalyticsController.h"

#include "YTEventReporter.h"

#include "OsDigest.h"
#include "OsLog.h"
#include "OsUUID.h"

namespace YTAnalyticsControllerDetail {
OsLog const& log()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "YTAnalyticsController");
    return *log;
}
std::string identifierFor(std::string const& secret, std::string const& contentID)
{
    return OsDigestHex(OsDigestAlgorithm::SHA256, secret + "\n" + contentID);
}
}

// MARK: - Assertion

YTSessionAssertion::~YTSessionAssertion()
{
    invalidate();
}

void YTSessionAssertion::invalidate()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_valid)
            return;
        m_valid = false;
    }
    if (auto controller = m_controller.lock())
        controller->assertionWasInvalidated();
}

bool YTSessionAssertion::isValid() const
{
    std::lock_guard lock(m_lock);
    return m_valid;
}

// MARK: - Controller

std::shared_ptr<YTAnalyticsController> YTAnalyticsController::create()
{
    auto controller = std::shared_ptr<YTAnalyticsController>(new YTAnalyticsController);
    controller->m_queue = OsDispatchQueue::createSerial("YTAnalyticsController", OsQoSClass::Utility);
    controller->m_privateSecret = OsUUID::random().uuidString();
    controller->m_userSecret = OsUUID::random().uuidString();
    return controller;
}

YTAnalyticsController::~YTAnalyticsController() = default;

std::shared_ptr<YTAnalyticsControllerDelegate> YTAnalyticsController::delegate() const
{
    std::lock_guard lock(m_lock);
    return m_delegate.lock();
}

void YTAnalyticsController::setDelegate(std::weak_ptr<YTAnalyticsControllerDelegate> delegate)
{
    std::lock_guard lock(m_lock);
    m_delegate = std::move(delegate);
}

std::shared_ptr<YTAnalyticsConfigurationProvider> YTAnalyticsController::configurationProvider() const
{
    std::lock_guard lock(m_lock);
    return m_configurationProvider.lock();
}

void YTAnalyticsController::setConfigurationProvider(std::weak_ptr<YTAnalyticsConfigurationProvider> provider)
{
    std::lock_guard lock(m_lock);
    m_configurationProvider = std::move(provider);
}

void YTAnalyticsController::start()
{
    auto tracker = YTTracker::create("Application", YTEventReporter::sharedInstance());
    OsDictionary configuration;
    std::vector<std::shared_ptr<OsObject>> processors;
    if (auto provider = configurationProvider()) {
        for (auto const* key : { kYTJitterTimestampEnabled, kYTJitterTimestampLowerBound, kYTJitterTimestampUpperBound }) {
            auto value = provider->analyticsControllerConfigurationForKey(key);
            if (!value.isNull())
                configuration.set(key, std::move(value));
        }
        processors = provider->additionalEventProcessors();
    }
    for (auto const& object : processors)
        if (auto processor = std::dynamic_pointer_cast<YTEventProcessor>(object))
            tracker->addEventProcessor(processor);
    std::lock_guard lock(m_lock);
    if (m_started)
        return;
    m_started = true;
    m_applicationTracker = std::move(tracker);
    m_configuration = std::move(configuration);
    m_eventProcessors = std::move(processors);
    if (m_validAssertions > 0)
        m_queue->async([weak = weakAs<YTAnalyticsController>()] {
            if (auto self = weak.lock())
                self->beginSessionIfNeeded();
        });
}

bool YTAnalyticsController::isStarted() const
{
    std::lock_guard lock(m_lock);
    return m_started;
}

std::shared_ptr<YTTracker> YTAnalyticsController::applicationTracker() const
{
    std::lock_guard lock(m_lock);
    return m_applicationTracker;
}

std::shared_ptr<YTSessionAssertion> YTAnalyticsController::newSessionAssertion()
{
    auto assertion = std::shared_ptr<YTSessionAssertion>(new YTSessionAssertion);
    assertion->m_controller = weakAs<YTAnalyticsController>();
    std::lock_guard lock(m_lock);
    if (++m_validAssertions == 1)
        m_queue->async([weak = weakAs<YTAnalyticsController>()] {
            if (auto self = weak.lock())
                self->beginSessionIfNeeded();
        });
    return assertion;
}

void YTAnalyticsController::assertionWasInvalidated()
{
    std::lock_guard lock(m_lock);
    if (m_validAssertions > 0 && --m_validAssertions == 0)
        m_queue->async([weak = weakAs<YTAnalyticsController>()] {
            if (auto self = weak.lock())
                self->endSessionIfNeeded();
        });
}

void YTAnalyticsController::beginSessionIfNeeded()
{
    {
        std::lock_guard lock(m_lock);
        if (!m_started || m_validAssertions == 0 || m_sessionOpen)
            return;
        m_sessionOpen = true;
    }
    auto delegate = this->delegate();
    if (delegate)
        delegate->analyticsControllerWillStartSession(*this);
    {
        std::lock_guard lock(m_lock);
        m_sessionStartTime = OsDate::now();
        ++m_sessionCount;
    }
    collectSessionData();
    YTAnalyticsControllerDetail::log().info("Session started");
    if (auto tracker = applicationTracker())
        tracker->sessionDidChange(1);
    if (delegate)
        delegate->analyticsControllerDidStartSession(*this);
}

void YTAnalyticsController::endSessionIfNeeded()
{
    {
        std::lock_guard lock(m_lock);
        if (m_validAssertions > 0 || !m_sessionOpen || !m_sessionStartTime)
            return;
    }
    auto delegate = this->delegate();
    if (delegate)
        delegate->analyticsControllerWillEndSession(*this);
    auto tracker = applicationTracker();
    if (tracker)
        tracker->submitTimedEventType(YTAppSessionEndEvent);
    {
        std::lock_guard lock(m_lock);
        m_sessionStartTime.reset();
    }
    YTAnalyticsControllerDetail::log().info("Session ended");
    if (tracker)
        tracker->sessionDidChange(2);
    if (delegate)
        delegate->analyticsControllerDidEndSession(*this);
    bool reopen = false;
    {
        std::lock_guard lock(m_lock);
        m_sessionOpen = false;
        reopen = m_validAssertions > 0;
    }
    m_sessionChanged.notify_all();
    // An assertion taken while the session was closing opens the next one.
    if (reopen)
        beginSessionIfNeeded();
}

bool YTAnalyticsController::waitForSessionEnd(double seconds)
{
    std::unique_lock lock(m_lock);
    auto ended = [&] { return m_validAssertions == 0 && !m_sessionOpen; };
    if (seconds <= 0)
        return ended();
    return m_sessionChanged.wait_for(lock, std::chrono::duration<double>(seconds), ended);
}

void YTAnalyticsController::resetSessionWithCompletion(std::function<void()> completion)
{
    if (auto delegate = this->delegate())
        return delegate->analyticsControllerResetSessionWithCompletion(*this, std::move(completion));
    if (completion)
        completion();
}

std::optional<OsDate> YTAnalyticsController::sessionStartTime() const
{
    std::lock_guard lock(m_lock);
    return m_sessionStartTime;
}

int64_t YTAnalyticsController::sessionCount() const
{
    std::lock_guard lock(m_lock);
    return m_sessionCount;
}

bool YTAnalyticsController::isSessionRunning() const
{
    std::lock_guard lock(m_lock);
    return m_sessionStartTime.has_value();
}

void YTAnalyticsController::resetPrivateData(std::function<void()> completion)
{
    {
        std::lock_guard lock(m_lock);
        m_privateSecret = OsUUID::random().uuidString();
        m_userSecret = OsUUID::random().uuidString();
        ++m_privateDataResets;
    }
    YTAnalyticsControllerDetail::log().notice("Private analytics data reset");
    if (completion)
        m_queue->async(std::move(completion));
}

int64_t YTAnalyticsController::privateDataResetCount() const
{
    std::lock_guard lock(m_lock);
    return m_privateDataResets;
}

std::optional<std::string> YTAnalyticsController::contentPrivateIDForContentID(std::string const& contentID) const
{
    if (contentID.empty())
        return std::nullopt;
    std::lock_guard lock(m_lock);
    return YTAnalyticsControllerDetail::identifierFor(m_privateSecret, contentID);
}

std::optional<std::string> YTAnalyticsController::contentUserIDForContentID(std::string const& contentID) const
{
    if (contentID.empty())
        return std::nullopt;
    std::lock_guard lock(m_lock);
    return YTAnalyticsControllerDetail::identifierFor(m_userSecret, contentID);
}

void YTAnalyticsController::performAfterPrivateDataFetched(std::function<void()> block)
{
    if (block)
        m_queue->async(std::move(block));
}

void YTAnalyticsController::setReferralURL(std::optional<OsURL> url, std::optional<std::string> sourceApplication)
{
    std::lock_guard lock(m_lock);
    m_referralURL = std::move(url);
    m_referralApplication = std::move(sourceApplication);
}

std::optional<OsURL> YTAnalyticsController::referralURL() const
{
    std::lock_guard lock(m_lock);
    return m_referralURL;
}

std::optional<std::string> YTAnalyticsController::referralApplication() const
{
    std::lock_guard lock(m_lock);
    return m_referralApplication;
}

void YTAnalyticsController::setTreatmentData(OsValue data)
{
    std::lock_guard lock(m_lock);
    m_treatmentData = std::move(data);
}

OsValue YTAnalyticsController::treatmentData() const
{
    std::lock_guard lock(m_lock);
    return m_treatmentData;
}

void YTAnalyticsController::setUserConfiguration(std::shared_ptr<OsObject> configuration)
{
    std::lock_guard lock(m_lock);
    m_userConfiguration = std::move(configuration);
}

std::shared_ptr<OsObject> YTAnalyticsController::userConfiguration() const
{
    std::lock_guard lock(m_lock);
    return m_userConfiguration;
}

OsDictionary YTAnalyticsController::configuration() const
{
    std::lock_guard lock(m_lock);
    return m_configuration;
}

void YTAnalyticsController::refreshSessionDataIfActive()
{
    m_queue->async([weak = weakAs<YTAnalyticsController>()] {
        auto self = weak.lock();
        if (self && self->isSessionRunning())
            self->collectSessionData();
    });
}

void YTAnalyticsController::collectSessionData()
{
    // The provider reads application state that lives on the main thread.
    if (!OsDispatchQueue::isMainThread()) {
        OsDispatchQueue::main()->async([weak = weakAs<YTAnalyticsController>()] {
            if (auto self = weak.lock())
                self->collectSessionData();
        });
        return;
    }
    auto provider = configurationProvider();
    if (!provider)
        return;
    OsDictionary data;
    for (auto const* key : { YTSessionDataKeyJSVersion, YTSessionDataKeyStoreFrontID, YTSessionDataKeyNimbraLoggedIn,
             YTSessionDataKeyTunoraLoggedIn, YTSessionDataKeyNimbraDriveOptIn, YTSessionDataKeyLaunchType, YTSessionDataKeyHasWidgets }) {
        auto answer = provider->analyticsSessionDataForKey(key);
        if (!answer)
            continue;
        if (auto const* launch = std::get_if<YTLaunchType>(&*answer))
            data.set(key, launch->launchType);
        else if (auto const& value = std::get<OsValue>(*answer); !value.isNull())
            data.set(key, value);
    }
    bool isMainWindow = provider->analyticsSessionDataIsMainWindow();
    bool isParallel = provider->analyticsSessionDataIsParallel();
    data.set("isMainWindow", isMainWindow);
    data.set("isParallel", isParallel);
    std::lock_guard lock(m_lock);
    m_sessionData = std::move(data);
    m_isMainWindow = isMainWindow;
}

OsDictionary YTAnalyticsController::sessionData() const
{
    std::lock_guard lock(m_lock);
    return m_sessionData;
}

bool YTAnalyticsController::sessionIsMainWindow() const
{
    std::lock_guard lock(m_lock);
    return m_isMainWindow;
}

bool YTAnalyticsController::launchedFromShortcutItem() const
{
    std::lock_guard lock(m_lock);
    return m_launchedFromShortcutItem;
}

void YTAnalyticsController::setLaunchedFromShortcutItem(bool value)
{
    std::lock_guard lock(m_lock);
    m_launchedFromShortcutItem = value;
}
