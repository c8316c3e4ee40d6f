#include "BookContentHostView.h"

#include "BookThemeEntity.h"
#include "OsFont.h"
#include "OsLayer.h"

#include <algorithm>
#include <cmath>

namespace {

// A text style at a weight, never larger than the largest standard size.
OsFont hostViewPreferredFont(OsFontTextStyle style, OsFontWeight weight)
{
    return OsFont::preferredFontForTextStyle(style, OsContentSizeCategory::Large).withWeight(weight);
}

std::shared_ptr<OsView> hostViewSpacer(double width)
{
    auto spacer = OsView::create();
    spacer->setBackgroundColor(OsColor::clearColor());
    spacer->setTranslatesAutoresizingMaskIntoConstraints(false);
    OsLayoutConstraint::activateConstraints({ spacer->heightAnchor().constraintEqualToConstant(BookContentHostView::pageLabelSpacerHeight),
        spacer->widthAnchor().constraintEqualToConstant(width) });
    return spacer;
}

}

std::shared_ptr<RoundedContainerView> RoundedContainerView::create()
{
    return std::shared_ptr<RoundedContainerView>(new RoundedContainerView);
}

void RoundedContainerView::layoutSubviews()
{
    OsView::layoutSubviews();
    layer()->setCornerRadius(frame().size.height / 2);
}

std::shared_ptr<ChromeMaterialBackgroundView> ChromeMaterialBackgroundView::create(OsRect frame)
{
    auto view = std::shared_ptr<ChromeMaterialBackgroundView>(new ChromeMaterialBackgroundView(frame));
    OsMaterial material;
    material.blurRadius = 30;
    material.saturation = 1.8;
    material.scale = 0.25;
    view->layer()->setBackdropMaterial(material);
    return view;
}

std::shared_ptr<BookContentHostView> BookContentHostView::create(std::string name, std::optional<std::string> bookTitle)
{
    auto view = std::shared_ptr<BookContentHostView>(new BookContentHostView(std::move(name), std::move(bookTitle)));
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->addSubview(view->headerLabelContainerView());
    view->addSubview(view->pageLabelContainerView());
    return view;
}

BookContentHostView::BookContentHostView(std::string name, std::optional<std::string> bookTitle)
    : OsView(OsRectZero)
    , m_name(std::move(name))
    , m_bookTitle(std::move(bookTitle))
    , m_contentView(OsView::create())
{
}

OsLog const& BookContentHostView::logger() const
{
    if (!m_logger)
        m_logger = std::make_unique<OsLog>("com.kestrane.Folira.BookEPUB", "BookContentHostView." + m_name);
    return *m_logger;
}

std::shared_ptr<OsStackView> const& BookContentHostView::pageLabelContainerView()
{
    if (!m_pageLabelContainerView) {
        m_pageLabelContainerView = OsStackView::create();
        m_pageLabelContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_pageLabelContainerView->setAxis(OsLayoutConstraintAxis::Horizontal);
        m_pageLabelContainerView->setAlignment(OsStackViewAlignment::Center);
        m_pageLabelContainerView->setDistribution(OsStackViewDistribution::EqualCentering);
    }
    return m_pageLabelContainerView;
}

std::shared_ptr<OsStackView> const& BookContentHostView::headerLabelContainerView()
{
    if (!m_headerLabelContainerView) {
        m_headerLabelContainerView = OsStackView::create();
        m_headerLabelContainerView->setTranslatesAutoresizingMaskIntoConstraints(false);
        m_headerLabelContainerView->setAxis(OsLayoutConstraintAxis::Horizontal);
        m_headerLabelContainerView->setAlignment(OsStackViewAlignment::Center);
        m_headerLabelContainerView->setClipsToBounds(true);
    }
    return m_headerLabelContainerView;
}

std::shared_ptr<OsLayoutConstraint> const& BookContentHostView::pageLabelHeightConstraint()
{
    if (!m_pageLabelHeightConstraint)
        m_pageLabelHeightConstraint = pageLabelContainerView()->heightAnchor().constraintEqualToConstant(m_pageLabelHeight);
    return m_pageLabelHeightConstraint;
}

std::shared_ptr<OsLayoutConstraint> const& BookContentHostView::pageBottomConstraint()
{
    if (!m_pageBottomConstraint)
        m_pageBottomConstraint = pageLabelContainerView()->bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -m_pageLabelBottomInset);
    return m_pageBottomConstraint;
}

void BookContentHostView::setPageLabelHeight(double value)
{
    m_pageLabelHeight = value;
    pageLabelHeightConstraint()->setConstant(value);
}

void BookContentHostView::setPageLabelBottomInset(double value)
{
    m_pageLabelBottomInset = value;
    pageBottomConstraint()->setConstant(-value);
}

