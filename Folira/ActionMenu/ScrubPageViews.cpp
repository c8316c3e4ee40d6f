#include "ScrubPageViews.h"

#include "ActionMenuDataSource.h"
#include "ChromeModifiers.h"
#include "ChromeStyle.h"
#include "PageFramedAndBordered.h"
#include "PageSnapshotLoader.h"
#include "SnapshotImageView.h"

OsDeclView ScrubPageContentView::body(OsDeclContext& context) const
{
    if (!pageSnapshotLoader)
        return OsDeclEmpty();
    context.observe(*pageSnapshotLoader);
    std::weak_ptr<PageSnapshotLoader> weakLoader = pageSnapshotLoader;
    SnapshotImageView image;
    image.image = { [weakLoader] {
                       auto loader = weakLoader.lock();
                       return loader ? loader->image.value() : std::nullopt;
                   },
        [weakLoader](std::optional<OsImage> value) {
            if (auto loader = weakLoader.lock())
                loader->image = std::move(value);
        } };
    image.pageIndex = pageSnapshotLoader->pageIndex();
    image.chromeStyle = chromeStyle;
    image.size = dataSource ? dataSource->contentSize() : OsSize {};
    return OsDeclView(std::make_shared<SnapshotImageView const>(std::move(image)));
}

OsEdgeInsets ScrubFramedOuterPageView::pageMargins(OsSize size, OsSize contentSize, OsFloat contentInsetTop, OsRect contentRect)
{
    OsFloat top = contentInsetTop + contentRect.minY();
    OsFloat side = (size.width - contentSize.width) * 0.5;
    OsFloat bottom = size.height - contentSize.height - top;
    return { top, side, bottom, side };
}

OsDeclView ScrubFramedOuterPageView::body(OsDeclContext&) const
{
    OsSize contentSize = dataSource ? dataSource->contentSize() : OsSize {};
    OsFloat insetTop = dataSource ? dataSource->contentInsetTop() : 0;
    WithPageFramedView framed;
    framed.pageColor = chromeStyle ? chromeStyle->pageBackgroundColor.value() : OsColor::whiteColor();
    framed.contentInsets = pageMargins(size, contentSize, insetTop, contentRect);
    framed.content = content;
    auto page = OsDeclView(std::make_shared<WithPageFramedView const>(std::move(framed))).frame(size.width, size.height);
    page = debugBorder(page, OsColor::redColor());
    return OsDeclZStack({ pageFramedAndBordered(page, chromeStyle, shadowRadius) });
}

OsDeclView ScrubPageView::body(OsDeclContext&) const
{
    ScrubPageContentView content;
    content.chromeStyle = chromeStyle;
    content.dataSource = dataSource;
    content.pageSnapshotLoader = pageSnapshotLoader;
    ScrubFramedOuterPageView outer;
    outer.chromeStyle = chromeStyle;
    outer.dataSource = dataSource;
    outer.content = OsDeclView(std::make_shared<ScrubPageContentView const>(std::move(content)));
    outer.size = size;
    outer.contentRect = contentRect;
    outer.shadowRadius = shadowRadius;
    return OsDeclView(std::make_shared<ScrubFramedOuterPageView const>(std::move(outer)));
}

std::shared_ptr<PageFramedContentSnapshotView> PageFramedContentSnapshotView::create(std::shared_ptr<OsView> snapshotView, OsRect frame, OsColor backgroundColor)
{
    auto view = std::shared_ptr<PageFramedContentSnapshotView>(new PageFramedContentSnapshotView(std::move(snapshotView), frame));
    view->setBackgroundColor(backgroundColor);
    if (view->m_snapshotView)
        view->addSubview(view->m_snapshotView);
    return view;
}

PageFramedContentSnapshotView::PageFramedContentSnapshotView(std::shared_ptr<OsView> snapshotView, OsRect frame)
    : OsView(frame)
    , m_snapshotView(std::move(snapshotView))
{
}
