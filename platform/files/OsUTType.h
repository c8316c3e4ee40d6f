#pragma once

#include <optional>
#include <string>
#include <vector>

// Uniform type identifiers: a type is named by a reverse-DNS identifier and
// conforms to its parents ("org.idpf.epub-container" conforms to
// "os.zip-archive", which conforms to "os.data" ...). The platform
// knows the common system types; an application declares its own types
// (with their parents and file-name extensions) at start-up.
class OsUTType {
public:
    // Nothing for an identifier the platform does not know.
    static std::optional<OsUTType> typeWithIdentifier(std::string const& identifier);
    // The known type with this file-name extension (compared without case).
    static std::optional<OsUTType> typeWithFilenameExtension(std::string const& extension);
    // Declares (or re-declares) a type. Parents must be known already.
    static void declareType(std::string identifier, std::vector<std::string> conformsTo, std::vector<std::string> filenameExtensions = {});

    std::string const& identifier() const { return m_identifier; }
    // Whether this type is the other one or descends from it.
    bool conformsToType(OsUTType const&) const;
    std::optional<std::string> preferredFilenameExtension() const;

    bool operator==(OsUTType const&) const = default;

    static OsUTType const& item();        // "os.item"
    static OsUTType const& data();        // "os.data"
    static OsUTType const& folder();      // "os.folder"
    static OsUTType const& package();     // "os.package"
    static OsUTType const& zip();         // "os.zip-archive"
    static OsUTType const& pdf();         // "com.adobe.pdf"
    static OsUTType const& epub();        // "org.idpf.epub-container"

private:
    explicit OsUTType(std::string identifier) : m_identifier(std::move(identifier)) { }
    std::string m_identifier;
};
