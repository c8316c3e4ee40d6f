#include "OsTableView.h"

#include "OsBezierPath.h"
#include "OsButton.h"
#include "OsGraphicsContext.h"
#include "OsImageView.h"

#include <algorithm>

namespace OsTableViewCellDetail {
constexpr double horizontalMargin = 16;
constexpr double indentationWidth = 10;
constexpr double accessoryWidth = 24;
constexpr double controlWidth = 44;
constexpr double deleteConfirmationWidth = 82;
} // namespace OsTableViewCellDetail

// ---- Edit and reorder controls ----

std::shared_ptr<OsTableViewCellEditControl> OsTableViewCellEditControl::create(OsTableViewCellEditingStyle style)
{
    auto control = std::shared_ptr<OsTableViewCellEditControl>(new OsTableViewCellEditControl(style));
    control->setOpaque(false);
    control->setIsAccessibilityElement(true);
    control->setAccessibilityLabel(style == OsTableViewCellEditingStyle::Insert ? "Insert" : "Delete");
    control->setAccessibilityTraits(OsAccessibilityTraitButton);
    return control;
}

void OsTableViewCellEditControl::drawRect(OsGraphicsContext& context, OsRect const& bounds)
{
    bool insert = m_style == OsTableViewCellEditingStyle::Insert;
    OsRect circle(bounds.midX() - 11, bounds.midY() - 11, 22, 22);
    context.setFillColor(insert ? OsColor::systemGreenColor() : OsColor::systemRedColor());
    context.fillPath(OsBezierPath::oval(circle));
    context.setFillColor(OsColor::whiteColor());
    context.fillRect({ circle.minX() + 5, circle.midY() - 1, 12, 2 });
    if (insert)
        context.fillRect({ circle.midX() - 1, circle.minY() + 5, 2, 12 });
}

std::shared_ptr<OsTableViewCellReorderControl> OsTableViewCellReorderControl::create()
{
    auto control = std::shared_ptr<OsTableViewCellReorderControl>(new OsTableViewCellReorderControl);
    control->setOpaque(false);
    control->setIsAccessibilityElement(true);
    control->setAccessibilityLabel("Reorder");
    return control;
}

void OsTableViewCellReorderControl::drawRect(OsGraphicsContext& context, OsRect const& bounds)
{
    context.setFillColor(OsColor::systemGrayColor());
    for (int i = -1; i <= 1; ++i)
        context.fillRect({ bounds.midX() - 9, bounds.midY() + i * 5 - 1, 18, 2 });
}

// ---- Cell ----

std::shared_ptr<OsTableViewCell> OsTableViewCell::create(OsTableViewCellStyle style, std::string reuseIdentifier)
{
    auto cell = std::shared_ptr<OsTableViewCell>(new OsTableViewCell(style, std::move(reuseIdentifier)));
    cell->setUpCell();
    return cell;
}

OsTableViewCell::OsTableViewCell(OsTableViewCellStyle style, std::string reuseIdentifier)
    : OsView({ 0, 0, 320, 44 })
    , m_reuseIdentifier(std::move(reuseIdentifier))
    , m_style(style)
{
}

void OsTableViewCell::setUpCell()
{
    setBackgroundColor(OsColor::systemBackgroundColor());
    m_contentView = OsView::create(bounds());
    addSubview(m_contentView);
}

std::shared_ptr<OsLabel> OsTableViewCell::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = OsLabel::create();
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

std::shared_ptr<OsLabel> OsTableViewCell::detailTextLabel()
{
    if (m_style == OsTableViewCellStyle::Default)
        return nullptr;
    if (!m_detailTextLabel) {
        m_detailTextLabel = OsLabel::create();
        m_detailTextLabel->setTextColor(OsColor::secondaryLabelColor());
        if (m_style == OsTableViewCellStyle::Subtitle)
            m_detailTextLabel->setFont(OsFont::systemFontOfSize(12));
        m_contentView->addSubview(m_detailTextLabel);
        setNeedsLayout();
    }
    return m_detailTextLabel;
}

std::shared_ptr<OsImageView> OsTableViewCell::imageView()
{
    if (!m_imageView) {
        m_imageView = OsImageView::create();
        m_contentView->addSubview(m_imageView);
        setNeedsLayout();
    }
    return m_imageView;
}