void BookContentHostView::setContentTopInset(double value)
{
    m_contentTopInset = value;
    if (m_contentTopConstraint)
        m_contentTopConstraint->setConstant(value);
}

void BookContentHostView::setContentBottomInset(double value)
{
    m_contentBottomInset = value;
    if (m_contentBottomConstraint)
        m_contentBottomConstraint->setConstant(-value);
}

void BookContentHostView::setHeaderFrame(OsRect frame)
{
    m_headerFrame = frame;
    layoutHeaderLabels();
}

void BookContentHostView::setContentView(std::shared_ptr<OsView> const& view)
{
    if (view == m_contentView)
        return;
    if (m_contentView) {
        OsLayoutConstraint::deactivateConstraints(m_contentView->constraints());
        m_contentView->removeFromSuperview();
    }
    m_contentView = view;
    if (!view)
        return;
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    addSubview(view);
    sendSubviewToBack(view);
    m_contentTopConstraint = view->topAnchor().constraintEqualToAnchor(topAnchor(), m_contentTopInset);
    m_contentBottomConstraint = view->bottomAnchor().constraintEqualToAnchor(bottomAnchor(), -m_contentBottomInset);
    // The host may still be smaller than its insets when the content arrives;
    // just below required, the insets hold as soon as the host has room
    // instead of being dropped for good.
    m_contentTopConstraint->setPriority(999);
    m_contentBottomConstraint->setPriority(999);
    OsLayoutConstraint::activateConstraints({ m_contentTopConstraint, m_contentBottomConstraint,
        view->leadingAnchor().constraintEqualToAnchor(leadingAnchor()), view->trailingAnchor().constraintEqualToAnchor(trailingAnchor()) });
}

void BookContentHostView::configurePageLabels(int64_t count, bool useSeparateLabels, double gutterWidth)
{
    int64_t effective = useSeparateLabels ? count : std::min<int64_t>(count, 1);
    effective = std::max<int64_t>(effective, 0);
    if (effective == int64_t(m_pageLabels.size()))
        return;
    regeneratePageLabels(effective, gutterWidth);
    regenerateHeaderLabels(effective, gutterWidth);
}

void BookContentHostView::arrange(OsStackView& stack, std::vector<std::shared_ptr<OsView>> const& items, double spacing)
{
    auto arranged = stack.arrangedSubviews();
    for (auto const& view : arranged)
        view->removeFromSuperview();
    double width = items.size() >= 2 ? spacing : 0;
    stack.addArrangedSubview(hostViewSpacer(width));
    for (auto const& item : items) {
        stack.addArrangedSubview(item);
        stack.addArrangedSubview(hostViewSpacer(width));
    }
}

void BookContentHostView::regeneratePageLabels(int64_t columnCount, double spacing)
{
    logger().debug("Regenerating page labels for columnCount: {}", columnCount);
    std::vector<std::shared_ptr<OsLabel>> labels;
    std::vector<std::shared_ptr<OsView>> backgrounds;
    std::vector<std::shared_ptr<OsView>> capsules;
    for (int64_t i = 0; i < columnCount; ++i) {
        auto label = OsLabel::create();
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        label->setTextAlignment(OsTextAlignment::Center);
        auto material = ChromeMaterialBackgroundView::create();
        material->setTranslatesAutoresizingMaskIntoConstraints(false);
        auto capsule = RoundedContainerView::create();
        capsule->setTranslatesAutoresizingMaskIntoConstraints(false);
        capsule->addSubview(material);
        capsule->addSubview(label);
        OsLayoutConstraint::activateConstraints({
            label->centerXAnchor().constraintEqualToAnchor(capsule->centerXAnchor()),
            label->centerYAnchor().constraintEqualToAnchor(capsule->centerYAnchor()),
            label->widthAnchor().constraintGreaterThanOrEqualToConstant(PageFooterLabelMinWidth - 16),
            label->heightAnchor().constraintGreaterThanOrEqualToConstant(PageFooterLabelMinHeight),
            capsule->heightAnchor().constraintEqualToAnchor(label->heightAnchor()),
            capsule->leftAnchor().constraintEqualToAnchor(label->leftAnchor(), -8),
            capsule->rightAnchor().constraintEqualToAnchor(label->rightAnchor(), 8),
            capsule->topAnchor().constraintEqualToAnchor(label->topAnchor()),
            material->leadingAnchor().constraintEqualToAnchor(capsule->leadingAnchor()),
            material->trailingAnchor().constraintEqualToAnchor(capsule->trailingAnchor()),
            material->topAnchor().constraintEqualToAnchor(capsule->topAnchor()),
            material->bottomAnchor().constraintEqualToAnchor(capsule->bottomAnchor()),
        });
        capsule->setClipsToBounds(true);
        labels.push_back(label);
        backgrounds.push_back(material);
        capsules.push_back(capsule);
    }
    m_pageLabels = std::move(labels);
    m_pageLabelBackgroundViews = std::move(backgrounds);
    arrange(*pageLabelContainerView(), capsules, spacing);
}

