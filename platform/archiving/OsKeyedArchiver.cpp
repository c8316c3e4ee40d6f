#include "OsKeyedArchiver.h"

#include "OsArchiveClassRegistry.h"
#include "OsCoding.h"
#include "OsCodingError.h"
#include "OsLog.h"
#include "OsPropertyList.h"

namespace OsKeyedArchiverDetail {
// Keys of an object's own values never collide with the archive's "$"
// keys: a key that begins with "$" is written with one more "$".
std::string escapedKey(std::string_view key)
{
    if (!key.empty() && key.front() == '$')
        return "$" + std::string(key);
    return std::string(key);
}
} // namespace OsKeyedArchiverDetail

OsKeyedArchiver::OsKeyedArchiver()
{
    m_objects.push_back("$null");
    m_frames.emplace_back();
}

std::shared_ptr<OsKeyedArchiver> OsKeyedArchiver::create()
{
    return std::shared_ptr<OsKeyedArchiver>(new OsKeyedArchiver());
}

OsResult<OsData> OsKeyedArchiver::archivedDataWithRootObject(OsArchiveValue const& rootObject)
{
    auto archiver = create();
    archiver->encodeObject(rootObject, OsKeyedArchiveRootObjectKey);
    return archiver->encodedData();
}

void OsKeyedArchiver::fail(std::string const& message)
{
    if (!m_error)
        m_error = OsCodingMakeError(OsCodingError::invalidValue, {}, message);
}

void OsKeyedArchiver::setInFrame(std::string_view key, OsValue value)
{
    if (m_finished) {
        OS_ASSERT_NONFATAL(false, "keyed archiver: write of \"" + std::string(key) + "\" after finishEncoding");
        return;
    }
    m_frames.back().set(OsKeyedArchiverDetail::escapedKey(key), std::move(value));
}

void OsKeyedArchiver::encodeInt64(int64_t value, std::string_view key)
{
    setInFrame(key, OsValue(static_cast<long long>(value)));
}

void OsKeyedArchiver::encodeDouble(double value, std::string_view key)
{
    setInFrame(key, value);
}

void OsKeyedArchiver::encodeBool(bool value, std::string_view key)
{
    setInFrame(key, value);
}

void OsKeyedArchiver::encodeObject(OsArchiveValue const& value, std::string_view key)
{
    if (m_finished) {
        setInFrame(key, OsValue()); // reports the misuse
        return;
    }
    OsUID uid = encodeValue(value);
    setInFrame(key, uid);
}

uint64_t OsKeyedArchiver::append(OsValue value)
{
    m_objects.push_back(std::move(value));
    return m_objects.size() - 1;
}

uint64_t OsKeyedArchiver::classUID(std::string const& className, std::vector<std::string> const& hierarchy)
{
    auto found = m_classUIDs.find(className);
    if (found != m_classUIDs.end())
        return found->second;
    OsArray classes;
    for (auto const& name : hierarchy)
        classes.push_back(name);
    uint64_t uid = append(OsDictionary { { "$classes", std::move(classes) }, { "$classname", className } });
    m_classUIDs.emplace(className, uid);
    return uid;
}

