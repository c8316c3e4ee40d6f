#pragma once

#include "YTDataEvent.h"
#include "YTTracker.h"

#include "OsDispatch.h"
#include "OsObject.h"
#include "OsURL.h"
#include "OsValue.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class YTAnalyticsController;

// Keys the analytics framework exports.
inline constexpr char const* kYTResetAnalyticsUserID = "YTResetAnalyticsUserID";
inline constexpr char const* kYTJitterTimestampEnabled = "YTJitterTimestampEnabled";
inline constexpr char const* kYTJitterTimestampLowerBound = "YTJitterTimestampLowerBound";
inline constexpr char const* kYTJitterTimestampUpperBound = "YTJitterTimestampUpperBound";
inline constexpr char const* kYTBookTreatmentDataDidChange = "kYTBookTreatmentDataDidChange";
inline constexpr char const* YTSessionDataKeyJSVersion = "YTSessionDataKeyJSVersion";
inline constexpr char const* YTSessionDataKeyStoreFrontID = "YTSessionDataKeyStoreFrontID";
inline constexpr char const* YTSessionDataKeyNimbraLoggedIn = "YTSessionDataKeyNimbraLoggedIn";
inline constexpr char const* YTSessionDataKeyTunoraLoggedIn = "YTSessionDataKeyTunoraLoggedIn";
inline constexpr char const* YTSessionDataKeyNimbraDriveOptIn = "YTSessionDataKeyNimbraDriveOptIn";
inline constexpr char const* YTSessionDataKeyLaunchType = "YTSessionDataKeyLaunchType";
inline constexpr char const* YTSessionDataKeyHasWidgets = "YTSessionDataKeyHasWidgets";

// An answer to a session-data question: a plain value or a launch type.
using YTSessionDataValue = std::variant<OsValue, YTLaunchType>;

// Keeps a session of its controller open for as long as it is valid;
// invalidating it (or letting it go) lets the controller close the session.
class YTSessionAssertion : public OsObject {
public:
    ~YTSessionAssertion() override;
    void invalidate();
    bool isValid() const;
    std::string className() const override { return "YTSessionAssertion"; }

private:
    friend class YTAnalyticsController;
    YTSessionAssertion() = default;
    std::weak_ptr<YTAnalyticsController> m_controller;
    mutable std::mutex m_lock;
    bool m_valid { true };
};

class YTAnalyticsControllerDelegate {
public:
    virtual ~YTAnalyticsControllerDelegate() = default;
    virtual void analyticsControllerWillStartSession(YTAnalyticsController&) { }
    virtual void analyticsControllerDidStartSession(YTAnalyticsController&) { }
    virtual void analyticsControllerWillEndSession(YTAnalyticsController&) { }
    virtual void analyticsControllerDidEndSession(YTAnalyticsController&) { }
    // The completion (may be empty) runs once the session was reset.
    virtual void analyticsControllerResetSessionWithCompletion(YTAnalyticsController&, std::function<void()> completion)
    {
        if (completion)
            completion();
    }
};

class YTAnalyticsConfigurationProvider {
public:
    virtual ~YTAnalyticsConfigurationProvider() = default;
    // A null value is no answer.
    virtual OsValue analyticsControllerConfigurationForKey(std::string const& key) = 0;
    virtual std::optional<YTSessionDataValue> analyticsSessionDataForKey(std::string const&) { return std::nullopt; }
    virtual bool analyticsSessionDataIsMainWindow() { return false; }
    virtual bool analyticsSessionDataIsParallel() { return false; }
    virtual std::vector<std::shared_ptr<OsObject>> additionalEventProcessors() { return {}; }
};

// The analytics of one window: its application tracker and its sessions.
// A session is open while any session assertion is valid; the controller
// starts and ends sessions on its own serial queue and calls its delegate
// there.
class YTAnalyticsController : public OsObject {
public:
    static std::shared_ptr<YTAnalyticsController> create();
    ~YTAnalyticsController() override;

