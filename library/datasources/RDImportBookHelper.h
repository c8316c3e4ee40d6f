#pragma once

#include "OsObject.h"
#include "OsURL.h"

class OsZipArchive;
class ZCEpubFolder;

#include <memory>
#include <optional>
#include <string>

inline constexpr char const* PLHelperStringMetadataTitleKey = "PLHelperStringMetadataTitleKey";
inline constexpr char const* PLHelperStringMetadataAuthorKey = "PLHelperStringMetadataAuthorKey";
inline constexpr char const* PLHelperStringMetadataLanguageKey = "PLHelperStringMetadataLanguageKey";
inline constexpr char const* PLHelperStringMetadataPageProgressionKey = "PLHelperStringMetadataPageProgressionKey";

// What an import reads from a book once it is in the library folder: its
// package is parsed the way the readers parse it, and the title, author,
// language and page direction come from there. There is no helper for a
// file no reader opens: an EPUB whose package does not parse (a damaged
// book), or a file of another kind. A PDF has a helper without metadata;
// its title is set from its file name.
class RDImportBookHelper : public OsObject {
public:
    static std::shared_ptr<RDImportBookHelper> helperForURL(OsURL const&);
    // The same for an EPUB or rich-book package still in its archive, read
    // as if it were unpacked at `packageFolder`: only the package's own
    // files (container, package document, navigation) are inflated.
    static std::shared_ptr<RDImportBookHelper> helperForArchive(std::shared_ptr<OsZipArchive const> const&, std::string const& packageFolder,
        int16_t contentType);

    std::optional<std::string> metadataForKey(std::string const& key) const;
    // PDF helpers keep a title set for them; EPUB helpers keep none.
    bool acceptsSetMetadata() const { return m_contentType == 3; }
    void setMetadataForKey(std::string const& value, std::string const& key);
    int16_t contentType() const { return m_contentType; }

    std::string className() const override { return "RDImportBookHelper"; }

private:
    RDImportBookHelper() = default;
    static std::shared_ptr<RDImportBookHelper> helperForPackage(std::shared_ptr<ZCEpubFolder> const&, int16_t contentType);
    int16_t m_contentType { 0 };
    std::string m_title;
    std::string m_author;
    std::string m_language;
    std::string m_pageProgression;
};
