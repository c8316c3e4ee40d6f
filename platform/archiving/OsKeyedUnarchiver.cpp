#include "OsKeyedUnarchiver.h"

#include "OsCoding.h"
#include "OsKeyedArchiver.h"
#include "OsPropertyList.h"

#include <cmath>

namespace OsKeyedUnarchiverDetail {

std::string escapedKey(std::string_view key)
{
    if (!key.empty() && key.front() == '$')
        return "$" + std::string(key);
    return std::string(key);
}

std::string joined(std::set<std::string, std::less<>> const& names)
{
    std::string text;
    for (auto const& name : names) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text.empty() ? "none" : text;
}

struct DepthScope {
    int& depth;
    explicit DepthScope(int& d) : depth(d) { ++depth; }
    ~DepthScope() { --depth; }
};

} // namespace OsKeyedUnarchiverDetail

OsError OsKeyedUnarchiver::corrupted(OsCodingPath const& path, std::string const& message) const
{
    return OsCodingMakeError(OsCodingError::dataCorrupted, path, "damaged archive: " + message);
}

OsResult<std::shared_ptr<OsKeyedUnarchiver>> OsKeyedUnarchiver::create(OsData const& data)
{
    auto parsed = OsPropertyListParse(data);
    if (!parsed) {
        return OsCodingMakeError(OsCodingError::dataCorrupted, {}, "the data is no keyed archive: " + parsed.error().localizedDescription())
            .withUnderlyingError(parsed.error());
    }
    auto unarchiver = std::shared_ptr<OsKeyedUnarchiver>(new OsKeyedUnarchiver());
    unarchiver->m_archive = std::move(*parsed);
    OsValue const& archive = unarchiver->m_archive;
    auto failure = [&](std::string const& message) { return unarchiver->corrupted({}, message); };
    if (!archive.isDictionary())
        return failure("the top of the property list is no dictionary");
    if (auto version = archive.dictionaryValue().find("$version"); version && !version->isInteger())
        return failure("\"$version\" is no integer");
    auto top = archive["$top"].ifDictionary();
    if (!top)
        return failure("\"$top\" is missing");
    auto objects = archive["$objects"].ifArray();
    if (!objects || objects->empty())
        return failure("\"$objects\" is missing");
    if ((*objects)[0].stringValue() != "$null")
        return failure("\"$objects\" does not begin with \"$null\"");
    unarchiver->m_objects = objects;
    unarchiver->m_frames.push_back({ top, {} });
    return unarchiver;
}

OsResult<OsArchiveValue> OsKeyedUnarchiver::unarchivedObjectOfClasses(ClassSet const& allowedClassNames, OsData const& data)
{
    auto unarchiver = TRY(create(data));
    auto root = TRY(unarchiver->decodeObjectOfClassesForKey(allowedClassNames, OsKeyedArchiveRootObjectKey));
    if (root.isNil())
        return OsCodingMakeError(OsCodingError::valueNotFound, {}, "the archive has no root object");
    return root;
}

OsValue const* OsKeyedUnarchiver::findInFrame(std::string_view key) const
{
    return m_frames.back().values->find(OsKeyedUnarchiverDetail::escapedKey(key));
}

bool OsKeyedUnarchiver::containsValueForKey(std::string_view key) const
{
    return findInFrame(key) != nullptr;
}

OsResult<OsValue const*> OsKeyedUnarchiver::numberForKey(std::string_view key, char const* expected)
{
    OsValue const* value = findInFrame(key);
    if (!value || value->isNumber())
        return value;
    auto path = codingPath();
    path.push_back(OsCodingKey::key(key));
    char const* found = value->isUID() ? "object reference" : OsValue::kindName(value->kind());
    return OsCodingMakeError(OsCodingError::typeMismatch, path, std::string("expected ") + expected + ", found " + found);
}

OsResult<int64_t> OsKeyedUnarchiver::decodeInt64ForKey(std::string_view key)
{
    OsValue const* value = TRY(numberForKey(key, "integer"));
    if (!value)
        return int64_t(0);
    double real = value->realValue();
    bool fits = value->isInteger() ? !value->isUnsignedInteger()
                                   : std::isfinite(real) && real >= -9223372036854775808.0 && real < 9223372036854775808.0;
    if (!fits) {
        auto path = codingPath();
        path.push_back(OsCodingKey::key(key));
        return OsCodingMakeError(OsCodingError::dataCorrupted, path, "number does not fit in a signed 64-bit integer");
    }
    return value->integerValue();
}

OsResult<double> OsKeyedUnarchiver::decodeDoubleForKey(std::string_view key)
{
    OsValue const* value = TRY(numberForKey(key, "real"));
    return value ? value->realValue() : 0.0;
}

