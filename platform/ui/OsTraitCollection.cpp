#include "OsTraitCollection.h"

#include "OsAccessibilitySettings.h"

OsInterfaceOrientation OsInterfaceOrientationForDeviceOrientation(OsDeviceOrientation device)
{
    switch (device) {
    case OsDeviceOrientation::Portrait:
        return OsInterfaceOrientation::Portrait;
    case OsDeviceOrientation::PortraitUpsideDown:
        return OsInterfaceOrientation::PortraitUpsideDown;
    case OsDeviceOrientation::LandscapeLeft:
        return OsInterfaceOrientation::LandscapeRight;
    case OsDeviceOrientation::LandscapeRight:
        return OsInterfaceOrientation::LandscapeLeft;
    default:
        return OsInterfaceOrientation::Unknown;
    }
}

OsTraitCollection OsTraitCollection::forDevice(OsDeviceProfile const& device, OsInterfaceOrientation orientation)
{
    OsTraitCollection traits;
    traits.userInterfaceIdiom = device.idiom;
    traits.userInterfaceStyle = OsUserInterfaceStyle::Light;
    traits.layoutDirection = device.layoutDirection;
    traits.displayScale = device.screenScale;
    traits.preferredContentSizeCategory = OsAccessibilitySettings::preferredContentSizeCategory();
    if (device.idiom == OsUserInterfaceIdiom::Pad) {
        traits.horizontalSizeClass = OsUserInterfaceSizeClass::Regular;
        traits.verticalSizeClass = OsUserInterfaceSizeClass::Regular;
    } else {
        bool landscape = OsInterfaceOrientationIsLandscape(orientation);
        traits.horizontalSizeClass = OsUserInterfaceSizeClass::Compact;
        traits.verticalSizeClass = landscape ? OsUserInterfaceSizeClass::Compact : OsUserInterfaceSizeClass::Regular;
    }
    return traits;
}
