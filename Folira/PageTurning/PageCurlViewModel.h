#pragma once

#include "OsObject.h"
#include "OsObservableObject.h"
#include "PageLocation.h"
#include "SpreadPaginationEntity.h"

#include <memory>
#include <optional>
#include <string>

class OsView;

enum class PageAnimationState { idle, preparing, turning };
std::string descriptionOf(PageAnimationState);

// One page of the curl mode, shared by the curl controller and the page:
// what it shows and where its curl stands.
class PageCurlViewModel : public OsObject, public OsObservableObject {
public:
    static std::shared_ptr<PageCurlViewModel> create() { return std::shared_ptr<PageCurlViewModel>(new PageCurlViewModel); }

    std::optional<PageLocation> location;
    std::optional<SpreadPaginationEntity> spread;
    std::weak_ptr<OsView> realView;
    bool live { false };
    PageAnimationState animationState { PageAnimationState::idle };

    // "[Optional(<1:2>): Real view (300.0, 400.0) turning. live? true]".
    std::string description() const;
    std::string className() const override { return "PageCurlViewModel"; }

private:
    PageCurlViewModel() = default;
};
