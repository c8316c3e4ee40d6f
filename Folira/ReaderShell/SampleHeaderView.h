#pragma once

#include "OsDeclView.h"
#include "OsGeometry.h"

#include <memory>
#include <optional>

class SampleHeaderEventHandlerType;
class SampleHeaderViewModel;

// The band over a store sample: cover, title and author, the want-to-read
// button (regular size classes only) and the buy button.
struct SampleHeaderView : OsDeclComponentOf<SampleHeaderView> {
    std::shared_ptr<SampleHeaderViewModel> viewModel;
    std::weak_ptr<SampleHeaderEventHandlerType> eventHandler;
    OsFloat bottomRegularSpacing { 25 };
    OsFloat bottomCompactSpacing { 13 };
    OsFloat textSpacing { 2 };
    OsFloat coverImagePortraitWidth { 45 };
    OsFloat coverImagePortraitHeight { 70 };
    OsFloat coverImageLandscapeSize { 60 };

    SampleHeaderView(std::shared_ptr<SampleHeaderViewModel> model, std::weak_ptr<SampleHeaderEventHandlerType> handler)
        : viewModel(std::move(model)), eventHandler(std::move(handler)) { }
    bool operator==(SampleHeaderView const& other) const
    {
        return viewModel == other.viewModel && !eventHandler.owner_before(other.eventHandler) && !other.eventHandler.owner_before(eventHandler);
    }
    OsDeclView body(OsDeclContext&) const override;

    // The cover's frame for an image of the pixel size; a square cover is
    // framed like a portrait one.
    OsSize coverFrame(OsFloat pixelWidth, OsFloat pixelHeight) const;
    static std::string wantToReadAccessibilityLabel(bool isInWantToRead);
};