OsResult<bool> OsKeyedUnarchiver::decodeBoolForKey(std::string_view key)
{
    OsValue const* value = TRY(numberForKey(key, "boolean"));
    return value ? value->boolValue() : false;
}

OsKeyedUnarchiver::AllowedClasses const& OsKeyedUnarchiver::internAllowed(ClassSet const& requested)
{
    std::set<std::string, std::less<>> canonical;
    for (auto const& name : requested) {
        auto builtIn = OsArchiveClassRegistry::builtInClassName(name);
        canonical.insert(builtIn.empty() ? name : builtIn);
    }
    auto& slot = m_allowedSets[canonical];
    if (!slot)
        slot = std::make_unique<AllowedClasses>(AllowedClasses { canonical });
    return *slot;
}

OsResult<OsArchiveValue> OsKeyedUnarchiver::decodeObjectOfClassesForKey(ClassSet const& allowedClassNames, std::string_view key)
{
    OsValue const* reference = findInFrame(key);
    if (!reference)
        return OsArchiveValue();
    auto path = codingPath();
    path.push_back(OsCodingKey::key(key));
    return decodeReference(*reference, internAllowed(allowedClassNames), path);
}

OsResult<OsArchiveValue> OsKeyedUnarchiver::decodeReference(OsValue const& reference, AllowedClasses const& allowed, OsCodingPath const& path)
{
    auto uid = reference.ifUID();
    if (!uid) {
        return OsCodingMakeError(OsCodingError::typeMismatch, path,
            std::string("expected object reference, found ") + OsValue::kindName(reference.kind()));
    }
    return decodeUID(uid->value, allowed, path);
}

OsStatus OsKeyedUnarchiver::checkAllowed(std::string const& className, AllowedClasses const& allowed, OsCodingPath const& path) const
{
    if (allowed.names.contains(className))
        return {};
    if (OsArchiveClassRegistry::builtInClassName(className).empty()) {
        for (auto const& ancestor : OsArchiveClassRegistry::classHierarchy(className)) {
            if (allowed.names.contains(ancestor))
                return {};
        }
    }
    return OsCodingMakeError(OsCodingError::classNotAllowed, path,
        "an object of class \"" + className + "\" is not allowed here (allowed: " + OsKeyedUnarchiverDetail::joined(allowed.names) + ")");
}

OsResult<std::string> OsKeyedUnarchiver::classNameOf(OsDictionary const& object, OsCodingPath const& path) const
{
    auto classReference = object["$class"].ifUID();
    if (!classReference)
        return corrupted(path, "object has no \"$class\" reference");
    if (classReference->value == 0 || classReference->value >= m_objects->size())
        return corrupted(path, "class reference " + std::to_string(classReference->value) + " is out of range");
    // Class records are read as plain dictionaries, never decoded as
    // objects, so a "$class" that points back into objects cannot loop.
    auto record = (*m_objects)[classReference->value].ifDictionary();
    auto name = record ? (*record)["$classname"].ifString() : nullptr;
    if (!name || name->empty())
        return corrupted(path, "class reference " + std::to_string(classReference->value) + " is no class record");
    return *name;
}

OsResult<OsArchiveValue> OsKeyedUnarchiver::decodeUID(uint64_t uid, AllowedClasses const& allowed, OsCodingPath const& path)
{
    if (uid == 0)
        return OsArchiveValue();
    if (uid >= m_objects->size())
        return corrupted(path, "object reference " + std::to_string(uid) + " is out of range (" + std::to_string(m_objects->size()) + " objects)");
    if (m_depth >= maximumDepth)
        return corrupted(path, "objects nest deeper than " + std::to_string(maximumDepth) + " levels");
    OsKeyedUnarchiverDetail::DepthScope depth(m_depth);

    OsValue const& stored = (*m_objects)[uid];
    switch (stored.kind()) {
    case OsValue::Kind::String:
        TRY(checkAllowed(OsArchiveStringClassName, allowed, path));
        return OsArchiveValue(*stored.ifString());
    case OsValue::Kind::Bool:
    case OsValue::Kind::Integer:
    case OsValue::Kind::Real:
        TRY(checkAllowed(OsArchiveNumberClassName, allowed, path));
        return OsArchiveValue::fromValue(stored);
    case OsValue::Kind::Data:
        TRY(checkAllowed(OsArchiveDataClassName, allowed, path));
        return OsArchiveValue(*stored.ifData());
    case OsValue::Kind::Dictionary:
        return decodeClassObject(uid, *stored.ifDictionary(), allowed, path);
    default:
        return corrupted(path, "object " + std::to_string(uid) + " is no archived object (found " + OsValue::kindName(stored.kind()) + ")");
    }
}

