#pragma once

#include "YTAnalyticsController.h"
#include "YTEventReporter.h"

#include "OsApplication.h"
#include "OsDispatch.h"
#include "OsNotificationCenter.h"
#include "OsObject.h"
#include "OsUserDefaults.h"

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

class RDAppAnalyticsManager;
class RDAppLaunchCoordinating;
class RDAppSceneManager;
class RDEngagementManager;
class RDLibrary;
class RDPersonalizationEventController;
class RDSceneController;
struct RDLibraryAsset;

// What the window's analytics manager asks of its scene controller.
class RDAppAnalyticsManagerDelegate {
public:
    virtual ~RDAppAnalyticsManagerDelegate() = default;
    virtual std::shared_ptr<RDLibrary> analyticsManagerLibrary(RDAppAnalyticsManager&) = 0;
    virtual std::shared_ptr<RDAppSceneManager> analyticsManagerSceneManager(RDAppAnalyticsManager&) = 0;
    virtual std::shared_ptr<RDSceneController> analyticsManagerSceneController(RDAppAnalyticsManager&) = 0;
    // End the running session now.
    virtual void analyticsManagerForceEndSession(RDAppAnalyticsManager&) = 0;
    // A session was started again after a reset.
    virtual void analyticsManagerDidRestoreSession(RDAppAnalyticsManager&) = 0;
    virtual std::shared_ptr<RDAppLaunchCoordinating> appLaunchCoordinator(RDAppAnalyticsManager&) = 0;
};

inline constexpr char const* YTTrackerSessionChanged = "YTTrackerSessionChanged";

// The analytics of one window: its analytics controller, the sessions it
// opens while the window is in the foreground, the reading and listening
// totals a session reports at its end, and the picture of the library each
// session reports once. Each scene controller makes its own.
class RDAppAnalyticsManager : public OsObject,
                              public YTAnalyticsControllerDelegate,
                              public YTAnalyticsConfigurationProvider,
                              public YTEventReporterDataProvider {
public:
    static std::shared_ptr<RDAppAnalyticsManager> create();
    ~RDAppAnalyticsManager() override;

    std::shared_ptr<RDAppAnalyticsManagerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<RDAppAnalyticsManagerDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<RDLibrary> mainLibrary();
    std::shared_ptr<RDAppSceneManager> sceneManager();

    void analyticsSetupTracking();
    void analyticsStartSession();
    void analyticsEndSession();
    void appWillTerminate();
    void terminateSession();
    void analyticsSetReferralURL(std::optional<OsURL> url, std::optional<std::string> sourceApplication);
    // Runs the block once a session has started (at once while one runs).
    void evaluateBlockAfterSessionStart(std::function<void()> block);
    void setupPersonalizationEventControllerWithEngagementManager(std::shared_ptr<RDEngagementManager> const&);
    void updateTreatmentData();
    void onTreatmentDataChange(OsNotification const&);

    std::shared_ptr<YTAnalyticsController> analyticsController() const;
    std::set<std::string> analyticsAccumulatedReadIDs() const;
    std::set<std::string> analyticsAccumulatedListenIDs() const;
    double analyticsAccumulatedReadTime() const;
    void setAnalyticsAccumulatedReadTime(double);
    double analyticsAccumulatedListenTime() const;
    void setAnalyticsAccumulatedListenTime(double);
    // What the session host adds: the time, and the book among the session's.
    void addReadTime(std::string const& contentID, double seconds);
    void addListenTime(std::string const& contentID, double seconds);
    std::shared_ptr<YTSessionAssertion> analyticsSessionAssertion() const;
    std::shared_ptr<RDPersonalizationEventController> const& personalizationEventController() const { return m_personalizationEventController; }
    bool isColdLaunched() const;
    bool didStartFirstSession() const;
    OsBackgroundTaskIdentifier analyticsBackgroundTaskIdentifier() const;
    bool isAfterSessionStartQueueRunning() const;

    // YTAnalyticsControllerDelegate
    void analyticsControllerWillStartSession(YTAnalyticsController&) override;
    void analyticsControllerDidStartSession(YTAnalyticsController&) override;
    void analyticsControllerWillEndSession(YTAnalyticsController&) override;
    void analyticsControllerDidEndSession(YTAnalyticsController&) override;
    void analyticsControllerResetSessionWithCompletion(YTAnalyticsController&, std::function<void()> completion) override;
    // YTAnalyticsConfigurationProvider
    OsValue analyticsControllerConfigurationForKey(std::string const& key) override;
    std::optional<YTSessionDataValue> analyticsSessionDataForKey(std::string const& key) override;
    bool analyticsSessionDataIsMainWindow() override;
    bool analyticsSessionDataIsParallel() override { return false; }
    std::vector<std::shared_ptr<OsObject>> additionalEventProcessors() override;
    // YTEventReporterDataProvider
    std::optional<int64_t> eventReporterPageCountForPDFContentID(YTEventReporter&, std::string const& contentID) override;

    std::string className() const override { return "RDAppAnalyticsManager"; }

private:
    RDAppAnalyticsManager() = default;
    void mqAnalyticsEndSession();
    void pushCurrentOrientationData(YTTracker&);
    std::shared_ptr<YTDataEvent const> currentOrientationData() const;
    void resetUserDefaultsValueChanged(OsValue const& newValue);
    void startInitialAppStateQuery(OsDate sessionStartTime);
    void getFromLibraryAssetProviderReadingNowData(std::shared_ptr<RDLibrary> const&,
        std::function<void(std::shared_ptr<YTDataEvent const>)> completion);
    void currentProgressForAudiobookAsset(RDLibraryAsset const&, std::function<void(double)> completion);

    bool m_coldLaunched { true };
    bool m_didStartFirstSession { false };
    OsUnfairLock m_analyticsLock;
    std::weak_ptr<RDAppAnalyticsManagerDelegate> m_delegate;
    std::shared_ptr<YTAnalyticsController> m_analyticsController;
    std::set<std::string> m_analyticsAccumulatedReadIDs;
    std::set<std::string> m_analyticsAccumulatedListenIDs;
    double m_analyticsAccumulatedReadTime { 0 };
    double m_analyticsAccumulatedListenTime { 0 };
    std::shared_ptr<YTSessionAssertion> m_analyticsSessionAssertion;
    OsBackgroundTaskIdentifier m_analyticsBackgroundTaskIdentifier { OsBackgroundTaskInvalid };
    OsDispatchQueueRef m_afterSessionStartQueue;
    bool m_afterSessionStartQueueRunning { false };
    bool m_registeredDragMonitor { false };
    OsNotificationObserverRef m_deviceOrentationDidChangeObserver;
    std::shared_ptr<RDPersonalizationEventController> m_personalizationEventController;
    OsUserDefaultsObservationRef m_resetUserIDObservation;
    // Guards the fields the controller's callbacks, the session host and
    // the main thread share.
    mutable std::mutex m_stateLock;
};
