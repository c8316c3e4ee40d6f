#pragma once

#include "OsDeclGraph.h"
#include "OsView.h"
#include "OsViewController.h"

#include <map>
#include <typeindex>
#include <memory>

// A view that shows a declarative tree: on each layout pass it brings the
// tree up to date, lays it out in its bounds and shows each element that
// draws (texts, shapes, images, controls, accessibility groups, platform
// views) as a subview at its frame. State changes inside the tree schedule
// the next layout pass.
class OsDeclHostingView : public OsView {
public:
    static std::shared_ptr<OsDeclHostingView> create(OsDeclView root, OsRect frame = OsRectZero);
    ~OsDeclHostingView() override;

    std::shared_ptr<OsDeclGraph> const& graph() const { return m_graph; }
    void setRootView(OsDeclView);
    // The environment comes from the view's traits (colour scheme, content
    // size category, layout direction, size classes, display scale), the
    // device's accessibility settings and the safe area; values set here
    // replace those. A change of traits or settings brings the tree up to
    // date, re-evaluating the views that read what changed.
    void setEnvironment(OsDeclEnvironment);
    OsDeclEnvironment environmentFromTraits() const;
    // Hands the graph the current environment (each layout pass does).
    void updateEnvironment();

    void layoutSubviews() override;
    void traitCollectionDidChange(OsTraitCollection const& previousTraitCollection) override;
    void didMoveToWindow() override;
    void safeAreaInsetsDidChange() override;
    OsSize sizeThatFits(OsSize) const override;
    // The platform view that shows an element, if any.
    std::shared_ptr<OsView> platformViewForElement(OsDeclElement const&) const;
    // Called after every layout pass (the controller presents from it).
    void setDidLayoutHandler(std::function<void()> handler) { m_didLayout = std::move(handler); }

protected:
    explicit OsDeclHostingView(OsRect frame);

private:
    void materialise();

    std::shared_ptr<OsDeclGraph> m_graph;
    OsDeclEnvironment m_hostEnvironment;
    std::vector<std::shared_ptr<void>> m_settingObservers;
    bool m_frameScheduled { false };
    struct Shown {
        std::shared_ptr<OsView> view;
        std::weak_ptr<bool> lifetime;
        std::type_index kind;
    };
    std::map<OsDeclElement const*, Shown> m_shown;
    std::function<void()> m_didLayout;
};

// A view controller whose view hosts a declarative tree, and which presents
// the tree's sheets, popovers, alerts and confirmation dialogs.
class OsDeclHostingController : public OsViewController {
public:
    static std::shared_ptr<OsDeclHostingController> create(OsDeclView root);

    std::shared_ptr<OsDeclHostingView> hostingView();
    void setRootView(OsDeclView);
    // The size the tree wants inside a width (or ideal when none).
    OsSize sizeThatFits(OsDeclProposedSize);
    // The view controller presented for a presentation element, if any.
    std::shared_ptr<OsViewController> presentedControllerForElement(OsDeclElement const&) const;

    void loadView() override;
    void viewDidLayoutSubviews() override;

protected:
    explicit OsDeclHostingController(OsDeclView root);
    OsDeclView m_root;

private:
    void updatePresentations();
    struct Presentation {
        std::shared_ptr<OsViewController> controller;
        std::weak_ptr<bool> lifetime;
    };
    std::map<OsDeclElement const*, Presentation> m_presentations;
};
