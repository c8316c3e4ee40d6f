#include "ChromeModifiers.h"

#include "ChromeStyle.h"
#include "OsAccessibilitySettings.h"
#include "OsAlertController.h"
#include "OsAppearance.h"
#include "OsDeclGraph.h"
#include "OsLayer.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsUserDefaults.h"
#include "OsView.h"

#include <algorithm>

namespace {

template<class T> OsDeclView chromeModifierView(T value)
{
    return OsDeclView(std::make_shared<T const>(std::move(value)));
}

// A plain view painting a horizontal gradient across its bounds.
class ChromeGradientView : public OsView {
public:
    static std::shared_ptr<ChromeGradientView> create(OsColor from, OsColor to)
    {
        auto view = std::shared_ptr<ChromeGradientView>(new ChromeGradientView());
        view->m_gradient = OsGradientLayer::create();
        view->m_gradient->startPoint = { 0, 0.5 };
        view->m_gradient->endPoint = { 1, 0.5 };
        view->setColors(from, to);
        view->layer()->addSublayer(view->m_gradient);
        view->setUserInteractionEnabled(false);
        return view;
    }
    void setColors(OsColor from, OsColor to)
    {
        m_gradient->colors = { from, to };
        m_gradient->setNeedsDisplay();
    }
    void layoutSubviews() override
    {
        OsView::layoutSubviews();
        fillBounds();
    }
    void fillBounds() { m_gradient->setFrame(bounds()); }

private:
    ChromeGradientView() : OsView(OsRectZero) { }
    std::shared_ptr<OsGradientLayer> m_gradient;
};

struct ChromeGradient : OsDeclComponentOf<ChromeGradient> {
    OsColor leading;
    OsColor trailing;
    OsDeclView body(OsDeclContext& context) const override
    {
        // The layer runs left to right; leading is on the right in a
        // right-to-left layout.
        bool rtl = context.environment(OsDeclEnvLayoutDirection) == OsDeclLayoutDirection::RightToLeft;
        OsColor left = rtl ? trailing : leading;
        OsColor right = rtl ? leading : trailing;
        return OsDeclViewRepresentable(
            "LinearGradient", [left, right] { return std::static_pointer_cast<OsView>(ChromeGradientView::create(left, right)); },
            [left, right](OsView& view) {
                // Placed before it is updated: the gradient follows the frame
                // also where no layout pass runs (a mask's picture).
                if (auto* gradient = dynamic_cast<ChromeGradientView*>(&view)) {
                    gradient->setColors(left, right);
                    gradient->fillBounds();
                }
            });
    }
};

// Whether this view's alert look is applied now, to undo when it goes.
struct AlertLookState {
    bool applied { false };
};

struct AlertPresentationObserver : OsDeclComponentOf<AlertPresentationObserver> {
    OsDeclView content;
    bool isPresented { false };
    std::shared_ptr<ChromeStyle> chromeStyle;
    OsDeclView body(OsDeclContext& context) const override
    {
        auto& slot = context.element().storage<std::shared_ptr<AlertLookState>>();
        if (!slot)
            slot = std::make_shared<AlertLookState>();
        auto state = slot;
        auto style = chromeStyle;
        return content
            .onChange<bool>(isPresented,
                [state, style](bool const&, bool const& now) {
                    if (style)
                        applyTintAndInterfaceStyle(now, *style);
                    state->applied = now;
                })
            .onDisappear([state, style] {
                // The look is process-wide: a view that goes must not leave
                // every later alert tinted.
                if (state->applied && style)
                    applyTintAndInterfaceStyle(false, *style);
                state->applied = false;
            });
    }
};

struct DeviceRotationObserver : OsDeclComponentOf<DeviceRotationObserver> {
    OsDeclView content;
    std::function<void(OsDeviceOrientation)> action;
    OsDeclView body(OsDeclContext& context) const override
    {
        auto& token = context.element().storage<std::shared_ptr<OsNotificationObserverRef>>();
        if (!token)
            token = std::make_shared<OsNotificationObserverRef>();
        auto holder = token;
        auto run = action;
        return content
            .onAppear([holder, run] {
                *holder = OsNotificationCenter::defaultCenter()->addObserverForName(OsDeviceOrientationDidChangeNotification, nullptr, nullptr,
                    [run](OsNotification const&) {
                        if (run)
                            run(OsDevice::orientation());
                    });
            })
            .onDisappear([holder] {
                if (*holder)
                    OsNotificationCenter::defaultCenter()->removeObserver(*holder);
                *holder = nullptr;
            });
    }
};

OsLog const& pressLog()
{
    static OsLog const* log = new OsLog("com.kestrane.Folira", "PressGestureRecognizer");
    return *log;
}

} // namespace

