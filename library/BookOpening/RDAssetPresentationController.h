#pragma once

#include "OsPresentationController.h"

#include <memory>

class RDBasePresentingViewController;

// The presentation of an open book over its scene: it tells the book's
// presenter when the presentation and the dismissal begin and end, and
// carries whether the end-of-book experience is in use. The scene's view
// leaves the window while the book covers it.
class RDAssetPresentationController : public OsPresentationController {
public:
    static std::shared_ptr<RDAssetPresentationController> create(std::shared_ptr<RDBasePresentingViewController> const& presented);

    std::shared_ptr<RDBasePresentingViewController> assetPresenter() const;
    bool shouldPresentInFullscreen() const { return false; }
    bool shouldRemovePresentersView() const { return true; }
    bool useEndOfBookExperience() const { return m_useEndOfBookExperience; }
    void setUseEndOfBookExperience(bool value) { m_useEndOfBookExperience = value; }

    void presentationTransitionWillBegin() override;
    void presentationTransitionDidEnd(bool completed) override;
    void dismissalTransitionWillBegin() override;
    void dismissalTransitionDidEnd(bool completed) override;

    std::string className() const override { return "RDAssetPresentationController"; }

private:
    RDAssetPresentationController() = default;
    bool m_useEndOfBookExperience { false };
};
