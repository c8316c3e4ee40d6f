#pragma once

#include "MainToolbar.h"

#include <vector>

class OsNavigationItem;

// A navigation item as the main toolbar's items: its left buttons, its
// title and its right buttons, in that order, each only when it has some.
std::vector<MainToolbar::Item> toolbarContent(OsNavigationItem const&);
