#pragma once

#include "BEWKWebView.h"

// The book web view of documents with a fixed page size: the page is scaled
// to cover the view, and the scale is applied again only when its text form
// changes with the view's frame.
class BEFixedLayoutWKWebView : public BEWKWebView {
public:
    static OsResult<std::shared_ptr<BEFixedLayoutWKWebView>> create(OsRect frame, OsWebViewConfiguration);
    std::string className() const override { return "_BEFixedLayoutWKWebView"; }

    double be_minScale() const { return m_minScale; }
    double be_maxScale() const { return m_maxScale; }
    std::string const& currentInitialScaleString() const { return m_currentInitialScaleString; }
    OsSize be_fixedLayoutSize() const { return m_fixedLayoutSize; }

    double be_initialScale() const;
    OsDictionary be_viewportArguments() const override;
    OsDictionary be_viewportArgumentsAtScale(double scale) const;
    // The arguments last applied to the page.
    OsDictionary const& be_appliedViewportArguments() const { return m_appliedViewportArguments; }

    void be_applyMetaViewportOverridesForFixedLayoutSize(OsSize);
    void be_applyViewportArgumentsIfNeeded();

    void setFrame(OsRect) override;
    // The part of the content shown: all of it at scale 1, else what the
    // view shows at its zoom, within the content.
    OsRect be_visibleContentRectForZoom(OsRect base) const;

    // The engine's text form of a number (768.0 → "768", 0.01 → "0.01").
    static std::string numberText(double);

private:
    BEFixedLayoutWKWebView() = default;
    // The engine ignores a page's viewport: the arguments are kept and the
    // page is zoomed to their initial scale.
    void overrideViewport(OsDictionary arguments, double scale);

    double m_minScale { 0 };
    double m_maxScale { 0 };
    mutable std::string m_currentInitialScaleString;
    OsSize m_fixedLayoutSize {};
    OsDictionary m_appliedViewportArguments;
};

// The scale a web view shows its page at: a fixed-layout view's initial
// scale, 1 for any other.
double be_scale(OsWebView&);