OsDeclView FrameWithPrimaryAxis::body(OsDeclContext&) const
{
    return vertical ? content.frame(secondaryLength, primaryLength) : content.frame(primaryLength, secondaryLength);
}

OsDeclView frameWithPrimaryAxis(OsDeclView content, bool vertical, std::optional<OsFloat> primaryLength, std::optional<OsFloat> secondaryLength)
{
    FrameWithPrimaryAxis m;
    m.content = std::move(content);
    m.vertical = vertical;
    m.primaryLength = primaryLength;
    m.secondaryLength = secondaryLength;
    return chromeModifierView(std::move(m));
}

OsDeclView OffsetWithPrimaryAxis::body(OsDeclContext&) const
{
    OsFloat along = primaryLength.value_or(0);
    OsFloat across = secondaryLength.value_or(0);
    return vertical ? content.offset(across, along) : content.offset(along, across);
}

OsDeclView offsetWithPrimaryAxis(OsDeclView content, bool vertical, std::optional<OsFloat> primaryLength, std::optional<OsFloat> secondaryLength)
{
    OffsetWithPrimaryAxis m;
    m.content = std::move(content);
    m.vertical = vertical;
    m.primaryLength = primaryLength;
    m.secondaryLength = secondaryLength;
    return chromeModifierView(std::move(m));
}

OsDeclView linearGradientLeadingToTrailing(OsColor leading, OsColor trailing)
{
    ChromeGradient g;
    g.leading = leading;
    g.trailing = trailing;
    return chromeModifierView(std::move(g));
}

OsDeclView ClipHorizontallyWithFadeout::body(OsDeclContext& context) const
{
    bool rtl = context.environment(OsDeclEnvLayoutDirection) == OsDeclLayoutDirection::RightToLeft;
    OsFloat available = std::max<OsFloat>(availableWidth, 0);
    OsFloat fade = std::clamp<OsFloat>(fadeWidth, 0, available);
    // The mask, availableWidth wide and centred on the content: opaque, then
    // fading to nothing over its trailing fadeWidth points. Placed in
    // physical coordinates, the trailing end on the left when right to left.
    auto mask = OsDeclGeometryReader([rtl, available, fade](OsDeclGeometryProxy const& proxy) {
        OsFloat left = (proxy.size.width - available) / 2;
        OsFloat height = proxy.size.height;
        auto opaque = OsColor::whiteColor();
        auto clear = opaque.withAlphaComponent(0);
        OsFloat solidX = rtl ? left + fade : left;
        OsFloat fadeX = rtl ? left : left + available - fade;
        auto solid = OsDeclRectangle(opaque).frame(available - fade, height).offset(solidX, 0);
        auto feather = linearGradientLeadingToTrailing(rtl ? clear : opaque, rtl ? opaque : clear).frame(fade, height).offset(fadeX, 0);
        return OsDeclZStack({ solid, feather }, OsDeclAlignment::topLeading()).frame(proxy.size.width, height, OsDeclAlignment::topLeading())
            .layoutDirection(OsDeclLayoutDirection::LeftToRight);
    });
    return content.mask(mask);
}

OsDeclView clipHorizontallyWithFadeout(OsDeclView content, OsFloat availableWidth, OsFloat fadeWidth)
{
    ClipHorizontallyWithFadeout m;
    m.content = std::move(content);
    m.availableWidth = availableWidth;
    m.fadeWidth = fadeWidth;
    return chromeModifierView(std::move(m));
}

OsDeclView DebugBorder::body(OsDeclContext&) const
{
    // Read afresh at each evaluation; no subscription.
    if (!OsUserDefaults::standardUserDefaults()->boolForKey("kYQTLayoutGuides"))
        return OsDeclGroup({ content }).id("plain");
    // The layer's border is stroked inside the bounds.
    return content.overlay(OsDeclColor(OsColor::clearColor()).border(color, lineWidth).accessibilityIdentifier("DebugBorder"), OsDeclAlignment::center())
        .id("outlined");
}

OsDeclView debugBorder(OsDeclView content, OsColor color)
{
    DebugBorder m;
    m.content = std::move(content);
    m.color = color;
    return chromeModifierView(std::move(m));
}

OsDeclView overlayForegroundColor(OsDeclView content, OsColor color)
{
    // A plain view that takes no touches: those reach the content beneath.
    auto cover = OsDeclViewRepresentable(
        "OverlayForegroundColor",
        [color] {
            auto view = OsView::create();
            view->setBackgroundColor(color);
            view->setUserInteractionEnabled(false);
            return view;
        },
        [color](OsView& view) { view.setBackgroundColor(color); });
    return content.overlay(cover, OsDeclAlignment::center());
}

