#include "BookmarkNotesView.h"

#include "OsBundle.h"

namespace BookmarkNotesViewDetail {

std::string sheetTitle(std::string const& key)
{
    return OsBundle::mainBundle()->localizedString(key, "", "");
}

char const* tag(BookmarkNotesContentType type)
{
    return type == BookmarkNotesContentType::notes ? "notes" : "bookmarks";
}

}

OsDeclView BookmarkNotesView::body(OsDeclContext&) const
{
    using namespace BookmarkNotesViewDetail;
    auto authorOf = author;
    auto details = [authorOf] { return authorOf ? authorOf() : std::string(); };
    auto headerView = header ? header(details, details) : OsDeclEmpty();
    auto binding = contentType;
    OsDeclBinding<std::string> selection {
        [binding] { return std::string(tag(binding ? binding.value() : BookmarkNotesContentType::bookmarks)); },
        [binding](std::string value) {
            if (binding)
                binding.set(value == "notes" ? BookmarkNotesContentType::notes : BookmarkNotesContentType::bookmarks);
        },
    };
    auto picker = OsDeclPicker({}, selection, { { "bookmarks", sheetTitle("Bookmarks") }, { "notes", sheetTitle("Highlights") } })
                      .accessibilityIdentifier("Bookmarks and Highlights")
                      .padding(OsDeclEdgeHorizontal, 24)
                      .padding(OsDeclEdgeBottom, 4);
    auto shown = binding && binding.value() == BookmarkNotesContentType::notes ? BookmarkNotesContentType::notes : BookmarkNotesContentType::bookmarks;
    auto list = OsDeclHStack({ (contentsHost ? contentsHost(shown) : OsDeclEmpty()).clipped() }, OsDeclVerticalAlignment::Top)
                    .padding(OsDeclEdgeBottom, 4);
    return OsDeclVStack({ headerView.padding(OsDeclEdgeTop, 24).padding(OsDeclEdgeBottom, 12), picker, list }, OsDeclHorizontalAlignment::Leading)
        .background(OsDeclMaterial::Regular)
        .ignoresSafeArea();
}
