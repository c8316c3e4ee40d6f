#include "RDTOCViewController.h"

#include "OsDeclHostingController.h"
#include "OsFetchRequest.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "PLAnnotation.h"
#include "PLAnnotationProvider.h"
#include "PLBookInfo.h"
#include "QXJTheme.h"
#include "RDEpubCFILocation.h"

namespace {
OsLog& tocLog()
{
    static OsLog* log = new OsLog("com.kestrane.Folira", "Folira/RDTOCViewController");
    return *log;
}
}

void RDTOCViewController::setTheme(std::shared_ptr<QXJTheme> theme)
{
    if (theme && m_theme && theme->identifier() == m_theme->identifier())
        return;
    m_theme = std::move(theme);
    redraw();
}

void RDTOCViewController::destroyFetchedResultsController()
{
    m_fetched = false;
    m_chapters.clear();
    m_annotations.clear();
}

void RDTOCViewController::fetchIfNeeded()
{
    if (m_fetched)
        return;
    m_fetched = true;
    m_chapters.clear();
    m_annotations.clear();
    auto book = this->book();
    if (!book)
        return;
    auto context = book->managedObjectContext();
    std::string assetID;
    auto read = [&] {
        assetID = book->assetID();
        if (m_tocContentType != Contents)
            return;
        OsFetchRequest request("RDNavigationInfo");
        request.setPredicate(OsPredicate::predicateWithFormat("bookInfo == %@", { book->objectID() }));
        request.setSortDescriptors({ OsSortDescriptor("absoluteOrder", true) });
        auto found = context->executeFetchRequest(request);
        if (!found) {
            tocLog().error("Could not fetch the contents of the book: {}", found.error().description());
            return;
        }
        for (auto const& entry : *found)
            m_chapters.push_back({ entry->stringForKey("name"), entry->stringForKey("href"), entry->integerForKey("indentationLevel") });
    };
    if (context)
        context->performAndWait(read);
    else
        read();
    if (m_tocContentType == Contents)
        return;
    auto provider = PLAnnotationProvider::sharedInstance();
    auto ui = provider ? provider->uiManagedObjectContext() : nullptr;
    if (!ui || assetID.empty())
        return;
    ui->performAndWait([&] {
        OsFetchRequest request("PLAnnotation");
        request.setPredicate(PLAnnotation::predicateForUserAnnotationsWithAssetID(assetID, false));
        request.setSortDescriptors({ OsSortDescriptor("plLocationRangeStart", true), OsSortDescriptor("annotationCreationDate", true) });
        auto found = ui->executeFetchRequest(request);
        if (!found) {
            tocLog().error("Could not fetch the annotations of the book: {}", found.error().description());
            return;
        }
        int64_t wanted = m_tocContentType == Bookmarks ? PLAnnotation::Bookmark : PLAnnotation::Highlight;
        for (auto const& object : *found) {
            auto annotation = std::dynamic_pointer_cast<PLAnnotation>(object);
            if (annotation && annotation->annotationType() == wanted)
                m_annotations.push_back(annotation);
        }
    });
}

std::vector<RDTOCChapter> const& RDTOCViewController::chapters()
{
    fetchIfNeeded();
    return m_chapters;
}

std::vector<std::shared_ptr<PLAnnotation>> const& RDTOCViewController::annotations()
{
    fetchIfNeeded();
    return m_annotations;
}

void RDTOCViewController::selectChapter(size_t index)
{
    auto const& list = chapters();
    if (auto delegate = directoryDelegate())
        delegate->tocViewControllerDidSelectChapter(*this, index < list.size() ? std::optional(list[index]) : std::nullopt);
}

