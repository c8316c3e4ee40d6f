#include "AccessibilityModifiers.h"

#include "OsBundle.h"
#include "OsDeclNodes.h"

#include <algorithm>

namespace {

// The toolkit's accessibility attachment with nothing in it: the common
// first step, which changes nothing a person perceives.
OsDeclView accessibilityAttachment(OsDeclView const& content)
{
    return content.accessibilityAddTraits({});
}

} // namespace

OsDeclView accessibilityConditionallySelected(OsDeclView content, bool isSelected)
{
    auto attached = accessibilityAttachment(content);
    if (isSelected)
        return attached.accessibilityAddTraits({ "selected" });
    // Attributes on one view merge into one attachment, so the trait the
    // content carries is taken out of it.
    auto* node = dynamic_cast<OsDeclAccessibilityNode const*>(attached.node().get());
    if (!node)
        return attached;
    auto copy = node->copy();
    std::erase(copy->traits, std::string("selected"));
    return OsDeclView(copy);
}

OsDeclView accessibilityConditionalHint(OsDeclView content, bool offeringHint, std::string hintText)
{
    auto attached = accessibilityAttachment(content);
    return offeringHint ? attached.accessibilityHint(std::move(hintText)) : attached;
}

OsDeclView accessibilityOptionalLabel(OsDeclView content, std::optional<std::string> label)
{
    auto attached = accessibilityAttachment(content);
    return label ? attached.accessibilityLabel(std::move(*label)) : attached;
}

OsDeclView accessibilityOptionalValue(OsDeclView content, std::optional<std::string> value)
{
    auto attached = accessibilityAttachment(content);
    return value ? attached.accessibilityValue(std::move(*value)) : attached;
}

OsDeclView accessibilityOptionalHint(OsDeclView content, std::optional<std::string> hint)
{
    auto attached = accessibilityAttachment(content);
    return hint ? attached.accessibilityHint(std::move(*hint)) : attached;
}

OsDeclView accessibilityConditionalAction(OsDeclView content, std::function<bool()> isOfferingAction, std::string actionName,
    std::function<void()> actionHandler)
{
    auto attached = accessibilityAttachment(content);
    if (isOfferingAction && isOfferingAction())
        return attached.accessibilityAction(std::move(actionName), std::move(actionHandler));
    return attached;
}

OsDeclView accessibilityShowsCloseButtonLCV(OsDeclView content)
{
    // The symbol rides with the title; the platform shows the "xmark" glyph
    // in the large-content viewer of bar items.
    return content.accessibilityShowsLargeContent(OsBundle::mainBundle()->localizedString("Close", ""));
}
