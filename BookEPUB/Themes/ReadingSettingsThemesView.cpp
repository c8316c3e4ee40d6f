#include "ReadingSettingsThemesView.h"

#include "OsDispatch.h"
#include "OsFont.h"
#include "OsLabel.h"
#include "OsLayer.h"
#include "OsView.h"
#include "ReadingSettingsPresenter.h"
#include "ReadingSettingsViewModel.h"

namespace {
constexpr double themeCardMargin = 16;
constexpr double themeCardHeight = 120;
constexpr int themeCardsPerRow = 3;
}

std::shared_ptr<ReadingSettingsThemesView> ReadingSettingsThemesView::create(std::shared_ptr<ReadingSettingsEventHandling> eventHandler,
    std::shared_ptr<ReadingSettingsViewModel> viewModel, std::function<void()> dismiss)
{
    auto view = std::shared_ptr<ReadingSettingsThemesView>(new ReadingSettingsThemesView());
    view->m_eventHandler = std::move(eventHandler);
    view->m_viewModel = std::move(viewModel);
    view->m_dismiss = std::move(dismiss);
    view->m_view = OsView::create({ 0, 0, 600, 320 });
    view->m_view->setBackgroundColor(OsColor::secondarySystemBackgroundColor());
    std::weak_ptr<ReadingSettingsThemesView> weak = view;
    auto redraw = [weak](auto const&) {
        // After the change is stored: the published value announces itself first.
        OsDispatchQueue::main()->async([weak] {
            if (auto self = weak.lock())
                self->rebuild();
        });
    };
    view->m_subscribers.push_back(view->m_viewModel->themes.publisher().sink(redraw));
    view->m_subscribers.push_back(view->m_viewModel->currentTheme.publisher().sink(redraw));
    return view;
}

void ReadingSettingsThemesView::setFrame(OsRect frame)
{
    m_view->setFrame(frame);
    rebuild();
}

void ReadingSettingsThemesView::selectCardAt(size_t index)
{
    auto cards = m_viewModel->themes.value();
    if (index < cards.size())
        m_eventHandler->didSelectTheme(cards[index]);
}

void ReadingSettingsThemesView::rebuild()
{
    auto previous = m_view->subviews();
    for (auto const& subview : previous)
        subview->removeFromSuperview();
    m_cardFrames.clear();
    auto cards = m_viewModel->themes.value();
    auto current = m_viewModel->currentTheme.value();
    double width = m_view->bounds().size.width;
    double cardWidth = (width - themeCardMargin * (themeCardsPerRow + 1)) / themeCardsPerRow;
    for (size_t i = 0; i < cards.size(); ++i) {
        auto const& card = cards[i];
        int column = int(i) % themeCardsPerRow;
        int row = int(i) / themeCardsPerRow;
        OsRect frame { themeCardMargin + column * (cardWidth + themeCardMargin), themeCardMargin + row * (themeCardHeight + themeCardMargin),
            cardWidth, themeCardHeight };
        m_cardFrames.push_back(frame);
        auto tile = OsView::create(frame);
        tile->setBackgroundColor(card->backgroundColor());
        tile->layer()->setCornerRadius(12);
        bool isCurrent = current && current->identifier() == card->identifier();
        tile->layer()->setBorderWidth(isCurrent ? 4 : 1);
        tile->layer()->setBorderColor(isCurrent ? OsColor::systemBlueColor() : OsColor::separatorColor());
        tile->setAccessibilityLabel(card->accessibilityDescription());

        auto sample = OsLabel::create("Aa", { 0, 18, cardWidth, 44 });
        auto family = card->fontFamily();
        OsFont font = OsFont::systemFontOfSize(34, card->isFontBolded() ? OsFontWeightBold : OsFontWeightRegular);
        if (!family.empty() && family != "system-ui")
            font.familyName = family;
        sample->setFont(font);
        sample->setTextColor(card->textColor());
        sample->setTextAlignment(OsTextAlignment::Center);
        tile->addSubview(sample);

        auto title = OsLabel::create(card->title(), { 0, 72, cardWidth, 24 });
        title->setFont(OsFont::systemFontOfSize(17, OsFontWeightSemibold));
        title->setTextColor(card->textColor());
        title->setTextAlignment(OsTextAlignment::Center);
        tile->addSubview(title);
        m_view->addSubview(tile);
    }
}
