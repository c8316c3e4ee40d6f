#pragma once

#include "OsDeclView.h"
#include "OsView.h"

#include <memory>
#include <string>

// A plain view whose layer draws what lies behind it through its filters
// (blur, saturation) at a chosen resolution. Made with a zero rectangle and
// sized by its host.
class BackdropView : public OsView {
public:
    static std::shared_ptr<BackdropView> create(OsRect frame = OsRectZero);
    // The filters, in order; a backdrop without filters draws nothing.
    void setGaussianBlur(double inputRadius, bool inputNormalizeEdges);
    void setColorSaturation(double inputAmount);
    // The backdrop is sampled at this fraction of the display resolution.
    void setBackdropScale(double scale);
    bool normalizesEdges() const { return m_normalizeEdges; }

private:
    explicit BackdropView(OsRect frame) : OsView(frame) { }
    void apply();
    double m_blurRadius { 0 };
    bool m_normalizeEdges { false };
    double m_saturation { 1 };
    double m_scale { 1 };
};

// The frosted backdrop of the chrome's floating controls: a quarter-resolution
// Gaussian blur of radius 30 with the saturation raised 1.8 times.
struct ChromeBackdropBlurView : OsDeclComponentOf<ChromeBackdropBlurView> {
    bool operator==(ChromeBackdropBlurView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};

// The chrome material behind a view: the backdrop blur tinted with the
// chrome style's button fill. Needs the chrome style in the environment.
struct ChromeMaterial : OsDeclComponentOf<ChromeMaterial> {
    OsDeclView content;
    OsDeclView body(OsDeclContext&) const override;
};
OsDeclView chromeMaterial(OsDeclView content);

// A platform symbol in template rendering with a font; nothing when the
// name is empty.
struct SymbolImageView : OsDeclComponentOf<SymbolImageView> {
    std::string name;
    OsDeclFont font;
    SymbolImageView(std::string n, OsDeclFont f) : name(std::move(n)), font(f) { }
    bool operator==(SymbolImageView const&) const = default;
    OsDeclView body(OsDeclContext&) const override;
};
