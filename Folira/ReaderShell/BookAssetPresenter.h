#pragma once

#include <memory>

class EndOfBookExperienceController;
class PLAssetViewController;

// The view controller that presents an open book to the shell (the reader's
// container). The router and the close paths reach the shell through it.
class BookAssetPresenter {
public:
    virtual ~BookAssetPresenter() = default;
    // The presenter as the shell sees it; the close request names it.
    virtual PLAssetViewController& bookAssetViewController() = 0;
    // Present only for books that take part in the end-of-book experience.
    virtual std::shared_ptr<EndOfBookExperienceController> endOfBookExperienceController() const { return nullptr; }
};
