#include "RESliderView.h"

#include "ActionMenuLogText.h"
#include "ChromeModifiers.h"
#include "ChromeStyle.h"
#include "MenuItemButtonView.h"
#include "OsDevice.h"
#include "OsDispatch.h"
#include "OsEvent.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsApplication.h"
#include "OsView.h"

#include <cmath>
#include <cstdio>

namespace RESliderViewDetail {

OsLog const& sliderLog()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "Folira/RESliderView");
    return *log;
}

// The transparent surface over the track that receives its touches.
class SliderTouchView : public OsView {
public:
    static std::shared_ptr<SliderTouchView> create() { return std::shared_ptr<SliderTouchView>(new SliderTouchView); }
    std::weak_ptr<RESliderTracker> tracker;

    void touchesBegan(OsTouchSet const& touches, OsEvent const*) override
    {
        if (touches.empty())
            return;
        m_start = touches.front()->locationInView(this);
        if (auto t = tracker.lock(); t && !disabled(*t))
            t->dragChanged(*m_start, *m_start);
    }
    void touchesMoved(OsTouchSet const& touches, OsEvent const*) override
    {
        if (touches.empty() || !m_start)
            return;
        if (auto t = tracker.lock(); t && !disabled(*t))
            t->dragChanged(*m_start, touches.front()->locationInView(this));
    }
    void touchesEnded(OsTouchSet const& touches, OsEvent const*) override
    {
        if (touches.empty() || !m_start)
            return;
        auto start = *m_start;
        m_start.reset();
        auto t = tracker.lock();
        if (!t)
            return;
        if (disabled(*t))
            t->tapped();
        else
            t->dragEnded(start, touches.front()->locationInView(this));
    }
    void touchesCancelled(OsTouchSet const&, OsEvent const*) override
    {
        m_start.reset();
        if (auto t = tracker.lock())
            t->cancelSlide();
    }

private:
    SliderTouchView() : OsView(OsRectZero) { }
    static bool disabled(RESliderTracker const& t) { return t.slider.state && t.slider.state.value() == SliderState::disabled; }
    std::optional<OsPoint> m_start;
};

} // namespace RESliderViewDetail

using namespace RESliderViewDetail;

// ---- tracker -------------------------------------------------------------------

bool RESliderTracker::measured() const
{
    // Until the track has been measured there is nothing to slide along.
    return std::isfinite(slider.length) && slider.length > 0;
}

double RESliderTracker::fraction(OsPoint point) const
{
    if (!measured())
        return 0;
    if (slider.isVertical)
        return point.y / slider.length;
    double x = point.x / slider.length;
    return slider.isBookRTL ? 1 - x : x;
}

double RESliderTracker::dragDuration() const
{
    if (!dragStartTime)
        return 0;
    return OsToSeconds(OsClock::now() - *dragStartTime);
}

bool RESliderTracker::isTap(OsPoint start, OsPoint location) const
{
    double distance = std::fabs(slider.isVertical ? start.y - location.y : start.x - location.x);
    double duration = dragDuration();
    bool tap = distance < RESliderView::tapDistance && duration <= RESliderView::tapDuration;
    sliderLog().info("Touch interpreted as {}.  duration: {}, delta {}", tap ? "tap" : "drag", duration, distance);
    return tap;
}

void RESliderTracker::playHaptic()
{
    // A heavy impact; the platform has no haptics here, so it is counted.
    ++hapticsPlayed;
}

void RESliderTracker::dragChanged(OsPoint start, OsPoint location)
{
    if (!measured())
        return;
    if (!dragStartTime) {
        std::weak_ptr<RESliderTracker> weak = shared_from_this();
        OsDispatchQueue::main()->async([weak] {
            auto self = weak.lock();
            if (!self || self->dragStartTime)
                return;
            self->hapticTriggered = false;
            self->dragStartTime = OsClock::now();
        });
    }
    bool tap = isTap(start, location);
    if (!tap) {
        SliderState stepState = SliderState::sliding;
        double across = slider.isVertical ? location.x : location.y;
        if (!slider.primarySlidingEnabled || (slider.state && slider.state.value() == SliderState::fineBelow) || slider.secondaryLength <= across)
            stepState = SliderState::fineBelow;
        slide(stepState, start, location);
    }
    // The change callback.
    if (slider.pressState && slider.pressState.value() == RESliderView::PressState::none) {
        auto press = slider.pressState;
        OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] { press.set(RESliderView::PressState::started); });
        OsDeclWithAnimation(OsDeclAnimation::spring(0.33, 1.0).delayed(0.2), [&] { press.set(RESliderView::PressState::ended); });
    }
    if (!hapticTriggered && !tap) {
        hapticTriggered = true;
        playHaptic();
    }
    endDragPosition = location;
}

