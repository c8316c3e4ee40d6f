#include "ConstraintIdentifiers.h"

#include "CFI.h"
#include "OsView.h"

std::string OsLayoutAttributeName(OsLayoutAttribute attribute)
{
    static char const* const names[] = { "notAnAttribute", "left", "right", "top", "bottom", "leading", "trailing", "width", "height",
        "centerX", "centerY", "lastBaseline", "firstBaseline", "leftMargin", "rightMargin", "topMargin", "bottomMargin", "leadingMargin",
        "trailingMargin", "centerXWithinMargins", "centerYWithinMargins" };
    auto index = static_cast<size_t>(attribute);
    return index < std::size(names) ? names[index] : "unknown";
}

namespace {

std::string constraintItemName(std::shared_ptr<OsLayoutItem> const& item, OsLayoutAttribute attribute)
{
    if (item && !item->isLayoutGuide()) {
        if (auto* view = item->layoutOwnerView(); view && !view->accessibilityIdentifier().empty())
            return view->accessibilityIdentifier();
    }
    if (attribute == OsLayoutAttribute::NotAnAttribute)
        return {};
    return OsLayoutAttributeName(attribute);
}

}

std::shared_ptr<OsLayoutConstraint> withIdentifier(std::shared_ptr<OsLayoutConstraint> const& constraint, std::string const& identifier)
{
    std::string first = constraintItemName(constraint->firstItem(), constraint->firstAttribute());
    std::string second = constraint->secondItem() || constraint->secondAttribute() != OsLayoutAttribute::NotAnAttribute
        ? constraintItemName(constraint->secondItem(), constraint->secondAttribute())
        : std::string();
    constraint->setIdentifier(redactedCFI(identifier) + redactedCFI(first) + "_" + redactedCFI(second));
    return constraint;
}

std::vector<std::shared_ptr<OsLayoutConstraint>> matchingIdentifier(std::vector<std::shared_ptr<OsLayoutConstraint>> const& constraints,
    std::string const& text)
{
    std::vector<std::shared_ptr<OsLayoutConstraint>> matching;
    for (auto const& constraint : constraints)
        if (constraint && !constraint->identifier().empty() && constraint->identifier().find(text) != std::string::npos)
            matching.push_back(constraint);
    return matching;
}
