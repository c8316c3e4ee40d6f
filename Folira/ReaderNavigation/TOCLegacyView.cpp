#include "TOCLegacyView.h"

#include "AnnotationProviding.h"
#include "BookAnnotationEntity.h"
#include "BookReaderInteractor.h"
#include "BookReaderPresenter.h"
#include "BookReaderViewModel.h"
#include "DocumentAnnotationsEntity.h"
#include "HighlightAnnotationDetailEntity.h"
#include "OsBundle.h"

#include <algorithm>
#include <limits>

namespace TOCLegacyViewDetail {

struct Row {
    AnnotationLocation location;
    std::string title;
    std::string subtitle;
};

// The book's bookmarks or highlights in reading order (document, then CFI).
std::vector<Row> rows(AnnotationProviding& annotations, TOCLegacyView::ContentType::Kind kind)
{
    std::vector<Row> result;
    auto book = annotations.bookAnnotationEntity();
    if (!book)
        return result;
    for (auto const& [ordinal, document] : book->documentAnnotations()) {
        if (!document)
            continue;
        std::vector<Row> inDocument;
        if (kind == TOCLegacyView::ContentType::Kind::bookmarks) {
            for (auto const& [uuid, bookmark] : document->bookmarks()) {
                auto text = OsBundle::mainBundle()->localizedString("Bookmark", "", "");
                inDocument.push_back({ AnnotationLocation::bookmark(bookmark->location(), uuid, ordinal), text.empty() ? "Bookmark" : text, {} });
            }
        } else {
            for (auto const& [uuid, highlight] : document->highlights()) {
                auto detail = annotations.highlightAnnotationDetail(uuid);
                inDocument.push_back({ AnnotationLocation::highlight(highlight->location(), uuid, ordinal), detail ? detail->selectedText() : std::string(),
                    detail ? detail->noteText() : std::string() });
            }
        }
        std::sort(inDocument.begin(), inDocument.end(), [](Row const& a, Row const& b) { return a.location.fields.cfiLocation < b.location.fields.cfiLocation; });
        result.insert(result.end(), inDocument.begin(), inDocument.end());
    }
    return result;
}

}

OsDeclView TOCLegacyView::body(OsDeclContext&) const
{
    auto annotations = presenter ? presenter->annotationProviderService() : nullptr;
    if (!annotations || contentType.kind == ContentType::Kind::tableOfContents)
        return OsDeclEmpty();
    auto interactor = presenter->interactor();
    auto model = viewModel;
    OsDeclViews rows;
    for (auto const& row : TOCLegacyViewDetail::rows(*annotations, contentType.kind)) {
        OsDeclViews texts { OsDeclText(row.title).font(OsDeclFont::style(OsDeclTextStyle::Body)).lineLimit(3) };
        if (!row.subtitle.empty())
            texts.push_back(OsDeclText(row.subtitle).font(OsDeclFont::style(OsDeclTextStyle::Subheadline)).foregroundColor(OsColor::secondaryLabelColor()));
        auto location = row.location;
        rows.push_back(OsDeclButton(OsDeclVStack(std::move(texts), OsDeclHorizontalAlignment::Leading)
                                        .frame(OsDeclView::FlexibleFrame { .maxWidth = std::numeric_limits<OsFloat>::infinity(), .alignment = OsDeclAlignment::leading() }),
            [interactor, model, location] {
                if (interactor)
                    interactor->moveTo(location);
                if (model)
                    model->overlay = std::nullopt;
            })
                           .padding(OsDeclEdgeHorizontal, 24)
                           .id(location.fields.annotationUUID));
    }
    return OsDeclScrollView(OsDeclVStack(std::move(rows), OsDeclHorizontalAlignment::Leading, 12))
        .accessibilityIdentifier(contentType.kind == ContentType::Kind::notes ? "Notes List" : "Bookmarks List");
}
