#pragma once

#include "HXTransaction.h"

#include "OsApplication.h"

#include <functional>
#include <mutex>

class OsViewController;
class RDStoreController;

inline constexpr char const* RDApplicationWillTakeSnapshotNotification = "RDApplicationWillTakeSnapshot";
inline constexpr char const* RDApplicationDidTakeSnapshotNotification = "RDApplicationDidTakeSnapshot";

// Accessibility values assigned when accessibility is initialised.
extern uint64_t RDAccessibilityTraitBookContent;
extern uint64_t RDAccessibilityTraitZoom;
extern uint32_t RDAccessibilityWebPageLoadedNotification;

// The program's application object: the platform's application plus the
// services the reader plug-ins ask of the application (presenting for a
// transaction, the store controller, the build version).
class RDApplication : public OsApplication {
public:
    static constexpr char const* registeredClassName = "RDApplication";
    static std::shared_ptr<RDApplication> create();

    // The value after the first launch argument equal to the name, read as a
    // 32-bit integer (0 when not a number); OsNotFound when the name is
    // missing or is the last argument.
    static int64_t intValueForProcessArgument(std::string const& name);
    static int64_t intValueForProcessArgument(std::string const& name, std::vector<std::string> const& arguments);

    std::string osBuildVersion();
    bool isRunningInStoreDemoMode() const { return OsApplication::isRunningInStoreDemoMode(); }
    bool isConnectedToInternet() const;
    std::shared_ptr<RDStoreController> clientApplicationController() const;

    void presentViewController(std::shared_ptr<OsViewController> const&, std::shared_ptr<HXTransaction> const&, bool animated,
        std::function<void()> completion);
    void presentViewControllerOverMainCanvas(std::shared_ptr<OsViewController> const&, bool animated, std::function<void()> completion);
    std::shared_ptr<OsViewController> mainViewControllerForTransaction(std::shared_ptr<HXTransaction> const&) const;

    void prepareForDefaultImageSnapshotForScreen(std::shared_ptr<OsScreen> const&) override;
    // Installs the program's accessibility safe categories (41 at once, two
    // more for the web engine six seconds later) and, when the
    // accessibility preference "ReportValidationErrors" is on, reports what
    // they rely on that is missing.
    void accessibilityInitialize() override;
    static std::vector<std::string> const& accessibilitySafeCategoryNames();
    // Actions no responder of the chain took go to the application
    // delegate's action handlers (its action-target look-up).
    std::shared_ptr<OsResponder> targetForActionWithSender(OsSelector const& action, std::shared_ptr<OsObject> const& sender) override;
    std::string className() const override { return registeredClassName; }

private:
    RDApplication() = default;
    void loadWebEngineOverrides();
    std::mutex m_lock;
    std::string m_osBuildVersion;
};
