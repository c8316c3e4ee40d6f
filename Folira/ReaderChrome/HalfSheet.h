#pragma once

#include "OsColor.h"
#include "OsDeclView.h"
#include "OsLayer.h"
#include "OsObject.h"
#include "OsPresentationController.h"

#include <functional>
#include <memory>

class OsDeclHostingController;

// Presents a declarative content as a bottom sheet of a fixed height while
// the binding is true. It sits wherever it is placed (a background, say) as
// an empty presenter. A user's dismissal calls onDismiss and leaves the
// binding to the owner: while it stays true the next update presents again.
struct HalfSheet : OsDeclComponentOf<HalfSheet> {
    OsDeclBinding<bool> isPresented;
    OsFloat height { 0 };
    OsColor backgroundColor { OsColor::whiteColor() };
    std::function<void()> onDismiss;
    std::function<OsDeclView()> content;

    static constexpr char const* detentIdentifier = "Folira.HalfSheet";

    // The sheet's delegate; made once for the half sheet's life with the
    // half sheet as it was then (its onDismiss is the one called).
    class Coordinator;

    OsDeclView body(OsDeclContext&) const override;
    // One update of the presenter, in the order the sheet needs.
    void updatePresenter(OsViewController& presenter, Coordinator& coordinator) const;
};

class HalfSheet::Coordinator : public OsObject, public OsAdaptivePresentationControllerDelegate {
public:
    static std::shared_ptr<Coordinator> create(HalfSheet parent, OsDeclView rootView);
    std::shared_ptr<OsDeclHostingController> const& host() const { return m_host; }
    HalfSheet const& parent() const { return m_parent; }
    void presentationControllerDidDismiss(OsPresentationController&) override;

private:
    Coordinator(HalfSheet parent, std::shared_ptr<OsDeclHostingController> host);
    std::shared_ptr<OsDeclHostingController> m_host;
    HalfSheet m_parent;
};

// A blur of what lies behind, in one of the platform's blur styles; a
// change of style replaces the effect on the same view.
struct Blur : OsDeclComponentOf<Blur> {
    OsBlurEffectStyle style { OsBlurEffectStyle::SystemMaterial };
    explicit Blur(OsBlurEffectStyle s) : style(s) { }
    bool operator==(Blur const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};
