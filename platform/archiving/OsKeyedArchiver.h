#pragma once

#include "OsArchiveCoder.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

inline constexpr char const* OsKeyedArchiveRootObjectKey = "root";

// Writes an object graph as the platform's keyed archive: a binary property
// list with "$version" 100000, "$archiver", "$top" (the top-level keys) and
// "$objects" ("$null" first, then every object once; references are UIDs).
// Encode under top-level keys, then take encodedData().
class OsKeyedArchiver final : public OsObject, public OsArchiveCoder {
public:
    static std::shared_ptr<OsKeyedArchiver> create();
    // The archive of one object under OsKeyedArchiveRootObjectKey.
    static OsResult<OsData> archivedDataWithRootObject(OsArchiveValue const& rootObject);

    void encodeInt64(int64_t, std::string_view key) override;
    void encodeDouble(double, std::string_view key) override;
    void encodeBool(bool, std::string_view key) override;
    void encodeObject(OsArchiveValue const&, std::string_view key) override;
    using OsArchiveCoder::encodeArray;
    using OsArchiveCoder::encodeData;
    using OsArchiveCoder::encodeDate;
    using OsArchiveCoder::encodeDictionary;
    using OsArchiveCoder::encodeString;
    using OsArchiveCoder::encodeURL;

    // Ends the archive; later writes are ignored.
    void finishEncoding();
    // The archive (finishing it first); fails when an object could not be
    // written (nesting too deep, a class name that is reserved).
    OsResult<OsData> encodedData();

    static constexpr int maximumDepth = 256;

private:
    OsKeyedArchiver();
    void setInFrame(std::string_view key, OsValue);
    OsUID encodeValue(OsArchiveValue const&);
    uint64_t classUID(std::string const& className, std::vector<std::string> const& hierarchy);
    uint64_t append(OsValue);
    void fail(std::string const& message);

    OsArray m_objects;
    std::vector<OsDictionary> m_frames; // the frame being written; [0] is "$top"
    std::unordered_map<std::string, uint64_t> m_classUIDs;
    std::unordered_map<std::string, uint64_t> m_stringUIDs;
    std::unordered_map<OsCoding const*, uint64_t> m_objectUIDs;
    std::vector<std::shared_ptr<OsCoding>> m_retainedObjects;
    std::optional<uint64_t> m_nullObjectUID;
    std::optional<OsError> m_error;
    std::optional<OsData> m_encodedData;
    bool m_finished { false };
    int m_depth { 0 };
};
