#include "ContentLoaderPlaceholderView.h"

#include "BookEPUBBundle.h"
#include "BookThemeEntity.h"
#include "OsButton.h"
#include "OsFont.h"
#include "OsLabel.h"
#include "OsLayoutConstraint.h"
#include "OsStackView.h"

#include <cmath>

// The spinner.

std::shared_ptr<ContentLoaderActivityIndicator> ContentLoaderActivityIndicator::create()
{
    auto indicator = std::shared_ptr<ContentLoaderActivityIndicator>(new ContentLoaderActivityIndicator);
    indicator->setHidden(true);
    return indicator;
}

void ContentLoaderActivityIndicator::startAnimating()
{
    m_animating = true;
    setHidden(false);
}

void ContentLoaderActivityIndicator::stopAnimating()
{
    m_animating = false;
    setHidden(true);
}

// The warning.

std::shared_ptr<LoadTimeoutWarningView> LoadTimeoutWarningView::create(std::string message, std::string buttonTitle, std::function<void()> action)
{
    auto view = std::shared_ptr<LoadTimeoutWarningView>(new LoadTimeoutWarningView);
    auto font = OsFont::boldSystemFontOfSize(14);
    view->m_label = OsLabel::create(std::move(message));
    view->m_label->setFont(font);
    view->m_label->setTextAlignment(OsTextAlignment::Center);
    view->m_label->setNumberOfLines(0);
    view->m_label->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->m_button = OsButton::create(std::move(buttonTitle));
    view->m_button->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto stack = OsStackView::create({ view->m_label, view->m_button });
    stack->setAxis(OsLayoutConstraintAxis::Vertical);
    stack->setAlignment(OsStackViewAlignment::Center);
    stack->setDistribution(OsStackViewDistribution::EqualSpacing);
    stack->setSpacing(24);
    stack->setTranslatesAutoresizingMaskIntoConstraints(false);
    view->m_labelHeightConstraint = view->m_label->heightAnchor().constraintEqualToConstant(font.lineHeight());
    OsLayoutConstraint::activateConstraints({ view->m_labelHeightConstraint, view->m_label->widthAnchor().constraintEqualToAnchor(stack->widthAnchor()) });
    view->m_action = std::move(action);
    view->addSubview(stack);
    OsLayoutConstraint::activateConstraints({ stack->centerXAnchor().constraintEqualToAnchor(view->centerXAnchor()),
        stack->centerYAnchor().constraintEqualToAnchor(view->centerYAnchor()), stack->widthAnchor().constraintEqualToAnchor(view->widthAnchor()) });
    std::weak_ptr<LoadTimeoutWarningView> weakView = view;
    view->m_button->addAction([weakView](OsButton&) {
        if (auto live = weakView.lock())
            live->buttonAction();
    });
    return view;
}

void LoadTimeoutWarningView::buttonAction()
{
    if (m_action)
        m_action();
}

void LoadTimeoutWarningView::updateButtonColors(bool dark)
{
    m_button->setBackgroundColor(dark ? OsColor::whiteColor() : OsColor::blackColor());
    m_button->setTitleColor(dark ? OsColor::blackColor() : OsColor::whiteColor());
}

void LoadTimeoutWarningView::layoutSubviews()
{
    OsView::layoutSubviews();
    auto container = superview();
    if (!container || !m_label)
        return;
    // The label grows to its wrapped text (plus a little room).
    OsSize measured = m_label->sizeThatFits(OsSize { bounds().size.width, container->bounds().size.height });
    m_labelHeightConstraint->setConstant(std::ceil(measured.height) + 10);
}

// The placeholder.

std::shared_ptr<ContentLoaderPlaceholderView> ContentLoaderPlaceholderView::create(std::shared_ptr<BookThemeEntity const> theme,
    std::function<void()> reloadAction)
{
    auto placeholder = std::shared_ptr<ContentLoaderPlaceholderView>(new ContentLoaderPlaceholderView);
    placeholder->m_theme = theme;
    placeholder->m_reloadAction = std::move(reloadAction);
    auto const& indicator = placeholder->activityIndicator();
    auto const& warning = placeholder->reloadView();
    placeholder->addSubview(indicator);
    placeholder->addSubview(warning);
    OsLayoutConstraint::activateConstraints({
        indicator->centerXAnchor().constraintEqualToAnchor(placeholder->centerXAnchor()),
        indicator->centerYAnchor().constraintEqualToAnchor(placeholder->centerYAnchor()),
        indicator->widthAnchor().constraintEqualToAnchor(placeholder->widthAnchor()),
        indicator->heightAnchor().constraintEqualToAnchor(placeholder->heightAnchor()),
        warning->centerXAnchor().constraintEqualToAnchor(placeholder->centerXAnchor()),
        warning->centerYAnchor().constraintEqualToAnchor(placeholder->centerYAnchor()),
        warning->widthAnchor().constraintEqualToAnchor(placeholder->widthAnchor(), 1, -20),
        warning->heightAnchor().constraintEqualToAnchor(placeholder->heightAnchor(), 0.5),
    });
    if (theme)
        placeholder->updateStyle(*theme);
    else
        placeholder->setBackgroundColor(OsColor::clearColor());
    placeholder->showIdle();
    return placeholder;
}

