#pragma once

#include "OsArchiveDecoder.h"
#include "OsKeyedArchiver.h"
#include "OsObject.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

// Reads keyed archives securely: an object is made only when its class is
// among the classes the reader names for it (a registered class also when
// one of its registered superclasses is named), and a broken archive
// (references out of range, a missing "$top", class records that are not
// class records, collections that contain themselves, nesting beyond a
// limit) is an error, never a crash or an endless loop. When decoding fails
// nothing that was made is handed out.
class OsKeyedUnarchiver final : public OsObject, public OsArchiveDecoder {
public:
    // Checks the archive's frame; fails with dataCorrupted when the data is
    // no keyed archive.
    static OsResult<std::shared_ptr<OsKeyedUnarchiver>> create(OsData const& data);

    // The object stored under OsKeyedArchiveRootObjectKey.
    static OsResult<OsArchiveValue> unarchivedObjectOfClasses(ClassSet const& allowedClassNames, OsData const& data);
    template<class T> static OsResult<std::shared_ptr<T>> unarchivedObjectOfClass(std::string const& className, OsData const& data)
    {
        auto unarchiver = TRY(create(data));
        auto object = TRY(unarchiver->template decodeObjectOfClassForKey<T>(className, OsKeyedArchiveRootObjectKey));
        if (!object)
            return OsCodingMakeError(OsCodingError::valueNotFound, {}, "the archive has no root object");
        return object;
    }

    bool containsValueForKey(std::string_view key) const override;
    OsResult<int64_t> decodeInt64ForKey(std::string_view key) override;
    OsResult<double> decodeDoubleForKey(std::string_view key) override;
    OsResult<bool> decodeBoolForKey(std::string_view key) override;
    OsResult<OsArchiveValue> decodeObjectOfClassesForKey(ClassSet const& allowedClassNames, std::string_view key) override;
    OsCodingPath const& codingPath() const override { return m_frames.back().path; }

    void finishDecoding() { }

    static constexpr int maximumDepth = 256;

private:
    OsKeyedUnarchiver() = default;

    struct Frame {
        OsDictionary const* values;
        OsCodingPath path;
    };
    // The set of allowed classes in canonical form, shared by everything
    // read under one request (so results can be cached per set).
    struct AllowedClasses {
        std::set<std::string, std::less<>> names;
    };

    OsValue const* findInFrame(std::string_view key) const;
    OsResult<OsValue const*> numberForKey(std::string_view key, char const* expected);
    OsResult<OsArchiveValue> decodeReference(OsValue const& reference, AllowedClasses const&, OsCodingPath const&);
    OsResult<OsArchiveValue> decodeUID(uint64_t uid, AllowedClasses const&, OsCodingPath const&);
    OsResult<OsArchiveValue> decodeClassObject(uint64_t uid, OsDictionary const&, AllowedClasses const&, OsCodingPath const&);
    OsResult<std::string> classNameOf(OsDictionary const&, OsCodingPath const&) const;
    OsStatus checkAllowed(std::string const& className, AllowedClasses const&, OsCodingPath const&) const;
    AllowedClasses const& internAllowed(ClassSet const&);
    OsError corrupted(OsCodingPath const&, std::string const& message) const;

    OsValue m_archive;
    OsArray const* m_objects { nullptr };
    std::vector<Frame> m_frames;
    std::map<std::set<std::string, std::less<>>, std::unique_ptr<AllowedClasses>> m_allowedSets;
    std::unordered_map<uint64_t, std::shared_ptr<OsCoding>> m_objectsByUID;
    std::map<std::pair<uint64_t, AllowedClasses const*>, OsArchiveValue> m_collectionCache;
    std::set<uint64_t> m_collectionsInProgress;
    int m_depth { 0 };
};