    std::shared_ptr<YTAnalyticsControllerDelegate> delegate() const;
    void setDelegate(std::weak_ptr<YTAnalyticsControllerDelegate>);
    std::shared_ptr<YTAnalyticsConfigurationProvider> configurationProvider() const;
    void setConfigurationProvider(std::weak_ptr<YTAnalyticsConfigurationProvider>);
    // Makes the application tracker (reporting to the shared reporter) and
    // reads the configuration. Sessions begin only after it.
    void start();
    bool isStarted() const;
    std::shared_ptr<YTTracker> applicationTracker() const;

    std::shared_ptr<YTSessionAssertion> newSessionAssertion();
    bool isSessionRunning() const;
    // Blocks for at most `seconds` until no session is open; answers
    // whether none is.
    bool waitForSessionEnd(double seconds);
    // Asks the delegate to reset the session (the framework does so when
    // the user's analytics identity changes).
    void resetSessionWithCompletion(std::function<void()> completion);
    std::optional<OsDate> sessionStartTime() const;
    int64_t sessionCount() const;

    // Private identifiers: derived from the content identifier and a secret
    // that resetPrivateData replaces, so no two identities share them.
    void resetPrivateData(std::function<void()> completion);
    std::optional<std::string> contentPrivateIDForContentID(std::string const& contentID) const;
    std::optional<std::string> contentUserIDForContentID(std::string const& contentID) const;
    // Runs the block on the controller's queue once private data is at hand.
    void performAfterPrivateDataFetched(std::function<void()> block);
    int64_t privateDataResetCount() const;

    void setReferralURL(std::optional<OsURL> url, std::optional<std::string> sourceApplication);
    std::optional<OsURL> referralURL() const;
    std::optional<std::string> referralApplication() const;
    void setTreatmentData(OsValue);
    OsValue treatmentData() const;
    void setUserConfiguration(std::shared_ptr<OsObject>);
    std::shared_ptr<OsObject> userConfiguration() const;
    // What the configuration provider answered for the jitter keys at start.
    OsDictionary configuration() const;

    // Session data asked of the provider at every session start, and again
    // on request while a session runs.
    void refreshSessionDataIfActive();
    OsDictionary sessionData() const;
    bool sessionIsMainWindow() const;

    bool launchedFromShortcutItem() const;
    void setLaunchedFromShortcutItem(bool);
    void unsetLaunchedFromShortcutItem() { setLaunchedFromShortcutItem(false); }

    std::string className() const override { return "YTAnalyticsController"; }

private:
    friend class YTSessionAssertion;
    YTAnalyticsController() = default;
    void assertionWasInvalidated();
    void beginSessionIfNeeded();
    void endSessionIfNeeded();
    void collectSessionData();

    OsDispatchQueueRef m_queue;
    mutable std::mutex m_lock;
    std::condition_variable m_sessionChanged;
    std::weak_ptr<YTAnalyticsControllerDelegate> m_delegate;
    std::weak_ptr<YTAnalyticsConfigurationProvider> m_configurationProvider;
    std::shared_ptr<YTTracker> m_applicationTracker;
    bool m_started { false };
    int64_t m_validAssertions { 0 };
    bool m_sessionOpen { false };
    std::optional<OsDate> m_sessionStartTime;
    int64_t m_sessionCount { 0 };
    std::string m_privateSecret;
    std::string m_userSecret;
    int64_t m_privateDataResets { 0 };
    std::optional<OsURL> m_referralURL;
    std::optional<std::string> m_referralApplication;
    OsValue m_treatmentData;
    std::shared_ptr<OsObject> m_userConfiguration;
    OsDictionary m_configuration;
    OsDictionary m_sessionData;
    bool m_isMainWindow { false };
    bool m_launchedFromShortcutItem { false };
    // Keeps the processors the provider named alive for the tracker.
    std::vector<std::shared_ptr<OsObject>> m_eventProcessors;
};
