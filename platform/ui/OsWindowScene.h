#pragma once

#include "OsGeometry.h"
#include "OsScene.h"
#include "OsSceneSizeRestrictions.h"
#include "OsTraitCollection.h"

#include <memory>
#include <optional>
#include <vector>

class OsScreen;
class OsWindow;

// A scene that shows windows on the screen. It covers the whole screen in
// the current interface orientation.
class OsWindowScene : public OsScene {
public:
    static std::shared_ptr<OsWindowScene> create();

    // Windows of the scene, in the order they joined it.
    std::vector<std::shared_ptr<OsWindow>> windows() const;
    std::shared_ptr<OsWindow> keyWindow() const { return m_keyWindow.lock(); }
    // Whether the application's key window is in this scene.
    bool isKeyWindowScene() const;

    std::shared_ptr<OsScreen> screen() const;
    OsInterfaceOrientation interfaceOrientation() const;
    OsTraitCollection traitCollection() const;
    OsRect coordinateSpaceBounds() const;

    OsSceneSizeRestrictions const& sizeRestrictions() const { return m_sizeRestrictions; }
    OsSceneSizeRestrictions& sizeRestrictions() { return m_sizeRestrictions; }

    // As if the device turned: the scene and its windows take the new
    // orientation's bounds, and the delegate hears of the change.
    void setInterfaceOrientationForTesting(OsInterfaceOrientation);

protected:
    OsWindowScene() = default;

private:
    friend class OsWindow;
    void addWindow(std::shared_ptr<OsWindow> const&);
    void removeWindow(OsWindow*);

    std::vector<std::weak_ptr<OsWindow>> m_windows;
    std::weak_ptr<OsWindow> m_keyWindow;
    std::optional<OsInterfaceOrientation> m_orientationOverride;
    OsSceneSizeRestrictions m_sizeRestrictions;
};
