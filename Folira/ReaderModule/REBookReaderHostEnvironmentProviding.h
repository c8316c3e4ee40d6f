#pragma once

#include "OsGeometry.h"
#include "OsPublisher.h"
#include "OsTraitCollection.h"

// The place where the reader is shown: its geometry, its traits and the
// application's foreground state, as the reader's container reports them.
class REBookReaderHostEnvironmentProviding {
public:
    virtual ~REBookReaderHostEnvironmentProviding() = default;
    virtual OsRect frame() const = 0;
    virtual void setFrame(OsRect) = 0;
    virtual OsEdgeInsets safeAreaInsets() const = 0;
    virtual void setSafeAreaInsets(OsEdgeInsets) = 0;
    virtual OsTraitCollection traitCollection() const = 0;
    virtual void setTraitCollection(OsTraitCollection const&) = 0;
    virtual double defaultStatusBarHeight() const = 0;
    virtual bool isHostedForSnapshotting() const = 0;
    virtual void willEnterForeground() = 0;
    virtual void didEnterBackground() = 0;
};

// The same environment as publishers: each gives its current value to a new
// subscriber at once, then every value published.
class BookReaderSubscribableHostEnvironmentProviding {
public:
    virtual ~BookReaderSubscribableHostEnvironmentProviding() = default;
    virtual OsPublisher<OsRect> framePublisher() const = 0;
    virtual OsPublisher<OsEdgeInsets> safeAreaInsetsPublisher() const = 0;
    virtual OsPublisher<OsTraitCollection> traitCollectionPublisher() const = 0;
};

// Both at once: what the reader's layout controller is given.
class BookReaderHostEnvironment : public REBookReaderHostEnvironmentProviding, public BookReaderSubscribableHostEnvironmentProviding {
};
