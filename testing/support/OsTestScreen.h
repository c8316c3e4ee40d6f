#pragma once

// Acting on the key window inside a test as a person would, and looking at
// pictures of it by region rather than against golden images.
#include "OsImage.h"
#include "OsScreenDriver.h"

#include <string>

struct OsTestScreen {
    static void tap(OsPoint point) { (void)OsScreenDriver::tapAt(point); }
    static void drag(OsPoint from, OsPoint to) { (void)OsScreenDriver::dragFromTo(from, to); }
    static void press(std::string const& key) { (void)OsScreenDriver::pressKey(key); }
    // The key window, one pixel per point (empty without a key window), after
    // web views refreshed their snapshots (the main loop runs until they did).
    static OsImage picture(double scale = 1);
};

// The colour at a point (in points) of a picture.
OsColor OsTestColorAt(OsImage const&, OsPoint);
// Whether the region holds drawn detail such as text: enough pixels that
// differ clearly from the region's most common colour.
bool OsTestRegionHasText(OsImage const&, OsRect region);
// Whether two colours agree within a tolerance per component (0...1).
bool OsTestColorsClose(OsColor const&, OsColor const&, double tolerance = 0.03);
