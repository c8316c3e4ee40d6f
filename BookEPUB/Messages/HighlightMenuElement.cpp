#include "HighlightMenuElement.h"

#include "BEHighlightMenuElementDelegate.h"
#include "OsMenu.h"

std::shared_ptr<OsMenuElement> OsCustomViewMenuElement_createHighlightMenuElement(int64_t pageTheme, std::optional<std::string> annotationUUID,
    std::shared_ptr<OsView> const&, OsRect, std::weak_ptr<BEHighlightMenuElementDelegate> delegate)
{
    static char const* const names[] = { "green", "blue", "yellow", "pink", "purple", "underline" };
    std::vector<std::shared_ptr<OsMenuElement>> choices;
    for (int32_t number = 1; number <= 6; ++number) {
        choices.push_back(OsAction::create(names[number - 1], {}, std::string("highlight.style.") + names[number - 1],
            [delegate, annotationUUID, number](OsAction&) {
                auto target = delegate.lock();
                if (!target)
                    return;
                if (annotationUUID)
                    target->setStyleOfExistingHighlight(*annotationUUID, number);
                else
                    target->createHighlightForSelectionWithStyle(number);
            }));
    }
    auto menu = OsMenu::create({}, {}, "highlight.colors.theme." + std::to_string(pageTheme), OsMenuOptionsDisplayInline | OsMenuOptionsDisplayAsPalette,
        std::move(choices));
    return menu;
}
