#include "ToolbarContent.h"

#include "OsNavigationItem.h"

namespace {

std::vector<MainToolbar::Button> toolbarButtons(OsNavigationItem::Items const& items)
{
    std::vector<MainToolbar::Button> buttons;
    for (auto const& item : items) {
        if (auto button = MainToolbar::Button::make(item))
            buttons.push_back(std::move(*button));
    }
    return buttons;
}

} // namespace

std::vector<MainToolbar::Item> toolbarContent(OsNavigationItem const& navigationItem)
{
    std::vector<MainToolbar::Item> content;
    // Buttons that all convert to nothing still mark the left side.
    if (auto const& left = navigationItem.leftBarButtonItems(); left && !left->empty())
        content.push_back(MainToolbar::LeftButtons { toolbarButtons(*left) });
    if (auto const& title = navigationItem.title(); title && !title->empty())
        content.push_back(MainToolbar::Title { *title });
    if (auto const& right = navigationItem.rightBarButtonItems(); right && !right->empty())
        content.push_back(MainToolbar::RightButtons { toolbarButtons(*right) });
    return content;
}