OsUID OsKeyedArchiver::encodeValue(OsArchiveValue const& value)
{
    using Kind = OsArchiveValue::Kind;
    auto builtIn = [this](char const* name) {
        return OsUID { classUID(name, { name, OsArchiveRootClassName }) };
    };
    if (m_depth >= maximumDepth) {
        fail("objects nest deeper than " + std::to_string(maximumDepth) + " levels");
        return OsUID { 0 };
    }
    struct DepthScope {
        int& depth;
        explicit DepthScope(int& d) : depth(d) { ++depth; }
        ~DepthScope() { --depth; }
    } depthScope(m_depth);

    switch (value.kind()) {
    case Kind::Nil:
        return OsUID { 0 };
    case Kind::Null:
        if (!m_nullObjectUID)
            m_nullObjectUID = append(OsDictionary { { "$class", builtIn(OsArchiveNullClassName) } });
        return OsUID { *m_nullObjectUID };
    case Kind::String: {
        auto const& text = *value.ifString();
        auto found = m_stringUIDs.find(text);
        if (found != m_stringUIDs.end())
            return OsUID { found->second };
        uint64_t uid = append(text);
        m_stringUIDs.emplace(text, uid);
        return OsUID { uid };
    }
    case Kind::Bool:
    case Kind::Integer:
    case Kind::Real:
    case Kind::Data:
        return OsUID { append(*value.ifScalar()) };
    case Kind::Date:
        return OsUID { append(OsDictionary {
            { "$class", builtIn(OsArchiveDateClassName) }, { "NS.time", value.ifDate()->secondsSinceReferenceDate } }) };
    case Kind::URL: {
        uint64_t uid = append(OsValue());
        OsUID relative = encodeValue(OsArchiveValue(value.ifURL()->absoluteString()));
        m_objects[uid] = OsDictionary { { "$class", builtIn(OsArchiveURLClassName) }, { "NS.base", OsUID { 0 } }, { "NS.relative", relative } };
        return OsUID { uid };
    }
    case Kind::Array: {
        uint64_t uid = append(OsValue());
        OsArray references;
        references.reserve(value.count());
        for (auto const& element : *value.ifArray())
            references.push_back(encodeValue(element));
        m_objects[uid] = OsDictionary { { "$class", builtIn(OsArchiveArrayClassName) }, { "NS.objects", std::move(references) } };
        return OsUID { uid };
    }
    case Kind::Dictionary: {
        uint64_t uid = append(OsValue());
        OsArray keys;
        OsArray objects;
        keys.reserve(value.count());
        objects.reserve(value.count());
        for (auto const& [key, element] : *value.ifDictionary()) {
            keys.push_back(encodeValue(OsArchiveValue(key)));
            objects.push_back(encodeValue(element));
        }
        m_objects[uid] = OsDictionary {
            { "$class", builtIn(OsArchiveDictionaryClassName) }, { "NS.keys", std::move(keys) }, { "NS.objects", std::move(objects) } };
        return OsUID { uid };
    }
    case Kind::Object: {
        auto const& object = value.object();
        auto found = m_objectUIDs.find(object.get());
        if (found != m_objectUIDs.end())
            return OsUID { found->second };
        std::string className = object->codingClassName();
        if (className.empty() || className == OsArchiveRootClassName || !OsArchiveClassRegistry::builtInClassName(className).empty()) {
            fail("an object cannot be archived under the class name \"" + className + "\"");
            return OsUID { 0 };
        }
        // The slot is taken before the contents are written, so that a
        // reference back to this object (a cycle) finds it.
        uint64_t uid = append(OsValue());
        m_objectUIDs.emplace(object.get(), uid);
        m_retainedObjects.push_back(object);
        m_frames.push_back(OsDictionary { { "$class", OsUID { classUID(className, OsArchiveClassRegistry::classHierarchy(className)) } } });
        object->encodeWithCoder(*this);
        m_objects[uid] = std::move(m_frames.back());
        m_frames.pop_back();
        return OsUID { uid };
    }
    }
    return OsUID { 0 };
}

void OsKeyedArchiver::finishEncoding()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_error)
        return;
    OsDictionary archive;
    archive.set("$version", 100000);
    archive.set("$archiver", "OsKeyedArchiver");
    archive.set("$top", std::move(m_frames.front()));
    archive.set("$objects", std::move(m_objects));
    auto data = OsPropertyListSerialize(archive, OsPropertyListFormat::Binary);
    if (data)
        m_encodedData = std::move(*data);
    else
        m_error = data.error();
    m_frames.clear();
    m_objects.clear();
    m_retainedObjects.clear();
}

OsResult<OsData> OsKeyedArchiver::encodedData()
{
    finishEncoding();
    if (m_error)
        return *m_error;
    return *m_encodedData;
}
