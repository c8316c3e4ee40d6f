#pragma once

#include <cstdint>
#include <string>

// One spine document as the engine sees it. An ordinal of -1 marks a document
// that is not in the spine.
class DocumentEntityType {
public:
    virtual ~DocumentEntityType() = default;

    // Path inside the book as the manifest gives it, relative to the book's base URL.
    virtual std::string const& href() const = 0;
    virtual int64_t ordinal() const = 0;
    virtual std::string const& manifestId() const = 0;
    virtual int64_t fileSize() const = 0;
    virtual std::string const& mime() const = 0;
    virtual bool isLinear() const = 0;

    // The one-line form "DocumentEntityType ordinal:3 href:ch1.xhtml
    // mime:application/xhtml+xml isLinear:true"; strings appear CFI-redacted.
    std::string description() const;
};
