#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

class OsViewController;

// One screen of the welcome sequence. The item's screen calls the completion
// once when it is done, with the identifier of a tab to show or nothing.
class MWUIWelcomeScreenItem {
public:
    using Completion = std::function<void(std::optional<std::string> tabIdentifier)>;

    virtual ~MWUIWelcomeScreenItem() = default;
    virtual bool welcomeScreenShouldShow() = 0;
    virtual bool welcomeScreenShouldDisplayNavigationBar() = 0;
    virtual std::shared_ptr<OsViewController> welcomeScreenViewControllerWithCompletion(Completion) = 0;
    // Optional.
    virtual void welcomeScreenViewControllerDidDismiss() { }
    virtual bool respondsToConfigureWithLastScreen() const { return false; }
    virtual void welcomeScreenViewControllerConfigureWithLastScreen(std::shared_ptr<OsViewController> const&, bool) { }
};
