#include "OsScreen.h"

#include "OsDevice.h"

std::shared_ptr<OsScreen> OsScreen::mainScreen()
{
    static std::shared_ptr<OsScreen> screen(new OsScreen);
    return screen;
}

OsRect OsScreen::bounds() const
{
    return OsDevice::screenBounds();
}

OsFloat OsScreen::scale() const
{
    return OsDevice::screenScale();
}

OsInterfaceOrientation OsScreen::interfaceOrientation() const
{
    return OsInterfaceOrientationForDeviceOrientation(OsDevice::orientation());
}

OsTraitCollection OsScreen::traitCollection() const
{
    return OsTraitCollection::forDevice(OsDevice::profile(), interfaceOrientation());
}
