#pragma once

#include "OsValue.h"

#include <optional>
#include <string>

// The book's cached table-of-contents CFI map, as the reader module asks for it.
class EpubParsing {
public:
    virtual ~EpubParsing() = default;
    virtual std::optional<OsDictionary> cachedTocCfiIdMap(std::string const& bookDatabaseKey) const = 0;
};

// Reads the map from the package parser's cache file of the book; none when
// the file, the entry or a dictionary is missing.
class EpubBookParserWrapper : public EpubParsing {
public:
    std::optional<OsDictionary> cachedTocCfiIdMap(std::string const& bookDatabaseKey) const override;
};

// The status bar's look over the reader.
enum class StatusBarStyle { lightContent, darkContent };
