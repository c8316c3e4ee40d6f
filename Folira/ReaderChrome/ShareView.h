#pragma once

#include "OsDeclView.h"
#include "OsLog.h"

#include <memory>

class AssetActivityItemProviding;
class BookReaderViewModel;

// The share sheet's view controller, built by the book's share items.
struct ShareSheet : OsDeclComponentOf<ShareSheet> {
    std::shared_ptr<AssetActivityItemProviding> activityItemProvider;
    static OsLog const& logger();
    OsDeclView body(OsDeclContext&) const override;
};

// The content of the reader's share sheet: the whole book, prepared for
// sharing, in the hosted share sheet clipped to its frame.
struct ShareView : OsDeclComponentOf<ShareView> {
    std::shared_ptr<BookReaderViewModel> viewModel;
    OsDeclView body(OsDeclContext&) const override;
};
