#pragma once

#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"
#include "ScrubberState.h"

#include <memory>

class OsView;
class PlatformViewProvider;

// The book's shared copy of the scrubber's mode, and the way to the live
// content's platform view for the first picture of a chapter scrub.
class ScrubberStatePublisher : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<ScrubberStatePublisher> create(std::shared_ptr<PlatformViewProvider> bookContentViewProxy);

    std::shared_ptr<PlatformViewProvider> const& bookContentViewProxy() const { return m_bookContentViewProxy; }
    OsPublished<ScrubberState> scrubberState { this, ScrubberState::idle };

    // A snapshot of the content as it is shown now, or an empty view when
    // there is no content view or it gives no snapshot.
    std::shared_ptr<OsView> makeSnapshotView() const;

private:
    explicit ScrubberStatePublisher(std::shared_ptr<PlatformViewProvider>);
    std::shared_ptr<PlatformViewProvider> m_bookContentViewProxy;
};
