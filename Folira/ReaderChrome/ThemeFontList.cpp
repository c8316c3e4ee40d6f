#include "ThemeFontList.h"

#include "AccessibilityModifiers.h"
#include "ActionMenuStacks.h"
#include "BuyButtonView.h"
#include "OsBundle.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsViewModel.h"

namespace ThemeFontListDetail {

// One font entry of the list.
struct ThemeFontRow : OsDeclComponentOf<ThemeFontRow> {
    bool isSelected { false };
    std::shared_ptr<ThemeOptionsEventHandling> eventHandler;
    std::shared_ptr<ThemeFontViewModel> viewModel;
    OsDeclView body(OsDeclContext& context) const override
    {
        if (!viewModel)
            return OsDeclEmpty();
        context.observe(*viewModel);
        auto category = context.environment(OsDeclEnvContentSizeCategory);
        OsFloat scale = scaledMetric(1, OsFontTextStyle::Body, category);
        auto state = viewModel->state.value();
        using Kind = ThemeFontViewModel::FontState::Kind;

        std::string name = viewModel->familyName().empty() ? OsBundle::mainBundle()->localizedString("Original", "") : viewModel->displayName();
        auto label = OsDeclText(name)
                         .font(ThemeFontList::previewFont(*viewModel, 18, category))
                         .foregroundColor(state.kind == Kind::unavailable ? OsColor::secondaryLabelColor() : OsColor::labelColor())
                         .padding(OsDeclEdgeLeading)
                         .frame(OsDeclView::FlexibleFrame { .maxWidth = INFINITY, .alignment = OsDeclAlignment::leading() });

        OsDeclView accessory = OsDeclEmpty();
        auto entry = viewModel;
        auto handler = eventHandler;
        if (isSelected) {
            // The theme editor's checkmark: the primary colour, body font, semibold.
            accessory = OsDeclImage("checkmark")
                            .font(OsDeclFont::style(OsDeclTextStyle::Body).weighted(OsDeclFontWeight::Semibold))
                            .foregroundColor(OsColor::labelColor())
                            .accessibilityIdentifier("Selected Font");
        } else if (state.kind == Kind::downloading) {
            RadialProgress ring(state.progress, OsColor::labelColor(), 1.0, 0.3);
            auto stop = OsDeclImage("stop.fill").font(OsDeclFont::system(9));
            auto label = OsDeclZStack({ OsDeclView(std::make_shared<RadialProgress const>(ring)), stop }).accessibilityIdentifier("Stop Download");
            accessory = OsDeclButton(label, [handler, entry] {
                if (handler)
                    handler->didCancelFontDownload(entry);
            });
        } else if (state.kind == Kind::downloadable && !viewModel->familyName().empty()) {
            auto symbol = OsDeclImage("nimbra.and.arrow.down").font(OsDeclFont::system(scale > 2 ? 13 : 20)).foregroundColor(OsColor::labelColor());
            accessory = OsDeclButton(symbol.accessibilityIdentifier("Download Font"), [handler, entry] {
                if (handler)
                    handler->didTapDownloadFont(entry);
            });
        }

        auto line = OsDeclHStack({ label, OsDeclSpacer(0).frame(12, std::nullopt), accessory.frame(25, 25).padding(OsDeclEdgeTrailing) },
            OsDeclVerticalAlignment::Center, 0.0)
                        .frame(OsDeclView::FlexibleFrame { .maxWidth = INFINITY, .minHeight = 48 })
                        .accessibilityElementCombine();
        line = accessibilityConditionallySelected(line, isSelected);
        return OsDeclVStack({ line, OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 0.5).padding(OsDeclEdgeLeading, 25) },
            OsDeclHorizontalAlignment::Center, 0.0);
    }
};

} // namespace ThemeFontListDetail

using ThemeFontListDetail::ThemeFontRow;

OsDeclFont ThemeFontList::previewFont(ThemeFontViewModel const& entry, OsFloat size, OsContentSizeCategory category)
{
    switch (entry.kind()) {
    case ThemeFontViewModel::Kind::custom:
        return OsDeclFont::custom(entry.familyName(), scaledMetric(size, OsFontTextStyle::Body, category));
    case ThemeFontViewModel::Kind::system:
        return OsDeclFont::system(size, OsDeclFontWeight::Regular);
    case ThemeFontViewModel::Kind::systemSerif:
        return OsDeclFont::system(size, OsDeclFontWeight::Regular, OsDeclFontDesign::Serif);
    }
    return OsDeclFont::system(size);
}

OsDeclView ThemeFontList::body(OsDeclContext&) const
{
    auto selected = selectedFont ? selectedFont.value() : nullptr;
    OsDeclViews rows;
    for (auto const& entry : fonts) {
        if (!entry)
            continue;
        ThemeFontRow row;
        row.isSelected = selected && selected->familyName() == entry->familyName();
        row.eventHandler = eventHandler;
        row.viewModel = entry;
        auto binding = selectedFont;
        std::weak_ptr<ThemeFontViewModel> weakEntry = entry;
        // Only an available font can be chosen; the row's button does the rest.
        auto view = OsDeclView(std::make_shared<ThemeFontRow const>(std::move(row))).onTapGesture([binding, weakEntry] {
            auto e = weakEntry.lock();
            if (e && binding && e->state.value().kind == ThemeFontViewModel::FontState::Kind::available)
                binding.set(e);
        });
        std::string name = entry->familyName().empty() ? OsBundle::mainBundle()->localizedString("Original", "") : entry->displayName();
        view = view.accessibilityIdentifier("Font " + name);
        rows.push_back(view.id(entry->displayName() + "|" + entry->familyName() + "|" + std::to_string(int(entry->kind()))));
    }
    return OsDeclGroup(rows);
}
