#pragma once

#include "OsApplicationShortcutItem.h"
#include "OsGeometry.h"
#include "OsSceneDelegate.h"
#include "OsTraitCollection.h"

#include <functional>
#include <memory>

class OsWindow;
class OsWindowScene;

// The delegate of a window scene.
class OsWindowSceneDelegate : public OsSceneDelegate {
public:
    // The scene's main window, when the delegate keeps one.
    virtual std::shared_ptr<OsWindow> window() const { return nullptr; }

    // The scene's size, orientation or traits changed; the arguments are the
    // values before the change.
    virtual void windowSceneDidUpdateCoordinateSpace(std::shared_ptr<OsWindowScene> const&,
        OsRect previousCoordinateSpaceBounds, OsInterfaceOrientation previousInterfaceOrientation,
        OsTraitCollection const& previousTraitCollection) { }

    // A quick action was chosen while the scene was connected. The default
    // handles nothing.
    virtual void windowScenePerformActionForShortcutItem(std::shared_ptr<OsWindowScene> const&,
        OsApplicationShortcutItem const&, std::function<void(bool succeeded)> completionHandler)
    {
        if (completionHandler)
            completionHandler(false);
    }
};