ContentLoaderPlaceholderView::~ContentLoaderPlaceholderView()
{
    if (m_watchdogTimer)
        m_watchdogTimer->cancel();
}

std::shared_ptr<OsView> ContentLoaderPlaceholderView::view() const
{
    return std::const_pointer_cast<OsView>(sharedAs<OsView>());
}

std::shared_ptr<ContentLoaderActivityIndicator> const& ContentLoaderPlaceholderView::activityIndicator()
{
    if (!m_activityIndicator) {
        m_activityIndicator = ContentLoaderActivityIndicator::create();
        m_activityIndicator->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return m_activityIndicator;
}

std::shared_ptr<LoadTimeoutWarningView> const& ContentLoaderPlaceholderView::reloadView()
{
    if (!m_reloadView) {
        auto bundle = BookEPUBBundle();
        std::string message = "This content is taking longer than expected to load.";
        std::string title = "Reload";
        if (bundle) {
            message = bundle->localizedString(message, message, "BookEPUB");
            title = bundle->localizedString("Slow_Load_Reload_Button", title, "BookEPUB");
        }
        std::weak_ptr<ContentLoaderPlaceholderView> weakSelf = std::static_pointer_cast<ContentLoaderPlaceholderView>(sharedAs<OsView>());
        m_reloadView = LoadTimeoutWarningView::create(message, title, [weakSelf] {
            if (auto self = weakSelf.lock())
                self->runReloadSequence();
        });
        m_reloadView->setTranslatesAutoresizingMaskIntoConstraints(false);
    }
    return m_reloadView;
}

void ContentLoaderPlaceholderView::showIdle()
{
    reloadView()->setAlpha(0);
    reloadView()->setHidden(true);
    activityIndicator()->setAlpha(1);
}

void ContentLoaderPlaceholderView::willMoveToSuperview(OsView* newSuperview)
{
    OsView::willMoveToSuperview(newSuperview);
    if (newSuperview) {
        activityIndicator()->startAnimating();
    } else {
        activityIndicator()->stopAnimating();
        if (m_watchdogTimer) {
            m_watchdogTimer->cancel();
            m_watchdogTimer.reset();
        }
    }
    showIdle();
}

void ContentLoaderPlaceholderView::startReloadWatchdog()
{
    if (m_watchdogTimer)
        m_watchdogTimer->cancel();
    showIdle();
    std::weak_ptr<ContentLoaderPlaceholderView> weakSelf = std::static_pointer_cast<ContentLoaderPlaceholderView>(sharedAs<OsView>());
    m_watchdogTimer = OsRunLoop::main().performAfterDelay(OsSeconds(ContentLoadShowReloadOptionTimeout), [weakSelf] {
        auto self = weakSelf.lock();
        if (!self)
            return;
        self->m_watchdogTimer.reset();
        auto warning = self->reloadView();
        auto indicator = self->activityIndicator();
        warning->setAlpha(0);
        warning->setHidden(false);
        indicator->setAlpha(1);
        OsView::animateWithDuration(0.2, [warning, indicator] {
            warning->setAlpha(1);
            indicator->setAlpha(0);
        });
    });
}

void ContentLoaderPlaceholderView::runReloadSequence()
{
    std::weak_ptr<ContentLoaderPlaceholderView> weakSelf = std::static_pointer_cast<ContentLoaderPlaceholderView>(sharedAs<OsView>());
    auto warning = reloadView();
    auto indicator = activityIndicator();
    OsView::animateWithDuration(0.2, [warning, indicator] {
        warning->setAlpha(0);
        indicator->setAlpha(1);
    }, [weakSelf](bool) {
        auto self = weakSelf.lock();
        if (self && self->m_reloadAction)
            self->m_reloadAction();
    });
}

void ContentLoaderPlaceholderView::registerFont(std::shared_ptr<BEStyleManaging> const&, std::function<void(BEWKFontRegistrationResult)> completion)
{
    if (completion)
        completion(BEWKFontRegistrationResultRegistered);
}

void ContentLoaderPlaceholderView::updateStyle(BookThemeEntity const& theme)
{
    // The label wraps at the warning's width (its width follows the stack's).
    auto const& warning = reloadView();
    warning->updateButtonColors(theme.hasDarkBackground);
    activityIndicator()->setColor(theme.hasDarkBackground ? OsColor::whiteColor() : OsColor::grayColor());
    setBackgroundColor(OsColor::clearColor());
}
