#pragma once

#include "DocumentEntityType.h"
#include "OsObject.h"

#include <iosfwd>
#include <memory>
#include <string>

// A spine document. The book provider makes them for the spine, the
// pagination service for documents outside it.
class DocumentEntity : public OsObject, public DocumentEntityType {
public:
    // Note the argument order: nonLinear comes third.
    static std::shared_ptr<DocumentEntity> create(std::string href, int64_t ordinal, bool nonLinear,
        std::string manifestId, int64_t fileSize = 0, std::string mime = "application/xhtml+xml");

    std::string const& href() const override { return m_href; }
    void setHref(std::string href) { m_href = std::move(href); }
    int64_t ordinal() const override { return m_ordinal; }
    void setOrdinal(int64_t ordinal) { m_ordinal = ordinal; }
    std::string const& manifestId() const override { return m_manifestId; }
    void setManifestId(std::string manifestId) { m_manifestId = std::move(manifestId); }
    int64_t fileSize() const override { return m_fileSize; }
    void setFileSize(int64_t fileSize) { m_fileSize = fileSize; }
    std::string const& mime() const override { return m_mime; }
    void setMime(std::string mime) { m_mime = std::move(mime); }
    bool nonLinear() const { return m_nonLinear; }
    void setNonLinear(bool nonLinear) { m_nonLinear = nonLinear; }

    // False outside the spine (ordinal -1), else the negation of nonLinear.
    bool isLinear() const override;

    // The printable form: six lines "ordinal: ", "manifestId: ", "href: ",
    // "mime: ", "fileSize: ", "nonLinear: ", strings CFI-redacted.
    // (description() is the one-line form of DocumentEntityType.)
    std::string textDescription() const;

protected:
    DocumentEntity(std::string href, int64_t ordinal, bool nonLinear, std::string manifestId, int64_t fileSize,
        std::string mime);

private:
    std::string m_href;
    int64_t m_ordinal;
    std::string m_manifestId;
    int64_t m_fileSize;
    std::string m_mime;
    bool m_nonLinear;
};

std::ostream& operator<<(std::ostream&, DocumentEntity const&);
