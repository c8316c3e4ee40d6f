#pragma once

#include "OsGeometry.h"
#include "OsPublisher.h"

class OsView;

// The reader's info bar frame, which the content's header labels follow.
class InfoBarFrameProvider {
public:
    virtual ~InfoBarFrameProvider() = default;
    // The frame in the provider's coordinates, the current one first.
    virtual OsPublisher<OsRect> infoBarFramePublisher() const = 0;
    // The rectangle from the provider's view into the given view's
    // coordinates; unchanged when the provider's view is gone or not loaded.
    virtual OsRect convertInfoBarFrame(OsRect, OsView const& to) const = 0;
};
