#include "ReaderStateUpdates.h"

#include "BookThemeEntity.h"

BookReaderDataManagerState readerStateApplyingTheme(BookReaderDataManagerState state, BookThemeEntity const& theme, ThemeAppearance appearance)
{
    state.isDarkAppearanceEnabled = appearance == ThemeAppearance::dark;
    state.canonicalThemeID = theme.canonicalID();
    return state;
}

BookReaderDataManagerState readerStateApplyingLayoutMode(BookReaderDataManagerState state, BEBookLayoutMode mode)
{
    state.isContinuousScrollEnabled = isScroll(mode);
    return state;
}
