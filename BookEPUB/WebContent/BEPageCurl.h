#pragma once

#include "OsColor.h"
#include "OsGeometry.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsLayoutConstraint;
class OsLongPressGestureRecognizer;
class OsUserDefaults;
class OsView;

// Supplies the duration of a curl the reader drives with a finger.
class BEPageCurlDelegate {
public:
    virtual ~BEPageCurlDelegate() = default;
    virtual double interactiveAnimationDuration() const = 0;
};

// Colours and durations of the page-curl transition. The colours of the
// curl's back and shadow derive from one base colour and six defaults.
class BEPageCurlConfig {
public:
    static BEPageCurlConfig& shared();

    void setBaseColor(OsColor);
    std::optional<OsColor> const& baseColor() const { return m_baseColor; }
    std::optional<OsColor> const& backColor0() const { return m_backColor0; }
    std::optional<OsColor> const& backColor1() const { return m_backColor1; }
    std::optional<OsColor> const& shadowColor() const { return m_shadowColor; }
    // (strength · red, strength · green, strength · blue, opacity · alpha) of the base colour.
    OsColor colorForStrengthKey(OsUserDefaults const&, std::string const& strengthKey, std::string const& opacityKey) const;

    double tapAnimationDuration() const { return m_tapAnimationDuration; }
    void setTapAnimationDuration(double seconds) { m_tapAnimationDuration = seconds; }
    void setPageCurlDelegate(std::weak_ptr<BEPageCurlDelegate> delegate) { m_pageCurlDelegate = std::move(delegate); }

    // Sets the curl filter's back and shadow colours (unset ones are skipped).
    void applyToFilter(OsDictionary& filter) const;
    // The duration a curl animation runs for: a tap's curl (the platform's
    // 0.4 s) takes the tap duration, any other the delegate's (0 without one).
    double animationDuration(double requested) const;

private:
    std::optional<OsColor> m_baseColor;
    double m_red { 1 }, m_green { 1 }, m_blue { 1 }, m_alpha { 1 };
    std::optional<OsColor> m_backColor0, m_backColor1, m_shadowColor;
    double m_tapAnimationDuration { 0 };
    std::weak_ptr<BEPageCurlDelegate> m_pageCurlDelegate;
};

// Lets a view's owner pass touches through the page view's content view.
class BEPassthroughViewDelegate {
public:
    virtual ~BEPassthroughViewDelegate() = default;
    virtual bool passThroughViewShouldPassthroughHitAtPoint(OsView&, OsPoint) = 0;
};
void be_setPassthroughViewDelegate(OsView&, std::weak_ptr<BEPassthroughViewDelegate>);
std::shared_ptr<BEPassthroughViewDelegate> be_passthroughViewDelegate(OsView&);
// The content view's hit test: inside unless the delegate passes the touch
// through; without a delegate, the view's own answer.
bool be_curlContentViewPointInside(OsView&, OsPoint, bool platformAnswer);

// Tap and pan navigation of a page view controller that a subclass may veto.
class BEPageViewControllerNavigation {
public:
    virtual ~BEPageViewControllerNavigation() = default;
    // `direction` may be replaced by the validated one.
    bool shouldNavigateInResponseToTap(bool baseAnswer, int64_t& direction) const;
    bool shouldBeginNavigationInResponseToPan(bool baseAnswer, int64_t direction) const;
    virtual int64_t validateTapDirection(int64_t direction) const { return direction; }
    virtual bool canNavigateInDirection(int64_t) const { return true; }
};

// A delay the program gives a long-press recogniser survives the platform's
// own changes: they go through be_setDelay, which keeps the program's value.
void be_setGestureDelay(OsLongPressGestureRecognizer&, double seconds);
double be_gestureDelay(OsLongPressGestureRecognizer&);
void be_setDelay(OsLongPressGestureRecognizer&, double seconds);

// Leading, trailing, top and bottom equal to the superview's (not activated).
std::vector<std::shared_ptr<OsLayoutConstraint>> be_constraintsToFillSuperview(OsView&);

// The nearest superview (not the view itself) of the type.
template<class T> std::shared_ptr<T> be_ancestorViewOfClass(OsView& view);

#include "OsView.h"

template<class T> std::shared_ptr<T> be_ancestorViewOfClass(OsView& view)
{
    for (auto ancestor = view.superview(); ancestor; ancestor = ancestor->superview())
        if (auto typed = std::dynamic_pointer_cast<T>(ancestor))
            return typed;
    return nullptr;
}
