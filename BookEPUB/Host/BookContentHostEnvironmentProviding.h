#pragma once

#include "OsPublisher.h"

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
};
