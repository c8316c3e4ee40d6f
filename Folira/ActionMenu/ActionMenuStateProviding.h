#pragma once

#include "OsPublisher.h"
#include "ScrubberState.h"

// The floating action menu's state as the reader shell reads and sets it.
class ActionMenuStateProviding {
public:
    virtual ~ActionMenuStateProviding() = default;
    virtual bool userDidInteractWithActionMenuItem() const = 0;
    virtual void setUserDidInteractWithActionMenuItem(bool) = 0;
    // True moves the menu to its closed state, false to its open one.
    virtual bool closed() const = 0;
    virtual void setClosed(bool) = 0;
    virtual OsPublisher<bool> closedPublisher() const = 0;
    virtual bool isHalfSheetPresentationOpen() const = 0;
    virtual void setIsHalfSheetPresentationOpen(bool) = 0;
    virtual bool isModalPresentationOpen() const = 0;
    virtual void setIsModalPresentationOpen(bool) = 0;
    virtual OsPublisher<bool> isModalPresentationOpenPublisher() const = 0;
    virtual OsPublisher<ScrubberState> scrubberStatePublisher() const = 0;
};
