#pragma once

// Posted by the root-bar coordinator when the user switches root-bar items,
// and when the root view controller leaves the screen.
inline constexpr char const* RDRootBarCoordinatorDidSwitchRootBarItemNotification = "didSwitchRootBarItemNotification";
inline constexpr char const* RDRootBarCoordinatorRootViewControllerDidDisappearNotification = "rootViewControllerDidDisappearNotification";