void applyTintAndInterfaceStyle(bool enabled, ChromeStyle const& chromeStyle)
{
    auto proxy = OsAppearance::appearanceWhenContainedInInstancesOfClasses<OsView, OsAlertController>();
    if (enabled) {
        proxy.setTintColor(chromeStyle.accentColor());
        proxy.setOverrideUserInterfaceStyle(chromeStyle.colorScheme.value() == OsDeclColorScheme::Dark ? OsUserInterfaceStyle::Dark : OsUserInterfaceStyle::Light);
    } else {
        proxy.setTintColor(std::nullopt);
        proxy.setOverrideUserInterfaceStyle(OsUserInterfaceStyle::Unspecified);
    }
}

OsDeclView onAlertPresentationChanged(OsDeclView content, bool isPresented, std::shared_ptr<ChromeStyle> chromeStyle)
{
    AlertPresentationObserver m;
    m.content = std::move(content);
    m.isPresented = isPresented;
    m.chromeStyle = std::move(chromeStyle);
    return chromeModifierView(std::move(m));
}

OsDeclView deviceRotationViewModifier(OsDeclView content, std::function<void(OsDeviceOrientation)> action)
{
    DeviceRotationObserver m;
    m.content = std::move(content);
    m.action = std::move(action);
    return chromeModifierView(std::move(m));
}

OsDeclView HorizontalEdgeFading::body(OsDeclContext&) const
{
    auto band = color;
    OsFloat fade = fadeWidth;
    auto behind = OsDeclGeometryReader([band, fade](OsDeclGeometryProxy const& proxy) {
        return OsDeclHStack({ linearGradientLeadingToTrailing(band.withAlphaComponent(0), band).frame(fade, std::nullopt),
                                OsDeclRectangle(band).frame(proxy.size.width, std::nullopt),
                                linearGradientLeadingToTrailing(band, band.withAlphaComponent(0)).frame(fade, std::nullopt) },
            OsDeclVerticalAlignment::Center, 0)
            .fixedSize(true, false)
            .offset(-fade, 0);
    });
    return content.background(behind, OsDeclAlignment::center());
}

OsDeclView horizontalEdgeFading(OsDeclView content, OsColor color, double fadeWidth)
{
    HorizontalEdgeFading m;
    m.content = std::move(content);
    m.color = color;
    m.fadeWidth = fadeWidth;
    return chromeModifierView(std::move(m));
}

std::shared_ptr<PressGestureRecognizer> PressGestureRecognizer::create(int64_t numberOfTouchesRequired, Action action)
{
    auto recognizer = std::shared_ptr<PressGestureRecognizer>(new PressGestureRecognizer(numberOfTouchesRequired));
    if (action)
        recognizer->addTarget(std::move(action));
    return recognizer;
}

void PressGestureRecognizer::touchesBegan(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesBegan(touches, event);
    updatePressedState();
}

void PressGestureRecognizer::touchesMoved(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesMoved(touches, event);
    updatePressedState();
}

void PressGestureRecognizer::touchesEnded(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesEnded(touches, event);
    updatePressedState();
}

void PressGestureRecognizer::touchesCancelled(OsTouchSet const& touches, OsEvent const& event)
{
    OsGestureRecognizer::touchesCancelled(touches, event);
    updatePressedState();
}

void PressGestureRecognizer::updatePressedState()
{
    bool pressed = numberOfTouches() == m_numberOfTouchesRequired;
    auto current = state();
    pressLog().debug("isPressed => {}; state: {}", OsPublic(pressed), OsPublic(int64_t(current)));
    switch (current) {
    case OsGestureRecognizerState::Possible:
        setState(pressed ? OsGestureRecognizerState::Began : OsGestureRecognizerState::Failed);
        return;
    case OsGestureRecognizerState::Began:
    case OsGestureRecognizerState::Changed:
        setState(pressed ? OsGestureRecognizerState::Changed : OsGestureRecognizerState::Cancelled);
        return;
    case OsGestureRecognizerState::Ended:
    case OsGestureRecognizerState::Cancelled:
    case OsGestureRecognizerState::Failed:
        pressLog().error("isPressed => {} but state is {}", OsPublic(pressed), OsPublic(int64_t(current)));
        return;
    }
    pressLog().error("Unknown gesture recognizer state: {}", OsPublic(int64_t(current)));
}

OsFont scaledSystemFont(OsFontTextStyle textStyle, OsContentSizeCategory maximumContentSizeCategory, OsFontWeight weight)
{
    double current = OsFont::pointSizeForTextStyle(textStyle, OsAccessibilitySettings::preferredContentSizeCategory());
    double maximum = OsFont::pointSizeForTextStyle(textStyle, maximumContentSizeCategory);
    return OsFont::systemFontOfSize(std::min(current, maximum), weight);
}