void OsTableViewCell::setAccessoryType(OsTableViewCellAccessoryType type)
{
    if (type == m_accessoryType)
        return;
    m_accessoryType = type;
    if (m_standardAccessory)
        m_standardAccessory->removeFromSuperview();
    m_standardAccessory.reset();
    char const* symbol = nullptr;
    switch (type) {
    case OsTableViewCellAccessoryType::DisclosureIndicator: symbol = "chevron.right"; break;
    case OsTableViewCellAccessoryType::Checkmark: symbol = "checkmark"; break;
    case OsTableViewCellAccessoryType::DetailButton:
    case OsTableViewCellAccessoryType::DetailDisclosureButton: symbol = "info.circle"; break;
    default: break;
    }
    if (symbol) {
        auto accessory = OsImageView::create(OsImage::systemImageNamed(symbol, 15));
        accessory->setAccessibilityIdentifier(std::string("accessory-") + symbol);
        m_standardAccessory = accessory;
        if (!m_accessoryView)
            addSubview(m_standardAccessory);
    }
    setNeedsLayout();
}

void OsTableViewCell::setAccessoryView(std::shared_ptr<OsView> view)
{
    if (m_accessoryView)
        m_accessoryView->removeFromSuperview();
    m_accessoryView = std::move(view);
    if (m_standardAccessory)
        m_standardAccessory->removeFromSuperview();
    if (m_accessoryView)
        addSubview(m_accessoryView);
    else if (m_standardAccessory)
        addSubview(m_standardAccessory);
    setNeedsLayout();
}

void OsTableViewCell::setBackgroundView(std::shared_ptr<OsView> view)
{
    replaceSlotSubview(m_backgroundView, std::move(view), true);
    setNeedsLayout();
}

void OsTableViewCell::setSelectedBackgroundView(std::shared_ptr<OsView> view)
{
    if (m_selectedBackgroundView)
        m_selectedBackgroundView->removeFromSuperview();
    m_selectedBackgroundView = std::move(view);
    updateSelectionLook();
}

void OsTableViewCell::setSelected(bool selected, bool)
{
    m_selected = selected;
    updateSelectionLook();
}

void OsTableViewCell::setHighlighted(bool highlighted, bool)
{
    m_highlighted = highlighted;
    updateSelectionLook();
}

void OsTableViewCell::updateSelectionLook()
{
    bool showing = (m_selected || m_highlighted) && m_selectionStyle != OsTableViewCellSelectionStyle::None;
    if (!showing) {
        if (m_selectedBackgroundView)
            m_selectedBackgroundView->removeFromSuperview();
        return;
    }
    if (!m_selectedBackgroundView) {
        m_selectedBackgroundView = OsView::create();
        m_selectedBackgroundView->setBackgroundColor(OsColor::systemGray4Color());
    }
    m_selectedBackgroundView->setFrame(bounds());
    if (m_selectedBackgroundView->superview().get() != this)
        insertSubviewAtIndex(m_selectedBackgroundView, m_backgroundView ? 1 : 0);
}

void OsTableViewCell::setEditing(bool editing, bool)
{
    if (editing == m_editing)
        return;
    m_editing = editing;
    if (!editing)
        hideDeleteConfirmation();
    setEditingStyle(m_editingStyle, m_canMove);
}

void OsTableViewCell::setEditingStyle(OsTableViewCellEditingStyle style, bool canMove)
{
    m_editingStyle = style;
    m_canMove = canMove;
    bool showEdit = m_editing && style != OsTableViewCellEditingStyle::None;
    if (showEdit && (!m_editControl || m_editControl->editingStyle() != style)) {
        if (m_editControl)
            m_editControl->removeFromSuperview();
        m_editControl = OsTableViewCellEditControl::create(style);
        addSubview(m_editControl);
    } else if (!showEdit && m_editControl) {
        m_editControl->removeFromSuperview();
        m_editControl.reset();
    }
    bool showReorder = m_editing && canMove && m_showsReorderControl;
    if (showReorder && !m_reorderControl) {
        m_reorderControl = OsTableViewCellReorderControl::create();
        addSubview(m_reorderControl);
    } else if (!showReorder && m_reorderControl) {
        m_reorderControl->removeFromSuperview();
        m_reorderControl.reset();
    }
    OsTableViewCellStateMask mask = m_stateMask & OsTableViewCellStateShowingDeleteConfirmationMask;
    if (showEdit)
        mask |= OsTableViewCellStateShowingEditControlMask;
    setStateMask(mask);
    setNeedsLayout();
}

