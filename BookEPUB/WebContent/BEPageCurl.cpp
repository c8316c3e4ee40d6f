#include "BEPageCurl.h"

#include "OsLayoutConstraint.h"
#include "OsLongPressGestureRecognizer.h"
#include "OsUserDefaults.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

BEPageCurlConfig& BEPageCurlConfig::shared()
{
    static auto* config = new BEPageCurlConfig;
    return *config;
}

OsColor BEPageCurlConfig::colorForStrengthKey(OsUserDefaults const& defaults, std::string const& strengthKey, std::string const& opacityKey) const
{
    double strength = defaults.doubleForKey(strengthKey);
    double opacity = defaults.doubleForKey(opacityKey);
    return OsColor::colorWithRGBA(strength * m_red, strength * m_green, strength * m_blue, opacity * m_alpha);
}

void BEPageCurlConfig::setBaseColor(OsColor color)
{
    m_baseColor = color;
    if (std::isfinite(color.red) && std::isfinite(color.green) && std::isfinite(color.blue) && std::isfinite(color.alpha)) {
        m_red = color.red;
        m_green = color.green;
        m_blue = color.blue;
        m_alpha = color.alpha;
    } else {
        std::fprintf(stderr, "Cannot use this color.\n");
        m_red = m_green = m_blue = m_alpha = 1;
    }
    auto defaults = OsUserDefaults::standardUserDefaults();
    m_backColor0 = colorForStrengthKey(*defaults, "kCurlInputBack0Strength", "kCurlInputBack0Opacity");
    m_backColor1 = colorForStrengthKey(*defaults, "kCurlInputBack1Strength", "kCurlInputBack1Opacity");
    m_shadowColor = colorForStrengthKey(*defaults, "kCurlInputShadowStrength", "kCurlInputShadowOpacity");
}

void BEPageCurlConfig::applyToFilter(OsDictionary& filter) const
{
    auto put = [&](char const* key, std::optional<OsColor> const& color) {
        if (color)
            filter.set(key, OsArray { OsValue(color->red), OsValue(color->green), OsValue(color->blue), OsValue(color->alpha) });
    };
    put("inputBackColor0", m_backColor0);
    put("inputBackColor1", m_backColor1);
    put("inputShadowColor", m_shadowColor);
}

double BEPageCurlConfig::animationDuration(double requested) const
{
    if (requested == 0.4)
        return m_tapAnimationDuration;
    auto delegate = m_pageCurlDelegate.lock();
    return delegate ? delegate->interactiveAnimationDuration() : 0;
}

// Pass-through delegates, held weakly per view.

namespace {

std::mutex& pageCurlDelegatesLock()
{
    static auto* lock = new std::mutex;
    return *lock;
}

// Entries remember their object weakly, so that a new object at the
// address of a released one never inherits its entry.
struct PageCurlViewEntry {
    std::weak_ptr<void const> view;
    std::weak_ptr<BEPassthroughViewDelegate> delegate;
};
struct PageCurlDelayEntry {
    std::weak_ptr<void const> recognizer;
    double delay { 0 };
};

std::map<void const*, PageCurlViewEntry>& pageCurlDelegates()
{
    static auto* delegates = new std::map<void const*, PageCurlViewEntry>;
    return *delegates;
}

std::map<void const*, PageCurlDelayEntry>& pageCurlGestureDelays()
{
    static auto* delays = new std::map<void const*, PageCurlDelayEntry>;
    return *delays;
}

template<class Entry> bool pageCurlEntryIsFor(Entry const& entry, std::weak_ptr<void const> const& object)
{
    return !entry.owner_before(object) && !object.owner_before(entry);
}

} // namespace

void be_setPassthroughViewDelegate(OsView& view, std::weak_ptr<BEPassthroughViewDelegate> delegate)
{
    std::lock_guard guard(pageCurlDelegatesLock());
    auto& delegates = pageCurlDelegates();
    std::erase_if(delegates, [](auto const& entry) { return entry.second.view.expired() || entry.second.delegate.expired(); });
    if (delegate.expired())
        delegates.erase(&view);
    else
        delegates[&view] = { std::weak_ptr<void const>(view.weak_from_this().lock()), std::move(delegate) };
}

std::shared_ptr<BEPassthroughViewDelegate> be_passthroughViewDelegate(OsView& view)
{
    std::lock_guard guard(pageCurlDelegatesLock());
    auto& delegates = pageCurlDelegates();
    auto found = delegates.find(&view);
    if (found == delegates.end() || !pageCurlEntryIsFor(found->second.view, std::weak_ptr<void const>(view.weak_from_this().lock())))
        return nullptr;
    return found->second.delegate.lock();
}

bool be_curlContentViewPointInside(OsView& view, OsPoint point, bool platformAnswer)
{
    if (auto delegate = be_passthroughViewDelegate(view))
        return !delegate->passThroughViewShouldPassthroughHitAtPoint(view, point);
    return platformAnswer;
}

bool BEPageViewControllerNavigation::shouldNavigateInResponseToTap(bool baseAnswer, int64_t& direction) const
{
    if (!baseAnswer)
        return false;
    direction = validateTapDirection(direction);
    return canNavigateInDirection(direction);
}

bool BEPageViewControllerNavigation::shouldBeginNavigationInResponseToPan(bool baseAnswer, int64_t direction) const
{
    return baseAnswer && canNavigateInDirection(direction);
}

void be_setGestureDelay(OsLongPressGestureRecognizer& recognizer, double seconds)
{
    {
        std::lock_guard guard(pageCurlDelegatesLock());
        auto& delays = pageCurlGestureDelays();
        std::erase_if(delays, [](auto const& entry) { return entry.second.recognizer.expired(); });
        delays[&recognizer] = { std::weak_ptr<void const>(recognizer.weak_from_this().lock()), seconds };
    }
    recognizer.setMinimumPressDuration(seconds);
}

double be_gestureDelay(OsLongPressGestureRecognizer& recognizer)
{
    std::lock_guard guard(pageCurlDelegatesLock());
    auto& delays = pageCurlGestureDelays();
    auto found = delays.find(&recognizer);
    if (found == delays.end() || !pageCurlEntryIsFor(found->second.recognizer, std::weak_ptr<void const>(recognizer.weak_from_this().lock())))
        return 0;
    return found->second.delay;
}

void be_setDelay(OsLongPressGestureRecognizer& recognizer, double seconds)
{
    {
        std::lock_guard guard(pageCurlDelegatesLock());
        auto& delays = pageCurlGestureDelays();
        if (auto found = delays.find(&recognizer);
            found != delays.end() && pageCurlEntryIsFor(found->second.recognizer, std::weak_ptr<void const>(recognizer.weak_from_this().lock())))
            seconds = found->second.delay;
    }
    recognizer.setMinimumPressDuration(seconds);
}

std::vector<std::shared_ptr<OsLayoutConstraint>> be_constraintsToFillSuperview(OsView& view)
{
    auto superview = view.superview();
    if (!superview)
        return {};
    return { view.leadingAnchor().constraintEqualToAnchor(superview->leadingAnchor()),
        view.trailingAnchor().constraintEqualToAnchor(superview->trailingAnchor()),
        view.topAnchor().constraintEqualToAnchor(superview->topAnchor()),
        view.bottomAnchor().constraintEqualToAnchor(superview->bottomAnchor()) };
}
