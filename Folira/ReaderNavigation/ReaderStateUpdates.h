#pragma once

#include "BEBookLayoutMode.h"
#include "BookReaderDataManager.h"
#include "BookThemeTypes.h"

class BookThemeEntity;

// The two rules that keep the reader data manager's state current. Each
// takes the whole state and gives the whole new state, which the manager
// sends to its subscribers even when nothing changed.

// For each published theme: dark appearance is on exactly when the user's
// appearance setting is dark (matching the device or the surroundings
// counts as not dark, whatever the device shows), and the theme's canonical
// identifier is its parent's when it has one. The scroll flag stays.
BookReaderDataManagerState readerStateApplyingTheme(BookReaderDataManagerState, BookThemeEntity const&, ThemeAppearance);
// For each layout mode: continuous scrolling for the two scrolling modes.
// The other two fields stay.
BookReaderDataManagerState readerStateApplyingLayoutMode(BookReaderDataManagerState, BEBookLayoutMode);
