#pragma once

#include "OsDeclView.h"

#include <memory>

class AssetActivityItemProviding;
class BookReaderViewModel;

// The reader's share screen: hosts the share controller that the book's
// share-item provider builds.
struct ShareView : OsDeclComponentOf<ShareView> {
    std::shared_ptr<BookReaderViewModel> viewModel;
    bool operator==(ShareView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};

// The share controller of a share-item provider, hosted as it is.
struct ShareSheet : OsDeclComponentOf<ShareSheet> {
    std::shared_ptr<AssetActivityItemProviding> activityItemProvider;
    bool operator==(ShareSheet const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};