OsResult<OsArchiveValue> OsKeyedUnarchiver::decodeClassObject(uint64_t uid, OsDictionary const& object, AllowedClasses const& allowed,
    OsCodingPath const& path)
{
    std::string className = TRY(classNameOf(object, path));
    std::string builtIn = OsArchiveClassRegistry::builtInClassName(className);
    TRY(checkAllowed(builtIn.empty() ? className : builtIn, allowed, path));

    if (builtIn == OsArchiveDateClassName) {
        auto time = object["NS.time"];
        if (!time.isInteger() && !time.isReal())
            return corrupted(path, "date without \"NS.time\"");
        return OsArchiveValue(OsDate { time.realValue() });
    }
    if (builtIn == OsArchiveNullClassName)
        return OsArchiveValue::null();
    if (builtIn == OsArchiveURLClassName) {
        // The URL's own parts are read by the URL's rules, whatever the
        // reader allowed for the URL's place.
        auto const& partsAllowed = internAllowed({ OsArchiveStringClassName, OsArchiveURLClassName });
        auto relativePath = path;
        relativePath.push_back(OsCodingKey::key("NS.relative"));
        auto relative = TRY(decodeReference(object["NS.relative"], partsAllowed, relativePath));
        if (!relative.ifString())
            return corrupted(path, "URL without \"NS.relative\" text");
        OsArchiveValue base;
        if (object.contains("NS.base")) {
            auto basePath = path;
            basePath.push_back(OsCodingKey::key("NS.base"));
            base = TRY(decodeReference(object["NS.base"], partsAllowed, basePath));
        }
        std::optional<OsURL> url = base.ifURL() ? OsURL::parse(*relative.ifString(), *base.ifURL()) : OsURL::parse(*relative.ifString());
        if (!url)
            return corrupted(path, "URL text \"" + *relative.ifString() + "\" is no URL");
        return OsArchiveValue(std::move(*url));
    }
    if (builtIn == OsArchiveArrayClassName || builtIn == OsArchiveDictionaryClassName) {
        auto cacheKey = std::make_pair(uid, &allowed);
        if (auto cached = m_collectionCache.find(cacheKey); cached != m_collectionCache.end())
            return cached->second;
        if (!m_collectionsInProgress.insert(uid).second)
            return corrupted(path, "a collection contains itself");
        struct InProgress {
            std::set<uint64_t>& set;
            uint64_t uid;
            ~InProgress() { set.erase(uid); }
        } inProgress { m_collectionsInProgress, uid };

        auto objects = object["NS.objects"].ifArray();
        if (!objects)
            return corrupted(path, "collection without \"NS.objects\"");
        OsArchiveValue result;
        if (builtIn == OsArchiveArrayClassName) {
            OsArchiveValue::Array array;
            array.reserve(objects->size());
            for (size_t i = 0; i < objects->size(); ++i) {
                auto elementPath = path;
                elementPath.push_back(OsCodingKey::index(int64_t(i)));
                array.push_back(TRY(decodeReference((*objects)[i], allowed, elementPath)));
            }
            result = OsArchiveValue(std::move(array));
        } else {
            auto keys = object["NS.keys"].ifArray();
            if (!keys || keys->size() != objects->size())
                return corrupted(path, "dictionary keys and values do not pair up");
            OsArchiveValue::Dictionary dictionary;
            dictionary.reserve(keys->size());
            for (size_t i = 0; i < keys->size(); ++i) {
                auto keyPath = path;
                keyPath.push_back(OsCodingKey::index(int64_t(i)));
                auto key = TRY(decodeReference((*keys)[i], allowed, keyPath));
                if (!key.ifString())
                    return corrupted(keyPath, std::string("dictionary key is not a string (found ") + OsArchiveValue::kindName(key.kind()) + ")");
                auto valuePath = path;
                valuePath.push_back(OsCodingKey::key(*key.ifString()));
                auto element = TRY(decodeReference((*objects)[i], allowed, valuePath));
                dictionary.emplace_back(*key.ifString(), std::move(element));
            }
            result = OsArchiveValue(std::move(dictionary));
        }
        m_collectionCache.emplace(cacheKey, result);
        return result;
    }
    if (!builtIn.empty())
        return corrupted(path, "an object of class \"" + className + "\" is stored in a form this reader does not know");

    // An object of a registered class: each one is made once, and recorded
    // before it reads its contents, so that references back to it (a
    // cycle) resolve to the same instance.
    if (auto existing = m_objectsByUID.find(uid); existing != m_objectsByUID.end())
        return OsArchiveValue(existing->second);
    auto instance = OsArchiveClassRegistry::makeInstance(className);
    if (!instance)
        return corrupted(path, "no class is registered under the name \"" + className + "\"");
    m_objectsByUID.emplace(uid, instance);
    m_frames.push_back({ &object, path });
    OsStatus status = instance->initWithCoder(*this);
    m_frames.pop_back();
    if (!status) {
        m_objectsByUID.erase(uid);
        return std::move(status).error();
    }
    return OsArchiveValue(std::move(instance));
}
