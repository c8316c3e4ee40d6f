#pragma once

#include "BookContentApplicationForegroundState.h"
#include "BookContentLayoutProviding.h"
#include "OsGeometry.h"
#include "OsPublisher.h"

#include <optional>

// The light or dark style of the reader's layout environment.
enum class BookContentUserInterfaceStyle { light, dark };

// What the reader's host tells the engine about its surroundings: the
// interface style and the low-light state, with their changes.
class BookContentHostEnvironmentProviding {
public:
    virtual ~BookContentHostEnvironmentProviding() = default;
    virtual BookContentUserInterfaceStyle userInterfaceStyle() const = 0;
    // The current style first, then every change.
    virtual OsPublisher<BookContentUserInterfaceStyle> userInterfaceStylePublisher() const = 0;
    virtual bool isLowLight() const = 0;
    // The current state first, then every change.
    virtual OsPublisher<bool> isLowLightPublisher() const = 0;

    // The application's foreground state, current value first; none when
    // the host does not report it.
    virtual std::optional<OsPublisher<BookContentApplicationForegroundState>> applicationForegroundStatePublisher() const
    {
        return std::nullopt;
    }
    // When the host is a view: its bounds, current value first.
    virtual std::optional<OsPublisher<OsRect>> hostViewBoundsPublisher() const { return std::nullopt; }
    virtual OsEdgeInsets contentInsets() const { return {}; }
    virtual OsEdgeInsets safeAreaInsets() const { return {}; }
    virtual OsEdgeInsets hostInsets() const { return {}; }
    virtual bool isHostedForSnapshotting() const { return false; }

    // The host's content rectangle, the current one first.
    virtual OsPublisher<OsRect> contentRectPublisher() const { return OsPublisher<OsRect>(); }
    // The size classes and idiom now, and every later change.
    virtual BookContentLayoutEnvironment layoutEnvironment() const { return {}; }
    virtual OsPublisher<BookContentLayoutEnvironment> layoutEnvironmentPublisher() const { return OsPublisher<BookContentLayoutEnvironment>(); }
    // Whether the user is in the middle of a close-book gesture.
    virtual bool closeBookInteracting() const { return false; }

    // The environment as it is at this call, then every change.
    OsPublisher<BookContentLayoutEnvironment> currentLayoutEnvironmentPublisher() const
    {
        return layoutEnvironmentPublisher().prepend(layoutEnvironment());
    }
};