void RDTOCViewController::selectAnnotation(size_t index)
{
    auto const& list = annotations();
    auto delegate = directoryContentDelegate();
    if (!delegate || index >= list.size())
        return;
    auto annotation = list[index];
    auto cfi = annotation->annotationLocation().value_or("");
    auto location = RDEpubCFILocation::createWithCFIString(cfi);
    if (!location) {
        tocLog().error("The annotation has no usable location");
        return;
    }
    auto uuid = annotation->stringForKey("annotationUuid");
    if (annotation->annotationType() == PLAnnotation::Bookmark)
        delegate->directoryContentDidSelectBookmarkForLocation(*this, *location, uuid);
    else
        delegate->directoryContentDidSelectHighlightForLocation(*this, *location, uuid);
}

void RDTOCViewController::loadView()
{
    m_listView = OsDeclHostingView::create(OsDeclEmpty(), { 0, 0, 400, 600 });
    setView(m_listView);
    redraw();
}

void RDTOCViewController::redraw()
{
    ++m_redrawCount;
    if (!m_listView)
        return;
    OsColor background = m_theme ? m_theme->backgroundColor() : OsColor::whiteColor();
    OsColor text = m_theme ? m_theme->textColor() : OsColor::blackColor();
    auto insets = contentInsets();
    OsDeclViews rows;
    std::weak_ptr<RDTOCViewController> weakSelf = sharedAs<RDTOCViewController>();
    auto delegate = directoryDelegate();
    if (m_tocContentType == Contents) {
        auto const& list = chapters();
        for (size_t index = 0; index < list.size(); ++index) {
            auto const& chapter = list[index];
            auto page = delegate ? delegate->tocViewControllerPageTitleForChapter(*this, chapter) : std::nullopt;
            rows.push_back(OsDeclHStack({ OsDeclText(chapter.title).foregroundColor(text).padding(OsDeclEdgeLeading, 16.0 * double(chapter.indentationLevel)),
                                            OsDeclSpacer(), OsDeclText(page.value_or("")).foregroundColor(text.withAlphaComponent(0.6)) })
                               .padding(OsDeclEdgeVertical, 10)
                               .onTapGesture([weakSelf, index] {
                                   if (auto self = weakSelf.lock())
                                       self->selectChapter(index);
                               })
                               .id("chapter-" + std::to_string(index)));
        }
    } else {
        auto const& list = annotations();
        for (size_t index = 0; index < list.size(); ++index) {
            auto const& annotation = list[index];
            auto chapter = delegate ? delegate->tocViewControllerChapterTitleForAnnotation(*this, annotation) : std::nullopt;
            auto page = delegate ? delegate->tocViewControllerPageTitleForAnnotation(*this, annotation) : std::nullopt;
            auto excerpt = annotation->annotationNote().value_or(annotation->annotationSelectedText().value_or(""));
            rows.push_back(OsDeclHStack({ OsDeclVStack({ OsDeclText(chapter.value_or("")).foregroundColor(text).font(OsDeclFont::style(OsDeclTextStyle::Headline)),
                                                           OsDeclText(excerpt).foregroundColor(text).lineLimit(3) },
                                              OsDeclHorizontalAlignment::Leading),
                                            OsDeclSpacer(), OsDeclText(page.value_or("")).foregroundColor(text.withAlphaComponent(0.6)) })
                               .padding(OsDeclEdgeVertical, 10)
                               .onTapGesture([weakSelf, index] {
                                   if (auto self = weakSelf.lock())
                                       self->selectAnnotation(index);
                               })
                               .id("annotation-" + std::to_string(index)));
        }
    }
    m_listView->setRootView(OsDeclScrollView(OsDeclVStack(std::move(rows), OsDeclHorizontalAlignment::Leading, 0)
                                                 .padding(OsDeclEdgeInsets { insets.top, insets.left, insets.bottom, insets.right }))
            .background(background));
}

void RDTOCViewController::viewWillTransitionToSizeWithTransitionCoordinator(OsSize size,
    std::shared_ptr<OsViewControllerTransitionCoordinator> const& coordinator)
{
    RDContentViewController::viewWillTransitionToSizeWithTransitionCoordinator(size, coordinator);
    if (auto delegate = directoryDelegate())
        delegate->tocViewControllerWillTransitionToSize(*this, size, coordinator);
}
