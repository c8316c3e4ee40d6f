#include "OsWindowScene.h"

#include "OsScreen.h"
#include "OsWindow.h"
#include "OsWindowSceneDelegate.h"

#include <algorithm>

std::shared_ptr<OsWindowScene> OsWindowScene::create()
{
    return std::shared_ptr<OsWindowScene>(new OsWindowScene);
}

std::vector<std::shared_ptr<OsWindow>> OsWindowScene::windows() const
{
    std::vector<std::shared_ptr<OsWindow>> windows;
    for (auto& weak : m_windows) {
        if (auto window = weak.lock())
            windows.push_back(window);
    }
    return windows;
}

bool OsWindowScene::isKeyWindowScene() const
{
    auto key = OsWindow::keyWindow();
    return key && key->windowScene().get() == this;
}

std::shared_ptr<OsScreen> OsWindowScene::screen() const
{
    return OsScreen::mainScreen();
}

OsInterfaceOrientation OsWindowScene::interfaceOrientation() const
{
    return m_orientationOverride.value_or(screen()->interfaceOrientation());
}

OsTraitCollection OsWindowScene::traitCollection() const
{
    return OsTraitCollection::forDevice(OsDevice::profile(), interfaceOrientation());
}

OsRect OsWindowScene::coordinateSpaceBounds() const
{
    OsRect bounds = screen()->bounds();
    bool screenLandscape = bounds.size.width > bounds.size.height;
    bool sceneLandscape = OsInterfaceOrientationIsLandscape(interfaceOrientation());
    if (interfaceOrientation() != OsInterfaceOrientation::Unknown && screenLandscape != sceneLandscape)
        std::swap(bounds.size.width, bounds.size.height);
    return bounds;
}

void OsWindowScene::setInterfaceOrientationForTesting(OsInterfaceOrientation orientation)
{
    OsRect previousBounds = coordinateSpaceBounds();
    OsInterfaceOrientation previousOrientation = interfaceOrientation();
    OsTraitCollection previousTraits = traitCollection();
    m_orientationOverride = orientation;
    if (previousOrientation == orientation)
        return;
    for (auto& window : windows())
        window->setFrame(coordinateSpaceBounds());
    if (auto windowDelegate = std::dynamic_pointer_cast<OsWindowSceneDelegate>(delegate()))
        windowDelegate->windowSceneDidUpdateCoordinateSpace(sharedAs<OsWindowScene>(), previousBounds,
            previousOrientation, previousTraits);
}

void OsWindowScene::addWindow(std::shared_ptr<OsWindow> const& window)
{
    removeWindow(window.get());
    m_windows.push_back(window);
}

void OsWindowScene::removeWindow(OsWindow* window)
{
    std::erase_if(m_windows, [&](auto const& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == window;
    });
    if (m_keyWindow.lock().get() == window)
        m_keyWindow.reset();
}
