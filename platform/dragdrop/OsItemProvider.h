#pragma once

#include "OsError.h"
#include "OsObject.h"
#include "OsURL.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// Type identifiers of drag-and-drop payloads beside the file types.
inline constexpr char const* OsTypeIdentifierURL = "os.url";
inline constexpr char const* OsTypeIdentifierUTF8PlainText = "os.utf8-plain-text";
inline constexpr char const* OsTypeIdentifierMapItem = "os.map-item";
inline constexpr char const* OsTypeIdentifierImage = "os.image";
// Temporary files that a provider hands out are named with this prefix.
inline constexpr char const* OsItemProviderTemporaryFilePrefix = ".os-itemprovider-";

// The data of one dragged item, offered as representations of one or more
// type identifiers. The application that starts a drag (or a test) registers
// what it offers; the receiver asks what conforms to the types it takes and
// loads one representation. Loads complete on a thread of their own.
//
// A file representation is either opened in place (the receiver gets the
// provider's own URL and must treat it as borrowed) or copied: the receiver
// gets a copy in a fresh temporary folder (under the file's own name, or a
// name with the temporary prefix when it has none), which it owns and may
// move.
class OsItemProvider : public OsObject {
public:
    static std::shared_ptr<OsItemProvider> create();

    // Offering.
    void registerFileRepresentation(std::string typeIdentifier, OsURL fileURL, bool openInPlace);
    // A representation whose data the receiver never loads here (map items,
    // plain text): it only counts for what the item conforms to.
    void registerTypeIdentifier(std::string typeIdentifier);
    // A URL object (a link dragged from a page, a file URL).
    void registerURLObject(OsURL);
    // A representation whose bytes a handler delivers when the receiver asks
    // (the handler answers the data or an error, exactly once).
    using DataLoadCompletion = std::function<void(std::optional<std::string> data, std::optional<OsError> error)>;
    using DataLoadHandler = std::function<void(DataLoadCompletion)>;
    void registerDataRepresentation(std::string typeIdentifier, DataLoadHandler);
    std::optional<std::string> const& suggestedName() const { return m_suggestedName; }
    void setSuggestedName(std::optional<std::string> name) { m_suggestedName = std::move(name); }

    // Receiving.
    std::vector<std::string> registeredTypeIdentifiers() const;
    // Whether a registered type is the given one or conforms to it. File
    // options are accepted for the shape of the call; there is one kind here.
    bool hasRepresentationConformingToTypeIdentifier(std::string const& typeIdentifier, int64_t fileOptions = 0) const;
    bool hasItemConformingToTypeIdentifier(std::string const& typeIdentifier) const
    {
        return hasRepresentationConformingToTypeIdentifier(typeIdentifier);
    }
    bool canLoadURLObject() const;

    using FileCompletion = std::function<void(std::optional<OsURL> url, bool isInPlace, std::optional<OsError> error)>;
    // Loads the first file representation conforming to the type. Answers
    // whether a load started; the completion runs exactly once, on another
    // thread, with a URL or an error.
    bool loadInPlaceFileRepresentationForTypeIdentifier(std::string const& typeIdentifier, FileCompletion completion);
    void loadURLObject(std::function<void(std::optional<OsURL>, std::optional<OsError>)> completion);
    // Loads the first data representation of exactly that type. Answers
    // whether a load started; the completion runs once, when the handler answers.
    bool loadDataRepresentation(std::string const& typeIdentifier, DataLoadCompletion completion);

    // Whether type a is type b or descends from it; unknown identifiers
    // conform only to themselves.
    static bool typeConformsTo(std::string const& a, std::string const& b);

private:
    OsItemProvider() = default;
    struct Representation {
        std::string typeIdentifier;
        std::optional<OsURL> fileURL;
        bool openInPlace { false };
        DataLoadHandler dataLoadHandler;
    };

    mutable std::mutex m_lock;
    std::vector<Representation> m_representations;
    std::optional<OsURL> m_urlObject;
    std::optional<std::string> m_suggestedName;
};
