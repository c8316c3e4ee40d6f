#include "SearchBar.h"

#include "ChromeStyle.h"
#include "OsDispatch.h"
#include "OsImageView.h"
#include "OsLabel.h"
#include "OsLayer.h"
#include "SearchViewModel.h"

namespace {
constexpr OsFloat fieldHeight = 36;
constexpr OsFloat glyphWidth = 28;

// Drops the last character (a whole UTF-8 sequence).
std::string withoutLastCharacter(std::string text)
{
    if (text.empty())
        return text;
    size_t end = text.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    text.erase(end);
    return text;
}
}

std::shared_ptr<SearchBarField> SearchBarField::create()
{
    auto field = std::shared_ptr<SearchBarField>(new SearchBarField);
    field->m_glyph = OsImageView::create(OsImage::systemImageNamed("magnifyingglass", 15));
    field->m_glyph->setContentMode(OsViewContentMode::Center);
    field->m_glyph->setIsAccessibilityElement(false);
    field->addSubview(field->m_glyph);
    field->m_label = OsLabel::create();
    field->m_label->setNumberOfLines(1);
    field->m_label->setLineBreakMode(OsLineBreakMode::ByTruncatingHead);
    field->addSubview(field->m_label);
    field->layer()->setCornerRadius(10);
    field->setAccessibilityIdentifier(SearchBar::accessibilityIdentifier);
    field->setAccessibilityTraits(OsAccessibilityTraitSearchField);
    return field;
}

SearchBarField::SearchBarField() : OsView(OsRect { 0, 0, 300, fieldHeight }) { }

void SearchBarField::configure(SearchBar const& bar)
{
    m_updateText = bar.updateText;
    m_searchAction = bar.searchAction;
    m_updateEditState = bar.updateEditState;
    m_placeholder = bar.placeholderText;
    m_isLight = !bar.chromeStyle || bar.chromeStyle->colorScheme.value() == OsDeclColorScheme::Light;
    // While the person types, the field's own text stands.
    if (!isEditing())
        m_text = bar.text;
    setBackgroundColor(m_isLight ? OsColor::colorWithRGBA(0.46, 0.46, 0.5, 0.12) : OsColor::colorWithRGBA(0.46, 0.46, 0.5, 0.24));
    refreshLabel();
}

void SearchBarField::refreshLabel()
{
    bool empty = m_text.empty();
    m_label->setText(empty ? m_placeholder : m_text);
    auto primary = m_isLight ? OsColor::blackColor() : OsColor::whiteColor();
    m_label->setTextColor(empty ? OsColor::colorWithWhite(m_isLight ? 0.45 : 0.6) : primary);
    m_glyph->setTintColor(OsColor::colorWithWhite(m_isLight ? 0.45 : 0.6));
    setAccessibilityLabel(m_placeholder);
    setAccessibilityValue(m_text);
}

void SearchBarField::changeText(std::string text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    refreshLabel();
    if (m_updateText)
        m_updateText(m_text);
}

void SearchBarField::typeText(std::string const& text)
{
    changeText(text);
}

bool SearchBarField::handleKey(OsKey const& key)
{
    if (key.modifierFlags & (OsKeyModifierCommand | OsKeyModifierControl))
        return false;
    if (key.keyCode == OsKeyboardUsage::Return || key.characters == "\r" || key.characters == "\n") {
        if (m_searchAction)
            m_searchAction();
        return true;
    }
    if (key.keyCode == OsKeyboardUsage::DeleteOrBackspace || key.characters == "\b" || key.characters == OsKeyInputDelete) {
        changeText(withoutLastCharacter(m_text));
        return true;
    }
    auto const& typed = key.characters;
    if (typed.empty() || static_cast<unsigned char>(typed[0]) < 0x20 || typed.rfind("\xef\x9c", 0) == 0)
        return false;
    changeText(m_text + typed);
    return true;
}

bool SearchBarField::becomeFirstResponder()
{
    bool became = OsView::becomeFirstResponder();
    if (became && m_updateEditState)
        m_updateEditState(true);
    return became;
}

bool SearchBarField::resignFirstResponder()
{
    bool resigned = OsView::resignFirstResponder();
    if (resigned && m_updateEditState)
        m_updateEditState(false);
    return resigned;
}

void SearchBarField::pressesBegan(OsPressSet const& presses, OsEvent const* event)
{
    OsPressSet unused;
    for (auto const& press : presses) {
        if (!isFirstResponder() || !handleKey(press->key()))
            unused.push_back(press);
    }
    if (!unused.empty())
        OsView::pressesBegan(unused, event);
}

void SearchBarField::touchesEnded(OsTouchSet const&, OsEvent const*)
{
    if (!isFirstResponder())
        becomeFirstResponder();
}

void SearchBarField::layoutSubviews()
{
    auto b = bounds();
    m_glyph->setFrame({ 6, 0, glyphWidth, b.height() });
    m_label->setFrame({ 6 + glyphWidth + 4, 0, std::max<OsFloat>(0, b.width() - glyphWidth - 20), b.height() });
}

OsSize SearchBarField::sizeThatFits(OsSize size) const
{
    return { size.width, fieldHeight };
}

OsDeclView SearchBar::body(OsDeclContext& context) const
{
    if (viewModel)
        context.observe(*viewModel);
    if (chromeStyle)
        context.observe(*chromeStyle);
    auto bar = *this;
    bool wantsFocus = viewModel && viewModel->shouldFocus.value();
    return OsDeclViewRepresentable(
        "SearchBar", [] { return SearchBarField::create(); },
        [bar, wantsFocus](OsView& view) {
            auto& field = static_cast<SearchBarField&>(view);
            field.configure(bar);
            if (bar.updateEditState)
                bar.updateEditState(field.isEditing());
            std::weak_ptr<SearchBarField> weakField = field.sharedAs<SearchBarField>();
            if (wantsFocus && !field.isFirstResponder()) {
                OsDispatchQueue::main()->async([weakField] {
                    if (auto f = weakField.lock(); f && !f->isFirstResponder())
                        f->becomeFirstResponder();
                });
            } else if (!wantsFocus && field.isFirstResponder()) {
                OsDispatchQueue::main()->async([weakField] {
                    if (auto f = weakField.lock(); f && f->isFirstResponder())
                        f->resignFirstResponder();
                });
            }
        },
        [](OsDeclProposedSize proposal) { return OsSize { proposal.width.value_or(300), fieldHeight }; })
        .frame({ .maxWidth = INFINITY, .minHeight = fieldHeight });
}
