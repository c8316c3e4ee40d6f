#pragma once

#include "ContentLoaderView.h"
#include "OsRunLoop.h"
#include "OsView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class OsButton;
class OsLabel;
class OsLayoutConstraint;
class OsStackView;

// A spinner for the placeholder: it only records whether it spins and in
// which colour, and hides while stopped.
class ContentLoaderActivityIndicator : public OsView {
public:
    static std::shared_ptr<ContentLoaderActivityIndicator> create();
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    std::optional<OsColor> const& color() const { return m_color; }
    void setColor(std::optional<OsColor> color) { m_color = std::move(color); }

private:
    ContentLoaderActivityIndicator() : OsView(OsRectZero) { }
    bool m_animating { false };
    std::optional<OsColor> m_color;
};

// Explains a slow load and offers a reload.
class LoadTimeoutWarningView : public OsView {
public:
    static std::shared_ptr<LoadTimeoutWarningView> create(std::string message, std::string buttonTitle, std::function<void()> action);

    void buttonAction();
    void updateButtonColors(bool dark);
    void layoutSubviews() override;

    std::shared_ptr<OsLabel> const& label() const { return m_label; }
    std::shared_ptr<OsButton> const& button() const { return m_button; }
    std::shared_ptr<OsLayoutConstraint> const& labelHeightConstraint() const { return m_labelHeightConstraint; }

private:
    LoadTimeoutWarningView() : OsView(OsRectZero) { }

    std::shared_ptr<OsLabel> m_label;
    std::shared_ptr<OsButton> m_button;
    std::shared_ptr<OsLayoutConstraint> m_labelHeightConstraint;
    std::function<void()> m_action;
};

// Stands where a web view will be while none is free: a spinner, and after
// 15 seconds without the real view a warning with a reload button.
class ContentLoaderPlaceholderView : public OsView, public ContentLoaderView {
public:
    static constexpr double ContentLoadShowReloadOptionTimeout = 15.0;

    static std::shared_ptr<ContentLoaderPlaceholderView> create(std::shared_ptr<BookThemeEntity const> theme, std::function<void()> reloadAction);
    ~ContentLoaderPlaceholderView() override;

    void startReloadWatchdog();
    void willMoveToSuperview(OsView* newSuperview) override;

    std::shared_ptr<ContentLoaderActivityIndicator> const& activityIndicator();
    std::shared_ptr<LoadTimeoutWarningView> const& reloadView();
    bool watchdogRunning() const { return bool(m_watchdogTimer); }

    // As a content view.
    std::shared_ptr<OsView> view() const override;
    double zoomScale() const override { return m_zoomScale; }
    void setZoomScale(double scale) override { m_zoomScale = scale; }
    bool availableForReuse() const override { return m_availableForReuse; }
    void setAvailableForReuse(bool value) override { m_availableForReuse = value; }
    std::optional<OsSize> be_estimatedContentSize() const override { return frame().size; }
    std::optional<OsPoint> be_desiredContentOffset() const override { return OsPoint {}; }
    void setBe_desiredContentOffset(std::optional<OsPoint>) override { }
    std::string identifier() const override { return "ContentLoaderView"; }
    std::optional<std::string> be_configurationKey() const override { return m_configurationKey; }
    void setBe_configurationKey(std::optional<std::string> key) override { m_configurationKey = std::move(key); }
    std::optional<std::string> url() const override { return std::nullopt; }
    bool fontRegistered(std::optional<std::string> const&) const override { return true; }
    // Nothing registers here; the caller still hears back at once.
    void registerFont(std::shared_ptr<BEStyleManaging> const&, std::function<void(BEWKFontRegistrationResult)> completion) override;
    void setContentOffset(OsPoint, bool) override { }
    void updateStyle(BookThemeEntity const&) override;

private:
    ContentLoaderPlaceholderView() : OsView(OsRectZero) { }
    void showIdle();
    void runReloadSequence();

    double m_zoomScale { 1.0 };
    bool m_availableForReuse { true };
    std::optional<std::string> m_configurationKey;
    std::shared_ptr<BookThemeEntity const> m_theme;
    OsCancellableRef m_watchdogTimer;
    std::function<void()> m_reloadAction;
    std::shared_ptr<ContentLoaderActivityIndicator> m_activityIndicator;
    std::shared_ptr<LoadTimeoutWarningView> m_reloadView;
};
