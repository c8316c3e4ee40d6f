#pragma once

#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <memory>

class LocationControlling;

// Carries out the action menu's jumps to a book page: one page away is a
// normal page turn, farther away an animated flip.
class BookActionMediator : public OsObject {
public:
    // The current page number comes from the action menu's state; a flip
    // from one page to another is the menu's animation.
    using CurrentPageNumber = std::function<int64_t()>;
    using Flip = std::function<void(int64_t from, int64_t to)>;

    // Made with the current-location controller, the mediator registers
    // itself there.
    static std::shared_ptr<BookActionMediator> create(std::shared_ptr<LocationControlling>, CurrentPageNumber, Flip);

    void jumpToPageNumber(int64_t pageNumber);

private:
    BookActionMediator(std::shared_ptr<LocationControlling>, CurrentPageNumber, Flip);
    std::shared_ptr<LocationControlling> m_locationController;
    CurrentPageNumber m_currentPageNumber;
    Flip m_flip;
};
