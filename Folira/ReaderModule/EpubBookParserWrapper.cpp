#include "EpubBookParserWrapper.h"

#include "RDEpubBookParser.h"

std::optional<OsDictionary> EpubBookParserWrapper::cachedTocCfiIdMap(std::string const& bookDatabaseKey) const
{
    auto cached = RDEpubBookParser::cachedDataForBookDatabaseKey(bookDatabaseKey, "tocCfiIdMap");
    if (!cached || !cached->isDictionary())
        return std::nullopt;
    return cached->dictionaryValue();
}
