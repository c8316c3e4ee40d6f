#include "ChromeMaterial.h"

#include "ChromeStyle.h"
#include "OsLayer.h"

std::shared_ptr<BackdropView> BackdropView::create(OsRect frame)
{
    auto view = std::shared_ptr<BackdropView>(new BackdropView(frame));
    view->apply();
    return view;
}

void BackdropView::setGaussianBlur(double inputRadius, bool inputNormalizeEdges)
{
    m_blurRadius = inputRadius;
    m_normalizeEdges = inputNormalizeEdges;
    apply();
}

void BackdropView::setColorSaturation(double inputAmount)
{
    m_saturation = inputAmount;
    apply();
}

void BackdropView::setBackdropScale(double scale)
{
    m_scale = scale;
    apply();
}

void BackdropView::apply()
{
    if (m_blurRadius <= 0 && m_saturation == 1) {
        layer()->setBackdropMaterial(std::nullopt);
        return;
    }
    OsMaterial material;
    material.blurRadius = m_blurRadius;
    material.saturation = m_saturation;
    material.scale = m_scale;
    // The filters alone: the tint is laid on by whoever hosts the backdrop.
    material.tint = OsColor::clearColor();
    layer()->setBackdropMaterial(material);
}

OsDeclView ChromeBackdropBlurView::body(OsDeclContext&) const
{
    return OsDeclViewRepresentable("ChromeBackdropBlurView", [] {
        auto view = BackdropView::create();
        view->setGaussianBlur(30, true);
        view->setColorSaturation(1.8);
        view->setBackdropScale(0.25);
        return std::static_pointer_cast<OsView>(view);
    });
}

OsDeclView ChromeMaterial::body(OsDeclContext& context) const
{
    auto style = context.environmentObject<ChromeStyle>();
    context.observe(*style);
    auto backing = OsDeclZStack({ OsDeclMake<ChromeBackdropBlurView>(), OsDeclColor(style->secondaryButtonFillColor.value()) });
    return content.background(backing, OsDeclAlignment::center());
}

OsDeclView chromeMaterial(OsDeclView content)
{
    ChromeMaterial material;
    material.content = std::move(content);
    return OsDeclView(std::make_shared<ChromeMaterial const>(std::move(material)));
}

OsDeclView SymbolImageView::body(OsDeclContext&) const
{
    if (name.empty())
        return OsDeclEmpty();
    // Symbols take the foreground colour (template rendering) and the font.
    return OsDeclImage(name, true).font(font);
}
