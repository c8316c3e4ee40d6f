#include "RDDocument.h"

#include "OsAttributeDescription.h"
#include "OsEntityDescription.h"
#include "OsFetchRequest.h"
#include "OsLog.h"
#include "OsManagedObjectContext.h"
#include "OsSortDescriptor.h"
#include "PLBookInfo.h"
#include "PLLogCategories.h"
#include "RDMediaOverlayElement.h"

#include <filesystem>

std::shared_ptr<RDDocument> RDDocument::newEmptyDocument(std::shared_ptr<OsManagedObjectContext> const& context)
{
    if (!context)
        return nullptr;
    return context->insertNewObject<RDDocument>("RDDocument");
}

std::string RDDocument::documentKeyWithHref(std::string const& href, std::optional<int64_t> ordinal)
{
    if (!ordinal)
        return href;
    return href + ":" + std::to_string(*ordinal);
}

std::string RDDocument::documentKey() const
{
    auto ordinal = valueForKey("documentOrdinal");
    return documentKeyWithHref(href(), ordinal.isNull() ? std::nullopt : std::optional<int64_t>(ordinal.integerValue()));
}

int64_t RDDocument::unboxedDocumentOrdinal() const
{
    auto ordinal = valueForKey("documentOrdinal");
    return ordinal.isNull() ? INT64_MAX : ordinal.integerValue();
}

void RDDocument::copyPropertiesFrom(RDDocument const& other)
{
    for (auto const& attribute : other.entity().attributes()) {
        if (attribute.name() == "fixedLayoutWidth" || attribute.name() == "fixedLayoutHeight")
            continue;
        setValueForKey(attribute.name(), other.valueForKey(attribute.name()));
    }
}

std::optional<std::vector<std::shared_ptr<RDMediaOverlayElement>>> RDDocument::mediaOverlayElements()
{
    auto overlayHref = mediaOverlayHref().value_or("");
    auto context = managedObjectContext();
    if (overlayHref.empty() || !context)
        return std::nullopt;
    if (!boolForKey("mediaOverlayParsed")) {
        if (auto book = PLBookInfo::bookFromDatabaseKey(bookDatabaseKey(), context)) {
            auto base = book->basePlusContentPath();
            auto path = (std::filesystem::path(base) / std::filesystem::path(overlayHref).relative_path()).lexically_normal().string();
            // Only a file inside the book is read.
            auto root = std::filesystem::path(base).lexically_normal().string();
            auto code = path.starts_with(root) ? RDMediaOverlayElement::parseSMIL(path, book->bookContentSubpath(), base, bookDatabaseKey(), context) : -50;
            if (code != 0) {
                PLLog().error("SMIL Parsing failed: {} Path: {}", code, path);
            } else {
                setValueForKey("mediaOverlayParsed", true);
                (void)context->save();
            }
        }
    }
    OsFetchRequest request("RDMediaOverlayElement");
    request.setPredicate(OsPredicate::predicateWithFormat("documentHref == %@ AND bookDatabaseKey == %@", { href(), bookDatabaseKey() }));
    request.setSortDescriptors({ OsSortDescriptor("documentAbsoluteOrder", true) });
    std::vector<std::shared_ptr<RDMediaOverlayElement>> elements;
    if (auto found = context->executeFetchRequest(request)) {
        for (auto& object : *found)
            elements.push_back(std::static_pointer_cast<RDMediaOverlayElement>(object));
    }
    return elements;
}