void OsTableViewCell::setStateMask(OsTableViewCellStateMask mask)
{
    if (mask == m_stateMask)
        return;
    willTransitionToState(mask);
    m_stateMask = mask;
    didTransitionToState(mask);
}

void OsTableViewCell::showDeleteConfirmation(std::function<void()> onDelete)
{
    hideDeleteConfirmation();
    m_deleteConfirmation = OsButton::create("Delete");
    m_deleteConfirmation->setBackgroundColor(OsColor::systemRedColor());
    m_deleteConfirmation->setTitleColor(OsColor::whiteColor());
    m_deleteConfirmation->addAction([onDelete = std::move(onDelete)](OsButton&) {
        if (onDelete)
            onDelete();
    });
    addSubview(m_deleteConfirmation);
    setStateMask(m_stateMask | OsTableViewCellStateShowingDeleteConfirmationMask);
    setNeedsLayout();
    layoutIfNeeded();
}

void OsTableViewCell::hideDeleteConfirmation()
{
    if (!m_deleteConfirmation)
        return;
    m_deleteConfirmation->removeFromSuperview();
    m_deleteConfirmation.reset();
    setStateMask(m_stateMask & ~OsTableViewCellStateShowingDeleteConfirmationMask);
    setNeedsLayout();
}

void OsTableViewCell::prepareForReuse()
{
    setHighlighted(false, false);
    setSelected(false, false);
    hideDeleteConfirmation();
    if (m_swipeActionsView) {
        m_swipeActionsView->removeFromSuperview();
        m_swipeActionsView.reset();
    }
}

void OsTableViewCell::layoutSubviews()
{
    using namespace OsTableViewCellDetail;
    OsRect b = bounds();
    double leading = 0;
    double trailing = b.width();
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    if (m_selectedBackgroundView && m_selectedBackgroundView->superview().get() == this)
        m_selectedBackgroundView->setFrame(b);
    if (m_editControl) {
        m_editControl->setFrame({ leading, 0, controlWidth, b.height() });
        leading += controlWidth;
    }
    if (m_deleteConfirmation) {
        trailing -= deleteConfirmationWidth;
        m_deleteConfirmation->setFrame({ trailing, 0, deleteConfirmationWidth, b.height() });
    } else if (m_reorderControl) {
        trailing -= controlWidth;
        m_reorderControl->setFrame({ trailing, 0, controlWidth, b.height() });
    }
    if (auto accessory = m_accessoryView ? m_accessoryView : m_standardAccessory; accessory && !m_editing) {
        OsSize size = accessory->frame().size;
        if (size.width <= 0 || size.height <= 0)
            size = accessory->sizeThatFits({ accessoryWidth, b.height() });
        if (size.width <= 0 || size.height <= 0)
            size = { accessoryWidth, accessoryWidth };
        trailing -= horizontalMargin;
        accessory->setFrame({ trailing - size.width, (b.height() - size.height) / 2, size.width, size.height });
        trailing -= size.width;
    }
    double swipeShift = m_swipeActionsView ? m_swipeActionsView->frame().width() : 0;
    m_contentView->setFrame({ leading - swipeShift, 0, std::max(0.0, trailing - leading), b.height() });
    if (m_swipeActionsView)
        m_swipeActionsView->setFrame({ b.width() - swipeShift, 0, swipeShift, b.height() });

    // The style's labels in the content view.
    OsRect content = m_contentView->bounds();
    double x = horizontalMargin + double(m_indentationLevel) * indentationWidth;
    if (m_imageView && m_imageView->image()) {
        OsSize size = m_imageView->sizeThatFits(content.size);
        size.width = std::min(size.width, content.height());
        size.height = std::min(size.height, content.height());
        m_imageView->setFrame({ x, (content.height() - size.height) / 2, size.width, size.height });
        x += size.width + horizontalMargin;
    }
    double right = content.width() - horizontalMargin;
    double width = std::max(0.0, right - x);
    switch (m_style) {
    case OsTableViewCellStyle::Subtitle:
        if (m_textLabel)
            m_textLabel->setFrame({ x, content.height() / 2 - 20, width, 22 });
        if (m_detailTextLabel)
            m_detailTextLabel->setFrame({ x, content.height() / 2 + 2, width, 18 });
        break;
    case OsTableViewCellStyle::Value1:
    case OsTableViewCellStyle::Value2: {
        double half = width / 2;
        if (m_textLabel)
            m_textLabel->setFrame({ x, 0, half, content.height() });
        if (m_detailTextLabel) {
            m_detailTextLabel->setTextAlignment(m_style == OsTableViewCellStyle::Value1 ? OsTextAlignment::Right : OsTextAlignment::Left);
            m_detailTextLabel->setFrame({ x + half, 0, width - half, content.height() });
        }
        break;
    }
    default:
        if (m_textLabel)
            m_textLabel->setFrame({ x, 0, width, content.height() });
        break;
    }
}

