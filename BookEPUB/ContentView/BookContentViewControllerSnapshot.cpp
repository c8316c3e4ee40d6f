// The content view controller's snapshots: whether the current spread may
// be pictured, and the composite picture of its pages with their labels.

#include "BookContentViewController.h"

#include "BookContentHostEnvironmentProviding.h"
#include "BookContentHostView.h"
#include "BookContentInteractor.h"
#include "BookContentLayoutController.h"
#include "BookContentLayoutProviding.h"
#include "BookEntityType.h"
#include "BookPaginationEntity.h"
#include "OsGraphicsContext.h"
#include "OsImageView.h"
#include "OsLayoutConstraint.h"
#include "OsRenderer.h"
#include "Paginating.h"

bool BookContentViewController::isPortrait2UP() const
{
    auto const& provider = m_contentLayoutController->contentLayoutProvider();
    if (!provider)
        return false;
    OsSize size = provider->availableSize();
    return size.width < size.height && provider->columnCount() > 1;
}

bool BookContentViewController::isLandscape1UP() const
{
    auto const& provider = m_contentLayoutController->contentLayoutProvider();
    if (!provider)
        return false;
    OsSize size = provider->availableSize();
    return !(size.width < size.height) && provider->columnCount() == 1;
}

bool BookContentViewController::isSnapshotAllowed()
{
    if (!m_bookEntity) {
        m_log.error("Cannot snapshot without a bookEntity");
        return false;
    }
    auto const& provider = m_contentLayoutController->contentLayoutProvider();
    auto isPaged = [&] { return provider && provider->layout() == BEBookLayoutMode::paged; };
    auto notExtreme = [&] {
        OsSize size = provider ? provider->contentSize() : OsSize {};
        // A box without height has no aspect ratio to judge: refused.
        return size.height > 0 && !(size.width / size.height < 0.4);
    };
    auto notSample = [&] { return !m_bookEntity->sample(); };
    bool allowed = isPaged() && !isPortrait2UP() && !isLandscape1UP() && notExtreme() && notSample();
    m_log.debug("Can we snapshot? {}. All must be true: isPaged?{}, !isPortrait2UP? {}, !isLandscape1UP? {}, !isExtremeAspectRatio? {}, !isSample? {}",
        allowed, isPaged(), !isPortrait2UP(), !isLandscape1UP(), notExtreme(), notSample());
    return allowed;
}

void BookContentViewController::requestSnapshot(SnapshotCompletion completion)
{
    using SnapshotError = BookContent::SnapshotError;
    if (!isSnapshotAllowed())
        return completion(SnapshotError::unsupportedLayout(m_layout).error());
    auto holder = m_contentLayoutProviderProviding.lock();
    if (!holder)
        return completion(SnapshotError::of(SnapshotError::Case::missingLayout).error());
    auto provider = holder->contentLayoutProvider();
    std::weak_ptr<BookContentViewController> weakSelf = self();
    m_contentLayoutController->createSpreadSnapshots(
        [weakSelf, provider, completion = std::move(completion)](OsResult<BookContent::SpreadSnapshots> result) {
            auto self = weakSelf.lock();
            if (!self) {
                // The caller still hears once that nothing came of it.
                return completion(SnapshotError::of(SnapshotError::Case::missingContent).error());
            }
            if (!result)
                return completion(result.error());
            self->composeSnapshot(*result, provider, completion);
        });
}

