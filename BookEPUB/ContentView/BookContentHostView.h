#pragma once

#include "OsLabel.h"
#include "OsLayoutConstraint.h"
#include "OsLog.h"
#include "OsStackView.h"
#include "OsView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct BookThemeEntity;

// A capsule: its corner radius follows half its height on every layout pass.
class RoundedContainerView : public OsView {
public:
    static std::shared_ptr<RoundedContainerView> create();
    void layoutSubviews() override;
    std::string className() const override { return "RoundedContainerView"; }

protected:
    RoundedContainerView() : OsView(OsRectZero) { }
};

// The frosted material behind a page-number label: blur radius 30 on a
// quarter-resolution sample, saturation 1.8.
class ChromeMaterialBackgroundView : public OsView {
public:
    static std::shared_ptr<ChromeMaterialBackgroundView> create(OsRect frame = OsRectZero);
    std::string className() const override { return "ChromeMaterialBackgroundView"; }

protected:
    explicit ChromeMaterialBackgroundView(OsRect frame) : OsView(frame) { }
};

// The view the book is shown in: the content view, a row of page-number
// capsules along the bottom and a row of title labels at the header frame.
// It lays out and styles; texts, insets, frames and the theme come from the
// content view controller.
class BookContentHostView : public OsView {
public:
    static constexpr double PageFooterLabelMinWidth = 54;
    static constexpr double PageFooterLabelMinHeight = 28;
    static constexpr double pageLabelSpacerHeight = 12;

    static std::shared_ptr<BookContentHostView> create(std::string name, std::optional<std::string> bookTitle);

    double pageLabelHeight() const { return m_pageLabelHeight; }
    void setPageLabelHeight(double);
    double pageLabelBottomInset() const { return m_pageLabelBottomInset; }
    void setPageLabelBottomInset(double);
    double contentTopInset() const { return m_contentTopInset; }
    void setContentTopInset(double);
    double contentBottomInset() const { return m_contentBottomInset; }
    void setContentBottomInset(double);
    OsRect headerFrame() const { return m_headerFrame; }
    void setHeaderFrame(OsRect);

    std::shared_ptr<OsView> const& contentView() const { return m_contentView; }
    void setContentView(std::shared_ptr<OsView> const&);
    std::vector<std::shared_ptr<OsLabel>> const& pageLabels() const { return m_pageLabels; }
    std::vector<std::shared_ptr<OsView>> const& pageLabelBackgroundViews() const { return m_pageLabelBackgroundViews; }
    std::vector<std::shared_ptr<OsLabel>> const& headerLabels() const { return m_headerLabels; }
    std::shared_ptr<OsLabel> const& singleHeaderLabel() const { return m_singleHeaderLabel; }
    std::shared_ptr<OsStackView> const& pageLabelContainerView();
    std::shared_ptr<OsStackView> const& headerLabelContainerView();
    std::shared_ptr<OsLayoutConstraint> const& contentTopConstraint() const { return m_contentTopConstraint; }
    std::shared_ptr<OsLayoutConstraint> const& contentBottomConstraint() const { return m_contentBottomConstraint; }
    std::shared_ptr<OsLayoutConstraint> const& pageBottomConstraint();
    std::shared_ptr<OsLayoutConstraint> const& pageLabelHeightConstraint();

    // One capsule per column when separate labels are used, else at most one.
    void configurePageLabels(int64_t count, bool useSeparateLabels, double gutterWidth);
    void applyTheme(BookThemeEntity const&, bool isScrollLayout, double fontSize);
    void layoutHeaderLabels();

    void layoutSubviews() override;
    void didMoveToWindow() override;
    std::string className() const override { return "BookContentHostView"; }
    OsLog const& logger() const;

protected:
    BookContentHostView(std::string name, std::optional<std::string> bookTitle);

private:
    void regeneratePageLabels(int64_t columnCount, double spacing);
    void regenerateHeaderLabels(int64_t columnCount, double spacing);
    void arrange(OsStackView&, std::vector<std::shared_ptr<OsView>> const& items, double spacing);

    std::string m_name;
    std::optional<std::string> m_bookTitle;
    double m_pageLabelHeight { 0 };
    double m_pageLabelBottomInset { 0 };
    double m_contentTopInset { 0 };
    double m_contentBottomInset { 0 };
    OsRect m_headerFrame;
    mutable std::unique_ptr<OsLog> m_logger;
    std::shared_ptr<OsView> m_contentView;
    std::vector<std::shared_ptr<OsLabel>> m_pageLabels;
    std::vector<std::shared_ptr<OsView>> m_pageLabelBackgroundViews;
    std::vector<std::shared_ptr<OsLabel>> m_headerLabels;
    std::shared_ptr<OsLabel> m_singleHeaderLabel;
    std::shared_ptr<OsStackView> m_pageLabelContainerView;
    std::shared_ptr<OsLayoutConstraint> m_pageLabelHeightConstraint;
    std::shared_ptr<OsStackView> m_headerLabelContainerView;
    std::shared_ptr<OsLayoutConstraint> m_pageBottomConstraint;
    std::shared_ptr<OsLayoutConstraint> m_contentTopConstraint;
    std::shared_ptr<OsLayoutConstraint> m_contentBottomConstraint;
};