void BookContentHostView::regenerateHeaderLabels(int64_t columnCount, double spacing)
{
    if (!m_bookTitle)
        return;
    if (m_singleHeaderLabel)
        m_singleHeaderLabel->removeFromSuperview();
    m_singleHeaderLabel.reset();
    auto stack = headerLabelContainerView();
    stack->setDistribution(columnCount > 1 ? OsStackViewDistribution::EqualCentering : OsStackViewDistribution::EqualSpacing);
    std::vector<std::shared_ptr<OsLabel>> labels;
    for (int64_t i = 0; i < columnCount; ++i) {
        auto label = OsLabel::create(*m_bookTitle);
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        label->setNumberOfLines(1);
        label->setLineBreakMode(OsLineBreakMode::ByCharWrapping);
        label->setContentHuggingPriorityForAxis(250, OsLayoutConstraintAxis::Horizontal);
        label->setContentCompressionResistancePriorityForAxis(250, OsLayoutConstraintAxis::Horizontal);
        label->setTextAlignment(OsTextAlignment::Center);
        label->setFont(hostViewPreferredFont(OsFontTextStyle::Subheadline, OsFontWeightSemibold));
        labels.push_back(label);
    }
    m_headerLabels = labels;
    if (columnCount >= 2) {
        arrange(*stack, std::vector<std::shared_ptr<OsView>>(labels.begin(), labels.end()), spacing);
    } else if (columnCount == 1) {
        m_singleHeaderLabel = labels.front();
        if (auto parent = stack->superview())
            parent->addSubview(m_singleHeaderLabel);
    }
}

void BookContentHostView::layoutHeaderLabels()
{
    auto stack = headerLabelContainerView();
    OsRect frame { stack->frame().origin.x, m_headerFrame.origin.y, m_headerFrame.size.width, m_headerFrame.size.height };
    frame = frame.integral();
    stack->setFrame(frame);
    if (m_singleHeaderLabel)
        m_singleHeaderLabel->setFrame(frame);
    OsPoint center { bounds().midX(), stack->center().y };
    stack->setCenter(center);
    if (m_singleHeaderLabel)
        m_singleHeaderLabel->setCenter(center);
}

void BookContentHostView::layoutSubviews()
{
    OsView::layoutSubviews();
    layoutHeaderLabels();
}

void BookContentHostView::didMoveToWindow()
{
    OsView::didMoveToWindow();
    if (!window())
        return;
    auto stack = pageLabelContainerView();
    OsLayoutConstraint::activateConstraints({ pageLabelHeightConstraint(), stack->leadingAnchor().constraintEqualToAnchor(leadingAnchor()),
        stack->trailingAnchor().constraintEqualToAnchor(trailingAnchor()), pageBottomConstraint() });
    layoutHeaderLabels();
}

void BookContentHostView::applyTheme(BookThemeEntity const& theme, bool isScrollLayout, double)
{
    setBackgroundColor(theme.backgroundColor);
    OsUserInterfaceStyle style = theme.isDarkMode ? OsUserInterfaceStyle::Dark : OsUserInterfaceStyle::Light;
    OsBlendMode filter = theme.isDarkMode ? OsBlendMode::PlusLighter : OsBlendMode::PlusDarker;
    OsColor textColor = theme.secondaryLabel();
    if (BookThemeEntity::themeTitleFromRawValue(theme.title) == BookThemeEntity::ThemeTitle::Quiet) {
        filter = OsBlendMode::PlusLighter;
        textColor = theme.tertiaryLabel(BookThemeEntity::Style::dark);
        style = OsUserInterfaceStyle::Dark;
    }
    for (auto const& label : m_pageLabels) {
        label->setOverrideUserInterfaceStyle(style);
        label->setTextColor(textColor);
        label->setFont(hostViewPreferredFont(isScrollLayout ? OsFontTextStyle::Footnote : OsFontTextStyle::Subheadline, OsFontWeightMedium));
        label->layer()->setBlendMode(filter);
    }
    for (auto const& background : m_pageLabelBackgroundViews) {
        background->setAlpha(isScrollLayout ? 1 : 0);
        if (auto capsule = background->superview())
            capsule->setBackgroundColor(isScrollLayout ? std::optional<OsColor>(theme.secondaryButtonStyle().fill) : std::nullopt);
    }
    for (auto const& label : m_headerLabels)
        label->setTextColor(textColor);
}