void BookContentViewController::composeSnapshot(BookContent::SpreadSnapshots const& snapshots,
    std::shared_ptr<BookContentLayoutProviding> const& provider, SnapshotCompletion completion)
{
    using SnapshotError = BookContent::SnapshotError;
    if (!provider)
        return completion(SnapshotError::of(SnapshotError::Case::missingLayout).error());
    OsSize page = provider->contentSize();
    double w = page.width, h = page.height, g = provider->semanticSideInset();
    OsEdgeInsets contentInsets = m_contentHostEnvironmentProvider ? m_contentHostEnvironmentProvider->contentInsets() : OsEdgeInsets {};
    OsEdgeInsets safeArea = m_contentHostEnvironmentProvider ? m_contentHostEnvironmentProvider->safeAreaInsets() : OsEdgeInsets {};
    double fullHeight = h + provider->contentContainerTopInset() + provider->contentContainerBottomInset() + contentInsets.top + contentInsets.bottom;
    std::map<std::string, OsRect> zoomRects;
    std::shared_ptr<OsView> container;
    PageLocation location;
    std::optional<PageLocation> leadingLocation;

    auto imageView = [](BookContent::PageImage const& image) {
        auto view = OsImageView::create(image.image ? std::optional<OsImage>(*image.image) : std::nullopt);
        view->setContentMode(OsViewContentMode::ScaleAspectFit);
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        return view;
    };

    if (auto const* two = std::get_if<BookContent::SpreadSnapshots::TwoPages>(&snapshots.value)) {
        auto book = m_paginatingService ? m_paginatingService->bookPaginationEntity() : nullptr;
        bool rightToLeft = book && book->navigationDirection() == BookNavigationDirection::rightToLeft;
        auto const& leftImage = rightToLeft ? two->trailingSnapshot : two->leadingSnapshot;
        auto const& rightImage = rightToLeft ? two->leadingSnapshot : two->trailingSnapshot;
        auto left = imageView(leftImage);
        auto right = imageView(rightImage);
        double width = 2 * w + 4 * g;
        container = OsView::create({ 0, 0, width, h });
        container->addSubview(left);
        container->addSubview(right);
        OsLayoutConstraint::activateConstraints({
            left->topAnchor().constraintEqualToAnchor(container->topAnchor()),
            left->leadingAnchor().constraintEqualToAnchor(container->leadingAnchor(), g),
            left->widthAnchor().constraintEqualToConstant(w),
            left->heightAnchor().constraintEqualToConstant(h),
            left->bottomAnchor().constraintEqualToAnchor(container->bottomAnchor()),
            right->topAnchor().constraintEqualToAnchor(left->topAnchor()),
            right->leadingAnchor().constraintEqualToAnchor(left->trailingAnchor(), 2 * g),
            right->trailingAnchor().constraintEqualToAnchor(container->trailingAnchor(), -g),
            right->widthAnchor().constraintEqualToAnchor(left->widthAnchor(), 1),
            right->heightAnchor().constraintEqualToAnchor(left->heightAnchor(), 1),
            right->bottomAnchor().constraintEqualToAnchor(left->bottomAnchor()),
        });
        zoomRects[leftImage.location.stringValue()] = { 0, 0, width / 2, fullHeight };
        zoomRects[rightImage.location.stringValue()] = { width / 2, 0, width / 2, fullHeight };
        location = two->leadingSnapshot.location;
        leadingLocation = location;
    } else {
        BookContent::PageImage const& single = std::holds_alternative<BookContent::SpreadSnapshots::Combined>(snapshots.value)
            ? std::get<BookContent::SpreadSnapshots::Combined>(snapshots.value).snapshot
            : std::get<BookContent::SpreadSnapshots::Location>(snapshots.value).snapshot;
        auto view = imageView(single);
        double width = 2 * w + 2 * g;
        container = OsView::create({ 0, 0, width, h });
        container->addSubview(view);
        // Of the stated leading inset, trailing inset and width only two can
        // hold in a container two pages wide: the image spans the container
        // less half a side inset at each edge, so the spread is shown whole.
        OsLayoutConstraint::activateConstraints({
            view->topAnchor().constraintEqualToAnchor(container->topAnchor()),
            view->bottomAnchor().constraintEqualToAnchor(container->bottomAnchor()),
            view->heightAnchor().constraintEqualToConstant(h),
            view->leadingAnchor().constraintEqualToAnchor(container->leadingAnchor(), g / 2),
            view->trailingAnchor().constraintEqualToAnchor(container->trailingAnchor(), -g / 2),
        });
        zoomRects[single.location.stringValue()] = { 0, 0, width, fullHeight };
        location = single.location;
    }

    double top = contentInsets.top + provider->contentContainerTopInset();
    double bottom = contentInsets.bottom + provider->contentContainerBottomInset();
    auto host = BookContentHostView::create("CompositeSnapshot", std::nullopt);
    OsPoint origin = isViewLoaded() ? view()->frame().origin : OsPoint {};
    host->setFrame({ origin.x, origin.y, container->frame().size.width, container->frame().size.height + top + bottom });
    host->setContentView(container);
    bool separate = provider->columnCount() < 2;
    updateHostViewAppearance(nullptr, host, 2, false, separate);
    updateHostViewInsets(host, top, bottom, provider->pageLabelHeight(), safeArea.bottom);
    if (leadingLocation)
        updatePageNumberLabels(host, leadingLocation, false, 2, false, separate);
    host->setNeedsLayout();
    host->layoutIfNeeded();
    OsSize size = host->bounds().size;
    if (!(size.width > 0 && size.height > 0))
        return completion(SnapshotError::of(SnapshotError::Case::imageCompositionFailed).error());
    OsImageContext context(size, 1, false);
    OsRenderer::drawView(*host, context.context());
    OsImage image = context.image();
    if (image.isEmpty())
        return completion(SnapshotError::of(SnapshotError::Case::imageCompositionFailed).error());
    BookContent::Snapshot snapshot;
    snapshot.image = std::make_shared<OsImage>(std::move(image));
    snapshot.location = location;
    snapshot.zoomRects = std::move(zoomRects);
    completion(std::move(snapshot));
}
