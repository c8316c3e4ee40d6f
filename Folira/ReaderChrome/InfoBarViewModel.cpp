#include "InfoBarViewModel.h"

#include <type_traits>

bool InfoBarViewModel::showsCloseAffordance() const
{
    auto current = message.value();
    if (!current)
        return true;
    return std::visit([](auto const& content) { return content.showCloseAffordance; }, current->value);
}

bool InfoBarViewModel::hidesIcon() const
{
    auto current = message.value();
    if (!current)
        return true;
    if (auto* plain = std::get_if<InfoBar::Content::PlainText>(&current->value))
        return !plain->icon.has_value();
    return true;
}

bool InfoBarViewModel::showsHistoryButtons() const
{
    auto current = message.value();
    if (!current)
        return true;
    return std::visit([](auto const& content) {
        using T = std::decay_t<decltype(content)>;
        if constexpr (std::is_same_v<T, InfoBar::Content::TitleText> || std::is_same_v<T, InfoBar::Content::PlainText>)
            return content.showHistoryButtons;
        else
            return false;
    }, current->value);
}
