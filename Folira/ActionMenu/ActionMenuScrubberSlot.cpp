#include "ActionMenuScrubberSlot.h"

#include "ActionMenuDataSource.h"
#include "ActionMenuHandler.h"
#include "ChromeMaterial.h"
#include "ActionMenuStacks.h"
#include "ChromeStyle.h"
#include "OsBundle.h"
#include "REActionMenuState.h"
#include "RESliderView.h"
#include "SmallChromeViews.h"

#include <cmath>

// Until the reader's own scrubber view takes this slot: the slider track
// reporting its slides to the menu state, the contents glyph, and a
// caption with the page.
namespace ActionMenuScrubberSlotDetail {
struct StandInScrubber : OsDeclComponentOf<StandInScrubber> {
    ActionMenuScrubberArguments arguments;
    OsDeclView body(OsDeclContext& context) const override
    {
        auto chromeStyle = context.environmentObject<ChromeStyle>();
        context.observe(*chromeStyle);
        auto state = arguments.actionMenuState;
        if (!state)
            return OsDeclEmpty();
        context.observe(*state);
        auto sliderState = context.state<SliderState>(SliderState::idle);
        auto pressState = context.state<RESliderView::PressState>(RESliderView::PressState::none);

        RESliderView slider;
        slider.value = state->scrubberPosition().value();
        slider.isVertical = arguments.vertical;
        slider.isBookRTL = state->dataSource() && state->dataSource()->isRightToLeft();
        slider.length = arguments.length;
        slider.secondaryLength = arguments.secondaryLength;
        slider.state = sliderState.binding();
        slider.pressState = pressState.binding();
        std::weak_ptr<REActionMenuState> weakState = state;
        slider.handler = [weakState](SliderChangeEvent const& event) {
            auto s = weakState.lock();
            if (!s)
                return;
            ScrubberState wanted = ScrubberState::idle;
            if (event.state == SliderState::sliding || event.state == SliderState::fineBelow)
                wanted = s->scrubberState().value().isPaged() ? s->scrubberState().value() : s->makeChapterScrubbingState().first;
            s->scrubberChanged(wanted, event);
        };
        auto handler = arguments.actionHandler;
        slider.glyphAction = [handler] {
            if (auto h = handler.lock())
                h->showTableOfContents();
        };
        auto track = OsDeclView(std::make_shared<RESliderView const>(std::move(slider)));
        if (arguments.vertical)
            track = track.frame(arguments.secondaryLength, std::max<OsFloat>(arguments.length, 0));
        else
            track = track.frame(std::max<OsFloat>(arguments.length, 0), arguments.secondaryLength);

        auto bundle = OsBundle::mainBundle();
        int64_t page = state->pageNumber().value();
        int64_t count = state->pageCount().value();
        std::string caption = count == OsNotFound ? std::string() : bundle->localizedString("Page %@ of %@", "");
        if (!caption.empty()) {
            auto first = caption.find("%@");
            if (first != std::string::npos)
                caption.replace(first, 2, std::to_string(page));
            auto second = caption.find("%@");
            if (second != std::string::npos)
                caption.replace(second, 2, std::to_string(count));
        }
        auto glyph = OsDeclMake<SymbolImageView>(arguments.glyph, OsDeclFont::style(OsDeclTextStyle::Body).bold())
                         .foregroundColor(chromeStyle->labelColor())
                         .allowsHitTesting(false);
        auto label = OsDeclText(caption)
                         .font(chromeStyle->controlSubtitleFont())
                         .foregroundColor(chromeStyle->labelColor())
                         .lineLimit(1)
                         .allowsHitTesting(false);
        OsDeclViews overlay { glyph, OsDeclSpacer(), label };
        auto decorations = (arguments.vertical ? OsDeclVStack(overlay) : OsDeclHStack(overlay)).padding(OsDeclEdgeInsets { 8, 16, 8, 16 });
        return track.overlay(decorations)
            .accessibilityIdentifier("Scrubber")
            .accessibilityValue(caption);
    }
};
}

OsDeclView makeActionMenuScrubber(ActionMenuScrubberArguments const& arguments)
{
    ActionMenuScrubberSlotDetail::StandInScrubber scrubber;
    scrubber.arguments = arguments;
    return OsDeclView(std::make_shared<ActionMenuScrubberSlotDetail::StandInScrubber const>(std::move(scrubber)));
}
