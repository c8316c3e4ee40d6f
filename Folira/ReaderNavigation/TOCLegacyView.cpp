#include "TOCLegacyView.h"

#include "BookPaginationEntity.h"
#include "BookProviderService.h"
#include "BookReaderInteractor.h"
#include "BookReaderPresenter.h"
#include "BookReaderViewModel.h"
#include "CurrentLocationProvider.h"
#include "OsDeclViewControllerRepresentable.h"
#include "OsConstants.h"
#include "OsDispatch.h"
#include "OsLog.h"
#include "OsStringUtilities.h"
#include "OsViewControllerTransitionCoordinator.h"
#include "PLAnnotation.h"
#include "PageNumberProviding.h"
#include "PaginatingService.h"
#include "QXJTheme.h"
#include "RDEpubCFILocation.h"
#include "RDPageLocation.h"
#include "RDTOCContentViewController.h"

#include <charconv>

namespace {
OsLog& tocLogger()
{
    static OsLog* log = new OsLog("com.kestrane.Folira", "TOC");
    return *log;
}

std::shared_ptr<BookReaderInteractor> interactorOf(TOCLegacyView const& view)
{
    return view.presenter ? view.presenter->interactor() : nullptr;
}

std::string pageNameOf(TOCLegacyView const& view, Location const& location)
{
    auto interactor = interactorOf(view);
    auto provider = interactor ? interactor->pageNumberProvider() : nullptr;
    return provider ? provider->pageName(location) : std::string();
}

std::optional<Location> locationOfHref(TOCLegacyView const& view, std::string const& href)
{
    auto interactor = interactorOf(view);
    auto paginating = interactor ? interactor->paginatingService() : nullptr;
    if (!paginating)
        return std::nullopt;
    auto resolved = paginating->location(href);
    if (auto location = std::get_if<Location>(&resolved))
        return *location;
    return std::nullopt;
}
}

// MARK: Pure rules

int64_t TOCLegacyView::pageNumberFromPageName(std::string const& name)
{
    if (name.empty())
        return 0;
    std::string_view text = name;
    size_t start = text[0] == '+' || text[0] == '-' ? 1 : 0;
    if (start == text.size())
        return 0;
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return 0;
    }
    int64_t value = 0;
    auto digits = text.substr(text[0] == '+' ? 1 : 0);
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size())
        return 0;
    return value;
}

std::optional<std::string> TOCLegacyView::packageRelativeHref(std::string const& href)
{
    auto hash = href.find('#');
    std::string path = href.substr(0, hash);
    std::string fragment = hash == std::string::npos ? std::string() : href.substr(hash);
    if (path.empty())
        return fragment.empty() ? std::nullopt : std::optional(href);
    // A scheme ("http:", "file:", "javascript:") comes before any slash.
    auto colon = path.find(':');
    if (colon != std::string::npos && path.find('/') > colon)
        return std::nullopt;
    if (path[0] == '/' || path.find('\\') != std::string::npos)
        return std::nullopt;
    std::vector<std::string_view> kept;
    for (auto segment : OsSplit(path, '/')) {
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            if (kept.empty())
                return std::nullopt;
            kept.pop_back();
            continue;
        }
        kept.push_back(segment);
    }
    if (kept.empty())
        return std::nullopt;
    std::string normalised;
    for (auto segment : kept)
        normalised += (normalised.empty() ? "" : "/") + std::string(segment);
    return normalised + fragment;
}

// MARK: Controller

bool TOCLegacyView::updateTheme(RDTOCViewController& controller, OsDeclColorScheme scheme)
{
    auto wanted = QXJTheme::themeWithIdentifier(scheme == OsDeclColorScheme::Light ? kQXJThemeIdentifierWhitePageTheme : kQXJThemeIdentifierNightPageTheme);
    if (controller.theme() && controller.theme()->identifier() == wanted->identifier())
        return false;
    controller.setTheme(wanted);
    return true;
}

