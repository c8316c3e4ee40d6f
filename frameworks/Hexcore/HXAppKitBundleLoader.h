#pragma once

#include "OsObject.h"
#include "OsURL.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class OsWindow;

// The principal class of the platform's optional desktop-class bundle: the
// desktop open panel, the keyboard-shortcut help and window tabbing.
class HXQuarnelBundleClass : public OsObject {
public:
    using OpenPanelCompletion = std::function<void(bool ok, std::vector<OsURL> urls)>;
    virtual void showOpenPanelInWindow(std::shared_ptr<OsWindow> const& window, std::string const& title, std::string const& prompt,
        std::vector<std::string> const& allowedContentTypes, bool canChooseFiles, bool canChooseDirectories,
        bool allowsMultipleSelection, OpenPanelCompletion completion) = 0;
    virtual void openKeyboardShortcuts() = 0;
    virtual void setAllowsAutomaticWindowTabbing(bool) = 0;
};

// Loads the desktop-class bundle. This platform ships none, so the class is
// absent and what needs it stays off; a host that provides one installs it.
class HXAppKitBundleLoader {
public:
    static std::shared_ptr<HXQuarnelBundleClass> quarnelBundleClass();
    static void setQuarnelBundleClass(std::shared_ptr<HXQuarnelBundleClass>);
};
