#include "ThemeFontList.h"

#include "AccessibilityModifiers.h"
#include "OsBundle.h"
#include "ThemeButton.h"
#include "ThemeOptionsPresenter.h"
#include "ThemeOptionsViewModel.h"

#include <limits>

namespace ThemeFontListDetail {

struct ThemeFontRow : OsDeclComponentOf<ThemeFontRow> {
    bool isSelected { false };
    std::shared_ptr<ThemeOptionsEventHandling> eventHandler;
    std::shared_ptr<ThemeFontViewModel> viewModel;
    OsDeclBinding<std::shared_ptr<ThemeFontViewModel>> selectedFont;

    OsDeclView body(OsDeclContext& context) const override
    {
        context.observe(*viewModel);
        auto entry = viewModel;
        auto handler = eventHandler;
        auto state = entry->state.value();
        using Kind = ThemeFontViewModel::FontState::Kind;
        std::string name = entry->familyName().empty() ? OsBundle::mainBundle()->localizedString("Original", "", "") : entry->displayName();
        auto nameFont = entry->familyName().empty() || entry->kind() != ThemeFontViewModel::Kind::custom
            ? OsDeclFont::system(18)
            : OsDeclFont::custom(entry->familyName(), 18);
        auto nameText = OsDeclText(name)
                            .font(nameFont)
                            .foregroundColor(state.kind == Kind::unavailable ? OsColor::secondaryLabelColor() : OsColor::labelColor())
                            .padding(OsDeclEdgeLeading)
                            .frame(OsDeclView::FlexibleFrame { .maxWidth = std::numeric_limits<OsFloat>::infinity(), .alignment = OsDeclAlignment::leading() });
        OsDeclView accessory = OsDeclEmpty();
        if (isSelected) {
            accessory = OsDeclMake<ThemeCheckmarkView>();
        } else if (state.kind == Kind::downloading) {
            accessory = OsDeclButton(OsDeclImage("xmark.circle"), [handler, entry] { if (handler) handler->didCancelFontDownload(entry); })
                            .accessibilityIdentifier("Stop Download " + name);
        } else if (state.kind == Kind::downloadable && !entry->familyName().empty()) {
            accessory = OsDeclButton(OsDeclImage("icloud.and.arrow.down"), [handler, entry] { if (handler) handler->didTapDownloadFont(entry); })
                            .accessibilityIdentifier("Download " + name);
        }
        auto selection = selectedFont;
        auto line = OsDeclHStack({ nameText, OsDeclSpacer().frame(12, std::nullopt), accessory.frame(25, 25).padding(OsDeclEdgeTrailing) },
            OsDeclVerticalAlignment::Center, 0)
                        .frame(OsDeclView::FlexibleFrame { .maxWidth = std::numeric_limits<OsFloat>::infinity(), .minHeight = 48 })
                        .onTapGesture([entry, selection] {
                            // Only a font that is on the device can be chosen.
                            if (entry->state.value().kind == Kind::available && selection)
                                selection.set(entry);
                        })
                        .accessibilityElementCombine()
                        .accessibilityIdentifier("Font " + name);
        line = accessibilityConditionallySelected(line, isSelected);
        return OsDeclVStack({ line, OsDeclRectangle(OsColor::separatorColor()).frame(std::nullopt, 1).padding(OsDeclEdgeLeading, 25) },
            OsDeclHorizontalAlignment::Center, 0);
    }
};

}

OsDeclView ThemeFontList::body(OsDeclContext&) const
{
    auto selected = selectedFont ? selectedFont.value() : nullptr;
    OsDeclViews rows;
    for (auto const& font : fonts) {
        if (!font)
            continue;
        ThemeFontListDetail::ThemeFontRow row;
        row.isSelected = selected && selected->familyName() == font->familyName();
        row.eventHandler = eventHandler;
        row.viewModel = font;
        row.selectedFont = selectedFont;
        rows.push_back(OsDeclMake<ThemeFontListDetail::ThemeFontRow>(std::move(row)).id(font->displayName() + "|" + font->familyName()));
    }
    return OsDeclGroup(std::move(rows));
}