void RESliderTracker::dragEnded(OsPoint start, OsPoint location)
{
    hapticTriggered = false;
    sliderLog().debug("Slide drag gesture {}", "from " + std::to_string(start.x) + "," + std::to_string(start.y) + " to " + std::to_string(location.x) + ","
            + std::to_string(location.y));
    if (!measured()) {
        resetDrag();
        return;
    }
    if (isTap(start, location)) {
        if (slider.glyphAction)
            slider.glyphAction();
    } else {
        playHaptic();
        slide(SliderState::idle, start, endDragPosition.value_or(location));
    }
    resetDrag();
}

void RESliderTracker::tapped()
{
    if (slider.glyphAction)
        slider.glyphAction();
}

void RESliderTracker::slide(SliderState stepState, OsPoint start, OsPoint location)
{
    double position = fraction(location);
    double startFraction = fraction(start);
    double prior = std::clamp(slider.value - slider.displayDelta, 0.0, 1.0);
    if (std::isnan(prior))
        prior = 0;
    bool vertical = slider.isVertical;
    sliderLog().debug("dragValue primary Delta: {} secondary Delta: {})", std::fabs(vertical ? location.y - start.y : location.x - start.x),
        std::fabs(vertical ? location.x - start.x : location.y - start.y));
    sliderLog().debug("slide {}",
        "self.value " + actionMenuFixed4(slider.value) + " current value " + actionMenuFixed4(position) + ", dragValue " + actionMenuFixed4(startFraction) + ", displayDelta "
            + actionMenuFixed4(slider.displayDelta) + ", offset value " + actionMenuFixed4(position - startFraction) + " -> originalValue " + actionMenuFixed4(prior));
    if (slider.handler)
        slider.handler({ stepState, position, prior, position - startFraction });
}

void RESliderTracker::resetDrag()
{
    dragStartTime.reset();
    endDragPosition.reset();
    if (slider.pressState) {
        auto press = slider.pressState;
        OsDeclWithAnimation(OsDeclAnimation::easeInOut(), [&] { press.set(RESliderView::PressState::none); });
    }
}

void RESliderTracker::cancelSlide()
{
    if (!slider.state)
        return;
    auto current = slider.state.value();
    if (current != SliderState::sliding && current != SliderState::fineBelow)
        return;
    resetDrag();
    if (slider.handler)
        slider.handler({ SliderState::idle, slider.value, slider.value, 0 });
}

// ---- view -------------------------------------------------------------------------

OsDeclView RESliderView::body(OsDeclContext& context) const
{
    auto chromeStyle = context.environmentObject<ChromeStyle>();
    context.observe(*chromeStyle);
    // One tracker per live slider, kept across evaluations.
    auto tracker = context.state<std::shared_ptr<RESliderTracker>>(std::make_shared<RESliderTracker>()).value();
    if (tracker->observers.empty()) {
        std::weak_ptr<RESliderTracker> weak = tracker;
        auto center = OsNotificationCenter::defaultCenter();
        for (char const* name : { OsDeviceOrientationDidChangeNotification, OsApplicationDidEnterBackgroundNotification }) {
            tracker->observers.emplace_back(center, center->addObserverForName(std::string(name), nullptr, OsDispatchQueue::main(), [weak](auto const&) {
                if (auto self = weak.lock())
                    self->cancelSlide();
            }));
        }
    }
    tracker->slider = *this;

    bool dark = chromeStyle->colorScheme.value() == OsDeclColorScheme::Dark;
    double reached = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    auto fill = hvStack(isVertical, 0.0,
        { frameWithPrimaryAxis(OsDeclColor(OsColor::clearColor()), isVertical, std::floor(std::max<OsFloat>(length, 0) * reached), std::nullopt),
            OsDeclRectangle(sliderFillColor()).blendMode(dark ? "plusLighter" : "plusDarker") })
                    .layoutDirection(isBookRTL ? OsDeclLayoutDirection::RightToLeft : OsDeclLayoutDirection::LeftToRight);
    OsDeclAlignment alignment = isVertical ? OsDeclAlignment::top() : (isSystemRTL == isBookRTL ? OsDeclAlignment::leading() : OsDeclAlignment::trailing());
    std::weak_ptr<RESliderTracker> weak = tracker;
    auto touches = OsDeclViewRepresentable(
        "RESliderTouchView",
        [weak] {
            auto view = SliderTouchView::create();
            view->tracker = weak;
            return std::static_pointer_cast<OsView>(view);
        },
        [weak](OsView& view) { static_cast<SliderTouchView&>(view).tracker = weak; });
    return OsDeclZStack({ OsDeclMake<MenuButtonMaterialView>(true), fill }, alignment)
        .mask(OsDeclRoundedRectangle(cornerRadius, OsColor::whiteColor()))
        .overlay(touches)
        .frame(isVertical ? secondaryLength : length, std::nullopt)
        .accessibilityIdentifier("RESliderView");
}
