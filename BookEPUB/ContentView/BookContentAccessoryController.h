#pragma once

#include "ContentLoading.h"

#include <cstdint>
#include <memory>

class BookContentHighlightsControlling;
class BookContentLayoutController;
class LocationProviding;
class OsViewController;
class Paginating;
class SelectionHighlighting;

// The events of page accessories (margin adornments of highlights) that
// the content presenter answers.
class BookContentAccessoryAdornmentEventHandling {
public:
    virtual ~BookContentAccessoryAdornmentEventHandling() = default;
};

// Makes the accessories of the shown documents: their highlights
// controllers, and what a tap on an accessory does.
class BookContentAccessoryAdornmentFactory {
public:
    virtual ~BookContentAccessoryAdornmentFactory() = default;
    virtual std::shared_ptr<BookContentHighlightsControlling> highlightsController(int64_t ordinal) = 0;
    // Whether an accessory of the document took the tap.
    virtual bool handleTap(int64_t ordinal, std::shared_ptr<OsViewController> const& presentingViewController, UIRelativePoint const&,
        bool isWithinContent)
    {
        return false;
    }
};

// The page accessories of the content view: per document, the highlights
// controller and the accessories a tap may land on, as the adornment
// factory makes them.
class BookContentAccessoryController {
public:
    struct Dependencies {
        std::shared_ptr<LocationProviding> currentLocationProvider;
        std::weak_ptr<BookContentLayoutController> contentLayoutController;
        std::shared_ptr<Paginating> paginatingService;
        std::weak_ptr<BookContentAccessoryAdornmentFactory> accessoryAdornmentFactory;
        std::weak_ptr<BookContentAccessoryAdornmentEventHandling> eventHandler;
        std::weak_ptr<SelectionHighlighting> selectionHighlightController;
    };
    static std::shared_ptr<BookContentAccessoryController> create(Dependencies dependencies)
    {
        return std::shared_ptr<BookContentAccessoryController>(new BookContentAccessoryController(std::move(dependencies)));
    }

    bool handleTap(int64_t ordinal, std::shared_ptr<OsViewController> const& presentingViewController, UIRelativePoint const& point,
        bool isWithinContent)
    {
        auto factory = m_dependencies.accessoryAdornmentFactory.lock();
        return factory && factory->handleTap(ordinal, presentingViewController, point, isWithinContent);
    }
    std::shared_ptr<BookContentHighlightsControlling> highlightsController(int64_t ordinal)
    {
        auto factory = m_dependencies.accessoryAdornmentFactory.lock();
        return factory ? factory->highlightsController(ordinal) : nullptr;
    }

private:
    explicit BookContentAccessoryController(Dependencies dependencies) : m_dependencies(std::move(dependencies)) { }
    Dependencies m_dependencies;
};
