#include "ContentLayoutShapes.h"

#include "BookContentLayoutProviding.h"
#include "BookTheme.h"
#include "BookThemeMutableEntity.h"

bool isPortrait2UP(BookContentLayoutProviding const& layout)
{
    auto size = layout.availableSize();
    if (!(size.width < size.height))
        return false;
    return layout.columnCount() > 1;
}

bool isLandscape1UP(BookContentLayoutProviding const& layout)
{
    auto size = layout.availableSize();
    if (size.width < size.height)
        return false;
    return layout.columnCount() == 1;
}

std::shared_ptr<BookThemeMutableEntity> BookThemeMutableEntity::firstTheme()
{
    return BookTheme::presets().front();
}