std::shared_ptr<RDTOCViewController> TOCLegacyView::makeController(TOCLegacyView const& view, std::shared_ptr<Coordinator> const& coordinator,
    OsDeclLayoutDirection direction, OsDeclColorScheme scheme)
{
    std::shared_ptr<RDTOCViewController> controller;
    if (view.contentType.kind == ContentType::Kind::tableOfContents) {
        auto interactor = interactorOf(view);
        auto paginating = interactor ? interactor->paginatingService() : nullptr;
        auto pagination = paginating ? paginating->bookPaginationEntity() : nullptr;
        bool vertical = pagination && pagination->isTOCVertical();
        if (vertical) {
            auto web = RDTOCWebViewController2::create();
            web->setVertical(vertical);
            web->setShouldIgnoreViewLayoutUpdates(true);
            controller = web;
        } else {
            controller = RDTOCContentViewController::create();
        }
        controller->setEventEngagement(view.contentType.engagementManager);
    } else {
        controller = RDTOCContentViewController::create();
    }
    controller->setTocContentType(view.contentType.tocContentType());
    controller->setLayoutDirection(direction == OsDeclLayoutDirection::LeftToRight ? 0 : 1);
    controller->setContentInsets({ 0, horizontalInset, 0, horizontalInset });
    controller->setDirectoryDelegate(coordinator);
    auto service = view.presenter ? std::dynamic_pointer_cast<BookProviderService>(view.presenter->bookProviderService()) : nullptr;
    controller->setBook(service ? service->book() : nullptr);
    updateTheme(*controller, scheme);
    return controller;
}

void TOCLegacyView::updateController(RDTOCViewController& controller, TOCLegacyView const& view, OsDeclColorScheme scheme)
{
    bool themeChanged = updateTheme(controller, scheme);
    int64_t type = controller.tocContentType();
    if (!themeChanged && type != 1 && type != 2)
        return;
    int64_t wanted = view.contentType.tocContentType();
    if (type != wanted) {
        controller.setTocContentType(wanted);
        controller.destroyFetchedResultsController();
    }
    controller.reload();
    controller.updateView();
}

OsDeclView TOCLegacyView::body(OsDeclContext& context) const
{
    auto direction = context.environment(OsDeclEnvLayoutDirection);
    auto scheme = context.environment(OsDeclEnvColorScheme);
    if (viewModel)
        context.observe(*viewModel);
    auto coordinatorSlot = context.state<std::shared_ptr<Coordinator>>(nullptr);
    auto coordinator = coordinatorSlot.value();
    if (!coordinator) {
        coordinator = Coordinator::create(*this);
        // Kept without a redraw: the slot only remembers it.
        coordinatorSlot.binding().set(coordinator);
    }
    auto view = *this;
    return OsDeclViewControllerRepresentable(
        "TOCLegacyView",
        [view, coordinator, direction, scheme] {
            auto controller = makeController(view, coordinator, direction, scheme);
            // The list keeps its own colours whatever the system's inversion does.
            controller->view();
            return controller;
        },
        [view, scheme](OsViewController& controller) {
            if (auto* toc = dynamic_cast<RDTOCViewController*>(&controller))
                updateController(*toc, view, scheme);
        })
        .accessibilityIdentifier("TOCLegacyView");
}

// MARK: Coordinator

std::shared_ptr<TOCLegacyView::Coordinator> TOCLegacyView::Coordinator::create(TOCLegacyView parent)
{
    return std::shared_ptr<Coordinator>(new Coordinator(std::move(parent)));
}

void TOCLegacyView::Coordinator::goToAnnotation(bool bookmark, std::shared_ptr<RDLocation> const& location, std::string const& annotationUUID)
{
    auto cfiLocation = std::dynamic_pointer_cast<RDEpubCFILocation>(location);
    if (!cfiLocation) {
        tocLogger().error("A chosen annotation has no CFI location");
        return;
    }
    auto cfi = cfiLocation->cfiString();
    int64_t ordinal = cfiLocation->ordinal();
    auto target = bookmark ? AnnotationLocation::bookmark(cfi, annotationUUID, ordinal) : AnnotationLocation::highlight(cfi, annotationUUID, ordinal);
    if (auto interactor = interactorOf(m_parent))
        interactor->moveTo(target);
    if (m_parent.viewModel)
        m_parent.viewModel->overlay = std::nullopt;
}

void TOCLegacyView::Coordinator::directoryContentDidSelectBookmarkForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const& location,
    std::string const& annotationUUID)
{
    goToAnnotation(true, location, annotationUUID);
}

void TOCLegacyView::Coordinator::directoryContentDidSelectHighlightForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const& location,
    std::string const& annotationUUID)
{
    goToAnnotation(false, location, annotationUUID);
}

int64_t TOCLegacyView::Coordinator::directoryContentPageNumberForLocation(RDDirectoryContent&, std::shared_ptr<RDLocation> const& location)
{
    if (!location)
        return 0;
    return pageNumberFromPageName(pageNameOf(m_parent, LocationFromRecordLocation(*location)));
}

