#include "RDDocument.h"

#include "OsAttributeDescription.h"
#include "OsEntityDescription.h"
#include "OsManagedObjectContext.h"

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

void RDDocument::copyPropertiesFrom(RDDocument const& other)
{
    for (auto const& attribute : other.entity().attributes())
        setValueForKey(attribute.name(), other.valueForKey(attribute.name()));
}
