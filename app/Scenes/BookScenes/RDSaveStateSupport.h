#pragma once

// Objects that save what they show when the application moves to the
// background or a window closes.
class RDSaveStateSupport {
public:
    virtual ~RDSaveStateSupport() = default;
    virtual void saveStateClosing(bool closing) = 0;
};