std::shared_ptr<RDLocation> TOCLegacyView::Coordinator::directoryContentLocationForPageNumber(RDDirectoryContent&, int64_t pageNumber)
{
    auto interactor = interactorOf(m_parent);
    auto service = interactor ? std::dynamic_pointer_cast<PaginatingService>(interactor->paginatingService()) : nullptr;
    if (!service || pageNumber < 1 || pageNumber == OsNotFound)
        return nullptr;
    auto pagination = service->bookPaginationEntity();
    if (!pagination)
        return nullptr;
    return std::shared_ptr<RDLocation>(PaginatingServicePageLocationForPageNumber(*pagination, pageNumber));
}

void TOCLegacyView::Coordinator::moveToChapter(TOCLegacyView const& parent, std::string const& href)
{
    auto safe = packageRelativeHref(href);
    if (!safe) {
        tocLogger().error("Refusing to move to href '{}' outside the book", href);
        return;
    }
    if (!parent.presenter)
        return;
    auto moved = parent.presenter->moveToHref(*safe);
    if (!moved) {
        tocLogger().error("Failed to move to href '{}'", href);
        return;
    }
    if (*moved && parent.viewModel)
        parent.viewModel->overlay = std::nullopt;
}

void TOCLegacyView::Coordinator::tocViewControllerDidSelectChapter(RDTOCViewController&, std::optional<RDTOCChapter> const& chapter)
{
    if (!chapter)
        return;
    auto href = chapter->href;
    auto parent = m_parent;
    OsDispatchQueue::main()->after(OsSeconds(chapterMoveDelay), [parent, href] { moveToChapter(parent, href); });
}

std::optional<std::string> TOCLegacyView::Coordinator::tocViewControllerPageTitleForChapter(RDTOCViewController&, std::optional<RDTOCChapter> const& chapter)
{
    if (!chapter)
        return std::nullopt;
    auto location = locationOfHref(m_parent, chapter->href);
    if (!location)
        return std::nullopt;
    return pageNameOf(m_parent, *location);
}

std::optional<std::string> TOCLegacyView::Coordinator::tocViewControllerPageTitleForAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const& annotation)
{
    auto interactor = interactorOf(m_parent);
    if (!annotation || !interactor)
        return std::nullopt;
    auto location = interactor->location(*annotation);
    if (!location)
        return std::nullopt;
    return pageNameOf(m_parent, *location);
}

std::optional<std::string> TOCLegacyView::Coordinator::tocViewControllerChapterTitleForAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const& annotation)
{
    auto interactor = interactorOf(m_parent);
    if (!annotation || !interactor)
        return std::nullopt;
    return interactor->chapterName(*annotation);
}

int64_t TOCLegacyView::Coordinator::tocViewControllerPageNumberForChapter(RDTOCViewController&, std::optional<RDTOCChapter> const& chapter)
{
    if (!chapter)
        return 0;
    auto location = locationOfHref(m_parent, chapter->href);
    if (!location)
        return 0;
    return pageNumberFromPageName(pageNameOf(m_parent, *location));
}

void TOCLegacyView::Coordinator::tocViewControllerShareAnnotation(RDTOCViewController&, std::shared_ptr<PLAnnotation> const& annotation)
{
    if (annotation && m_parent.presenter)
        m_parent.presenter->shareAnnotation(*annotation);
}

std::optional<std::string> TOCLegacyView::Coordinator::tocViewControllerTocIdCssRules(RDTOCViewController&)
{
    auto interactor = interactorOf(m_parent);
    auto paginating = interactor ? interactor->paginatingService() : nullptr;
    auto pagination = paginating ? paginating->bookPaginationEntity() : nullptr;
    return pagination ? pagination->tocIdCssRules() : std::nullopt;
}

std::shared_ptr<RDLocation> TOCLegacyView::Coordinator::tocViewControllerCurrentLocation(RDTOCViewController&)
{
    auto interactor = interactorOf(m_parent);
    auto provider = interactor ? interactor->currentLocationProvider() : nullptr;
    return RDLocation::create(provider ? provider->currentLocation().documentOrdinal() : 0);
}

void TOCLegacyView::Coordinator::tocViewControllerWillTransitionToSize(RDTOCViewController& controller, OsSize,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& transition)
{
    if (!transition)
        return;
    auto held = controller.sharedAs<RDTOCViewController>();
    transition->animateAlongsideTransition([](OsViewControllerTransitionCoordinator&) { }, [held](OsViewControllerTransitionCoordinator&) {
        if (held->shouldIgnoreViewLayoutUpdates()) {
            held->reload();
            held->updateView();
        }
    });
}
