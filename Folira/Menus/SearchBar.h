#pragma once

#include "OsDeclView.h"
#include "OsEvent.h"
#include "OsView.h"

#include <functional>
#include <memory>
#include <string>

class ChromeStyle;
class OsImageView;
class OsLabel;
class SearchViewModel;

// The search field of the in-book search screen, hosted in a declarative
// tree. It shows `text` unless the person is editing, the placeholder while
// the field is empty, and reports every change the person makes, the search
// key and the editing flag. It takes or gives up keyboard focus, on a later
// turn of the main queue, as the view model's `shouldFocus` asks.
struct SearchBar : OsDeclComponentOf<SearchBar> {
    std::string text;
    std::function<void(std::string const&)> updateText;
    std::shared_ptr<SearchViewModel> viewModel;
    std::string placeholderText;
    std::shared_ptr<ChromeStyle> chromeStyle;
    std::function<void()> searchAction;
    std::function<void(bool)> updateEditState;

    static constexpr char const* accessibilityIdentifier = "SearchField";
    OsDeclView body(OsDeclContext&) const override;
};

// The platform view behind the search bar: a rounded field with a
// magnifying glass that takes typed keys while it is the first responder.
class SearchBarField : public OsView {
public:
    static std::shared_ptr<SearchBarField> create();

    // The bar's latest description (the callbacks and the texts to show).
    void configure(SearchBar const&);
    std::string const& text() const { return m_text; }
    bool isEditing() const { return isFirstResponder(); }

    // What a key does: characters are typed, backspace removes the last
    // character, return runs the search. Answers whether the key was used.
    bool handleKey(OsKey const&);
    // Replaces the text as typing would (reported through updateText).
    void typeText(std::string const&);

    bool canBecomeFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void pressesBegan(OsPressSet const&, OsEvent const*) override;
    void touchesEnded(OsTouchSet const&, OsEvent const*) override;
    void layoutSubviews() override;
    OsSize sizeThatFits(OsSize) const override;

private:
    SearchBarField();
    void refreshLabel();
    void changeText(std::string);

    std::shared_ptr<OsImageView> m_glyph;
    std::shared_ptr<OsLabel> m_label;
    std::string m_text;
    std::string m_placeholder;
    bool m_isLight { true };
    std::function<void(std::string const&)> m_updateText;
    std::function<void()> m_searchAction;
    std::function<void(bool)> m_updateEditState;
};
