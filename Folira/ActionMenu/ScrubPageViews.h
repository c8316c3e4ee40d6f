#pragma once

#include "OsDeclView.h"
#include "OsLog.h"
#include "OsView.h"

#include <memory>

class ActionMenuDataSource;
class ChromeStyle;
class PageSnapshotLoader;

// The snapshot of one page of the chapter-scrubbing strip as its loader
// provides it (a placeholder until it is there), at the book's content size.
struct ScrubPageContentView : OsDeclComponentOf<ScrubPageContentView> {
    std::shared_ptr<ChromeStyle> chromeStyle;
    std::shared_ptr<ActionMenuDataSource> dataSource;
    std::shared_ptr<PageSnapshotLoader> pageSnapshotLoader;
    OsLog logger { "com.kestrane.Folira", "Folira/ScrubPageView" };
    OsDeclView body(OsDeclContext&) const override;
};

// Any content inside the page's own margins in the theme's page colour,
// framed to the strip's size, with the page border, the display's rounded
// corners and a shadow.
struct ScrubFramedOuterPageView : OsDeclComponentOf<ScrubFramedOuterPageView> {
    std::shared_ptr<ChromeStyle> chromeStyle;
    std::shared_ptr<ActionMenuDataSource> dataSource;
    OsDeclView content;
    OsSize size {};
    OsRect contentRect {};
    OsFloat shadowRadius { 0 };

    // Top, left, bottom and right margins around content of contentSize in
    // an area of `size` (not clamped: a larger content gives negative ones).
    static OsEdgeInsets pageMargins(OsSize size, OsSize contentSize, OsFloat contentInsetTop, OsRect contentRect);
    OsDeclView body(OsDeclContext&) const override;
};

// One whole framed page of the strip.
struct ScrubPageView : OsDeclComponentOf<ScrubPageView> {
    std::shared_ptr<ChromeStyle> chromeStyle;
    std::shared_ptr<ActionMenuDataSource> dataSource;
    std::shared_ptr<PageSnapshotLoader> pageSnapshotLoader;
    OsSize size {};
    OsRect contentRect {};
    OsFloat shadowRadius { 0 };
    OsDeclView body(OsDeclContext&) const override;
};

// A plain view carrying a content snapshot view as its subview, for the
// single-page controller of the page-turn layer.
class PageFramedContentSnapshotView : public OsView {
public:
    static std::shared_ptr<PageFramedContentSnapshotView> create(std::shared_ptr<OsView> snapshotView, OsRect frame, OsColor backgroundColor);
    std::shared_ptr<OsView> const& snapshotView() const { return m_snapshotView; }

private:
    PageFramedContentSnapshotView(std::shared_ptr<OsView> snapshotView, OsRect frame);
    std::shared_ptr<OsView> m_snapshotView;
};
