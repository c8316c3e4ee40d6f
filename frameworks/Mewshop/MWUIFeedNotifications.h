#pragma once

// Posted by the store feed: its first content is on screen; its view
// controller left the screen.
inline constexpr char const* MWUIFeedInitialContentReadyNotification = "MWUIFeedInitialContentReadyNotification";
inline constexpr char const* MWUIFeedViewControllerDidDisappearNotification = "MWUIFeedViewControllerDidDisappearNotification";