OsSize OsTableViewCell::sizeThatFits(OsSize size) const
{
    // The content's fitting height, at least a standard row.
    double height = OsTableView::defaultRowHeight;
    if (m_textLabel) {
        double labelHeight = m_textLabel->sizeThatFits({ std::max(0.0, size.width - 2 * OsTableViewCellDetail::horizontalMargin), 0 }).height + 22;
        if (m_style == OsTableViewCellStyle::Subtitle && m_detailTextLabel)
            labelHeight += m_detailTextLabel->sizeThatFits({ size.width, 0 }).height;
        height = std::max(height, labelHeight);
    }
    return { size.width, std::ceil(height) };
}

void OsTableViewCell::appendDumpAttributes(std::string& out) const
{
    OsView::appendDumpAttributes(out);
    if (!m_reuseIdentifier.empty())
        out += " reuse=" + dumpQuoted(m_reuseIdentifier);
    if (m_selected)
        out += " selected";
    if (m_editing)
        out += " editing";
}

// ---- Header and footer views ----

std::shared_ptr<OsTableViewHeaderFooterView> OsTableViewHeaderFooterView::create(std::string reuseIdentifier)
{
    auto view = std::shared_ptr<OsTableViewHeaderFooterView>(new OsTableViewHeaderFooterView(std::move(reuseIdentifier)));
    view->setUpHeaderFooter();
    return view;
}

OsTableViewHeaderFooterView::OsTableViewHeaderFooterView(std::string reuseIdentifier)
    : OsView({ 0, 0, 320, 28 })
    , m_reuseIdentifier(std::move(reuseIdentifier))
{
}

void OsTableViewHeaderFooterView::setUpHeaderFooter()
{
    m_contentView = OsView::create(bounds());
    addSubview(m_contentView);
}

std::shared_ptr<OsLabel> OsTableViewHeaderFooterView::textLabel()
{
    if (!m_textLabel) {
        m_textLabel = OsLabel::create();
        m_textLabel->setFont(OsFont::boldSystemFontOfSize(15));
        m_contentView->addSubview(m_textLabel);
        setNeedsLayout();
    }
    return m_textLabel;
}

void OsTableViewHeaderFooterView::setBackgroundView(std::shared_ptr<OsView> view)
{
    replaceSlotSubview(m_backgroundView, std::move(view), true);
    setNeedsLayout();
}

void OsTableViewHeaderFooterView::layoutSubviews()
{
    OsRect b = bounds();
    if (m_backgroundView)
        m_backgroundView->setFrame(b);
    m_contentView->setFrame(b);
    if (m_textLabel)
        m_textLabel->setFrame({ OsTableViewCellDetail::horizontalMargin, 0, std::max(0.0, b.width() - 2 * OsTableViewCellDetail::horizontalMargin), b.height() });
}

// ---- Swipe actions ----

std::shared_ptr<OsContextualAction> OsContextualAction::contextualActionWithStyle(OsContextualActionStyle style, std::optional<std::string> title, Handler handler)
{
    auto action = std::shared_ptr<OsContextualAction>(new OsContextualAction);
    action->m_style = style;
    action->m_title = std::move(title);
    action->m_handler = std::move(handler);
    return action;
}

OsColor OsContextualAction::backgroundColor() const
{
    if (m_backgroundColor)
        return *m_backgroundColor;
    return m_style == OsContextualActionStyle::Destructive ? OsColor::systemRedColor() : OsColor::systemGrayColor();
}

std::shared_ptr<OsSwipeActionsConfiguration> OsSwipeActionsConfiguration::configurationWithActions(std::vector<std::shared_ptr<OsContextualAction>> actions)
{
    auto configuration = std::shared_ptr<OsSwipeActionsConfiguration>(new OsSwipeActionsConfiguration);
    std::erase(actions, nullptr);
    configuration->m_actions = std::move(actions);
    return configuration;
}
