#pragma once

#include "OsColor.h"
#include "OsDeclView.h"
#include "OsDevice.h"
#include "OsFont.h"
#include "OsGestureRecognizer.h"

#include <functional>
#include <memory>
#include <optional>

class ChromeStyle;

// A frame given along and across a primary axis decided at run time; a
// missing length leaves that dimension free. The content is centred.
struct FrameWithPrimaryAxis : OsDeclComponentOf<FrameWithPrimaryAxis> {
    OsDeclView content;
    bool vertical { false };
    std::optional<OsFloat> primaryLength;
    std::optional<OsFloat> secondaryLength;
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView frameWithPrimaryAxis(OsDeclView content, bool vertical, std::optional<OsFloat> primaryLength, std::optional<OsFloat> secondaryLength);

// A displacement along and across the primary axis; a missing length is 0.
struct OffsetWithPrimaryAxis : OsDeclComponentOf<OffsetWithPrimaryAxis> {
    OsDeclView content;
    bool vertical { false };
    std::optional<OsFloat> primaryLength;
    std::optional<OsFloat> secondaryLength;
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView offsetWithPrimaryAxis(OsDeclView content, bool vertical, std::optional<OsFloat> primaryLength, std::optional<OsFloat> secondaryLength);

// Clips the content to a width and fades its trailing end out over the
// last fadeWidth points (on the left in a right-to-left layout).
struct ClipHorizontallyWithFadeout : OsDeclComponentOf<ClipHorizontallyWithFadeout> {
    OsDeclView content;
    OsFloat availableWidth { 0 };
    OsFloat fadeWidth { 0 };
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView clipHorizontallyWithFadeout(OsDeclView content, OsFloat availableWidth, OsFloat fadeWidth);

// Outlines the content in a colour, inside its bounds, while the debug
// switch "kYQTLayoutGuides" is on; otherwise the content is unchanged.
struct DebugBorder : OsDeclComponentOf<DebugBorder> {
    OsDeclView content;
    OsColor color;
    static constexpr OsFloat lineWidth = 2.5;
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView debugBorder(OsDeclView content, OsColor color);

// Covers the content with a flat colour that lets touches through.
OsDeclView overlayForegroundColor(OsDeclView content, OsColor color);

// A horizontal linear gradient between two colours, leading to trailing.
OsDeclView linearGradientLeadingToTrailing(OsColor leading, OsColor trailing);

// Tints the system alerts with the chrome's accent colour and scheme while
// enabled; disabled, alerts follow the system again. Process-wide.
void applyTintAndInterfaceStyle(bool enabled, ChromeStyle const& chromeStyle);
// Runs the step on every change of the flag; when the view goes while its
// alert look is applied, the system look is restored.
OsDeclView onAlertPresentationChanged(OsDeclView content, bool isPresented, std::shared_ptr<ChromeStyle> chromeStyle);

// Runs the action with the device's orientation on each orientation change
// while the view is in the tree.
OsDeclView deviceRotationViewModifier(OsDeclView content, std::function<void(OsDeviceOrientation)> action);

// A band of the colour behind the content, fading out over fadeWidth
// beyond its leading and trailing edges.
struct HorizontalEdgeFading : OsDeclComponentOf<HorizontalEdgeFading> {
    OsDeclView content;
    OsColor color;
    double fadeWidth { 0 };
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView horizontalEdgeFading(OsDeclView content, OsColor color, double fadeWidth);

// A continuous recogniser that is pressed while exactly its required number
// of touches are down: it begins on the press, changes while it lasts and is
// cancelled (never ended) when the count changes.
class PressGestureRecognizer : public OsGestureRecognizer {
public:
    static std::shared_ptr<PressGestureRecognizer> create(int64_t numberOfTouchesRequired, Action action = {});
    int64_t numberOfTouchesRequired() const { return m_numberOfTouchesRequired; }
    void touchesBegan(OsTouchSet const&, OsEvent const&) override;
    void touchesMoved(OsTouchSet const&, OsEvent const&) override;
    void touchesEnded(OsTouchSet const&, OsEvent const&) override;
    void touchesCancelled(OsTouchSet const&, OsEvent const&) override;
    // The state step after a touch callback (public for the state table).
    void updatePressedState();

private:
    explicit PressGestureRecognizer(int64_t required) : m_numberOfTouchesRequired(required) { }
    int64_t m_numberOfTouchesRequired;
};

// The system font of a text style's size at the user's text size, at a
// weight, growing no larger than the style's size at the maximum category.
OsFont scaledSystemFont(OsFontTextStyle textStyle, OsContentSizeCategory maximumContentSizeCategory, OsFontWeight weight);
