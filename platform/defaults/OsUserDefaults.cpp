#include "OsUserDefaults.h"

#include "OsAtomicFile.h"
#include "OsBundle.h"
#include "OsDeviceFolder.h"
#include "OsDispatch.h"
#include "OsFileLock.h"
#include "OsLog.h"
#include "OsNotificationCenter.h"
#include "OsPropertyList.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sys/stat.h>

namespace OsUserDefaultsDetail {

OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "UserDefaults");
    return handle;
}

// What tells one version of the file from another without reading it. A
// rewrite is a rename of a new file, so the inode alone changes on every
// write; size and time guard against an inode number used again.
struct FileSignature {
    bool exists { false };
    dev_t device { 0 };
    ino_t inode { 0 };
    off_t size { 0 };
    struct timespec modified {};

    bool operator==(FileSignature const& other) const
    {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size
            && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileSignature signatureOf(std::string const& path, int* error = nullptr)
{
    FileSignature signature;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        signature.exists = true;
        signature.device = info.st_dev;
        signature.inode = info.st_ino;
        signature.size = info.st_size;
        signature.modified = info.st_mtim;
    } else if (error) {
        *error = errno;
    }
    return signature;
}

bool isPropertyListValue(OsValue const& value)
{
    switch (value.kind()) {
    case OsValue::Kind::Null:
        return false;
    case OsValue::Kind::Real:
        return std::isfinite(value.realValue());
    case OsValue::Kind::Array:
        for (auto const& element : value.arrayValue()) {
            if (!isPropertyListValue(element))
                return false;
        }
        return true;
    case OsValue::Kind::Dictionary:
        for (auto const& [key, element] : value.dictionaryValue()) {
            if (!isPropertyListValue(element))
                return false;
        }
        return true;
    default:
        return true;
    }
}

std::string lowercased(std::string text)
{
    for (auto& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

struct Registry {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<OsUserDefaults>> suites; // by file path
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace OsUserDefaultsDetail

struct OsUserDefaults::Store {
    using FileSignature = OsUserDefaultsDetail::FileSignature;

    struct Observer {
        uint64_t identifier { 0 };
        std::string key;
        ObserverBlock block;
        std::shared_ptr<std::atomic<bool>> active;
    };
    using Change = OsUserDefaults::Change;

    std::string suiteName;
    std::string path;
    std::shared_ptr<OsFileLock> fileLock;
    std::weak_ptr<OsUserDefaults> owner;

    mutable std::mutex lock;
    OsDictionary registered;
    // The file as last read.
    mutable OsDictionary disk;
    mutable FileSignature signature;
    mutable bool hasRead { false };
    mutable bool damaged { false };
    // Changes not yet on disk: a value, or null for a removal. They are
    // applied over the file at every write, so they survive a failed one.
    OsDictionary pending;
    bool pendingClear { false };

    std::vector<Observer> observers;
    uint64_t nextObserver { 1 };

    // MARK: Reading (lock held)

    OsValue const* persistentValue(std::string const& key) const
    {
        if (auto value = pending.find(key))
            return value->isNull() ? nullptr : value;
        if (pendingClear)
            return nullptr;
        return disk.find(key);
    }

    OsValue effectiveValue(std::string const& key) const
    {
        if (auto value = persistentValue(key))
            return *value;
        if (auto value = registered.find(key))
            return *value;
        return OsValue();
    }

    OsDictionary persistentDictionary() const
    {
        OsDictionary result;
        if (!pendingClear)
            result = disk;
        for (auto const& [key, value] : pending) {
            if (value.isNull())
                result.remove(key);
            else
                result.set(key, value);
        }
        return result;
    }

    // Reads the file again when another writer replaced it. Answers the keys
    // whose value changed under us, for the observers. Errors other than a
    // missing file keep what was read last.
    std::vector<Change> refresh() const
    {
        int error = 0;
        auto current = OsUserDefaultsDetail::signatureOf(path, &error);
        if (hasRead && current == signature)
            return {};
        if (!current.exists && error != ENOENT) {
            OsUserDefaultsDetail::log().error("Could not read the defaults of {}: {}", OsPublic(suiteName), std::strerror(error));
            return {};
        }
        OsDictionary fresh;
        bool freshDamaged = false;
        if (current.exists) {
            auto bytes = OsReadFile(path);
            if (!bytes) {
                if (bytes.error().is(OsPOSIXErrorDomain, ENOENT)) {
                    current = FileSignature {};
                } else {
                    OsUserDefaultsDetail::log().error("Could not read the defaults of {}: {}", OsPublic(suiteName),
                        OsPublic(bytes.error().description()));
                    return {};
                }
            } else {
                auto parsed = OsPropertyListParse(*bytes);
                if (parsed && parsed->isDictionary()) {
                    fresh = parsed->dictionaryValue();
                } else {
                    freshDamaged = true;
                    OsUserDefaultsDetail::log().error(
                        "The defaults file {} is damaged ({}); the suite reads as empty and the file is kept until the next write",
                        OsPublic(path), OsPublic(parsed ? std::string("not a dictionary") : parsed.error().description()));
                }
            }
        }

        std::vector<Change> changes;
        if (hasRead) {
            auto before = [&](std::string const& key) -> OsValue {
                if (auto value = disk.find(key))
                    return *value;
                return registered[key];
            };
            auto after = [&](std::string const& key) -> OsValue {
                if (auto value = fresh.find(key))
                    return *value;
                return registered[key];
            };
            auto consider = [&](std::string const& key) {
                // A change of our own not yet written hides theirs.
                if (pending.contains(key) || pendingClear)
                    return;
                auto oldValue = before(key);
                auto newValue = after(key);
                if (!(oldValue == newValue))
                    changes.push_back({ key, std::move(newValue), std::move(oldValue) });
            };
            for (auto const& [key, value] : disk)
                consider(key);
            for (auto const& [key, value] : fresh) {
                if (!disk.contains(key))
                    consider(key);
            }
        }
        disk = std::move(fresh);
        damaged = freshDamaged;
        signature = current;
        hasRead = true;
        return changes;
    }

    // MARK: Writing (lock held)

    // Writes the pending changes over the file as it is now on disk. On
    // failure they stay pending. Answers changes made by others, noticed
    // while re-reading.
    bool flush(std::vector<Change>& externalChanges)
    {
        if (pending.empty() && !pendingClear)
            return true;
        OsFileLockGuard fileGuard(*fileLock);
        if (!fileGuard.status()) {
            OsUserDefaultsDetail::log().error("Could not lock the defaults of {}: {}", OsPublic(suiteName),
                OsPublic(fileGuard.status().error().description()));
            return false;
        }
        // Another process may have written since we last looked.
        auto changes = refresh();
        externalChanges.insert(externalChanges.end(), changes.begin(), changes.end());
        if (!(OsUserDefaultsDetail::signatureOf(path) == signature)) {
            // The file could not be read: writing now would drop what it holds.
            return false;
        }
        if (damaged && !moveDamagedFileAside())
            return false;

        auto contents = persistentDictionary();
        auto bytes = OsPropertyListSerialize(OsValue(contents), OsPropertyListFormat::Binary);
        if (!bytes) {
            OsUserDefaultsDetail::log().error("Could not encode the defaults of {}: {}", OsPublic(suiteName),
                OsPublic(bytes.error().description()));
            return false;
        }
        auto folder = path.substr(0, path.find_last_of('/'));
        if (auto status = OsDeviceFolder::ensureFolder(folder); !status) {
            OsUserDefaultsDetail::log().error("Could not write the defaults of {}: {}", OsPublic(suiteName),
                OsPublic(status.error().description()));
            return false;
        }
        if (auto status = OsAtomicWriteFile(path, *bytes, 0600); !status) {
            OsUserDefaultsDetail::log().error("Could not write the defaults of {}: {}", OsPublic(suiteName),
                OsPublic(status.error().description()));
            return false;
        }
        disk = std::move(contents);
        damaged = false;
        signature = OsUserDefaultsDetail::signatureOf(path);
        hasRead = true;
        pending.clear();
        pendingClear = false;
        return true;
    }

    // Keeps a damaged file under "<name>.corrupt" (never over an earlier
    // one), so that what it holds can still be recovered by hand.
    bool moveDamagedFileAside()
    {
        std::string aside = path + ".corrupt";
        struct stat info {};
        for (int number = 2; ::lstat(aside.c_str(), &info) == 0; ++number)
            aside = path + ".corrupt." + std::to_string(number);
        if (::rename(path.c_str(), aside.c_str()) != 0) {
            OsUserDefaultsDetail::log().error("Could not move the damaged defaults file {} aside: {}", OsPublic(path),
                std::strerror(errno));
            return false;
        }
        OsUserDefaultsDetail::log().error("Moved the damaged defaults file {} to {}", OsPublic(path), OsPublic(aside));
        damaged = false;
        disk = OsDictionary();
        signature = FileSignature {};
        return true;
    }

    std::vector<Observer> observersFor(std::string const& key) const
    {
        std::vector<Observer> result;
        for (auto const& observer : observers) {
            if (observer.key == key)
                result.push_back(observer);
        }
        return result;
    }
};

// MARK: Suites

OsUserDefaults::OsUserDefaults()
    : m_store(std::make_unique<Store>())
{
}

OsUserDefaults::~OsUserDefaults() = default;

std::shared_ptr<OsUserDefaults> OsUserDefaults::standardUserDefaults()
{
    return create(OsBundle::mainBundleIdentifier());
}

std::shared_ptr<OsUserDefaults> OsUserDefaults::create(std::string const& suiteName)
{
    if (!OsDeviceFolder::isSafePathComponent(suiteName) || suiteName.front() == '.') {
        OsUserDefaultsDetail::log().error("Not a defaults suite name: {}", OsPublic(suiteName));
        return nullptr;
    }
    std::string folder;
    if (suiteName.rfind("group.", 0) == 0) {
        auto container = OsDeviceFolder::applicationGroupContainerPath(suiteName);
        if (!container)
            return nullptr;
        folder = *container + "/Library/Preferences";
    } else {
        folder = OsDeviceFolder::preferencesPath();
    }
    auto path = folder + "/" + suiteName + ".plist";

    auto& registry = OsUserDefaultsDetail::registry();
    std::lock_guard guard(registry.lock);
    if (auto found = registry.suites.find(path); found != registry.suites.end())
        return found->second;
    auto defaults = std::shared_ptr<OsUserDefaults>(new OsUserDefaults);
    auto& store = *defaults->m_store;
    store.suiteName = suiteName;
    store.path = path;
    store.fileLock = OsFileLock::create(path + ".lock");
    store.owner = defaults;
    registry.suites[path] = defaults;
    return defaults;
}

void OsUserDefaults::resetStandardUserDefaults()
{
    std::map<std::string, std::shared_ptr<OsUserDefaults>> suites;
    {
        auto& registry = OsUserDefaultsDetail::registry();
        std::lock_guard guard(registry.lock);
        suites.swap(registry.suites);
    }
    for (auto const& [path, defaults] : suites)
        defaults->synchronize();
}

std::string const& OsUserDefaults::suiteName() const
{
    return m_store->suiteName;
}

std::string const& OsUserDefaults::path() const
{
    return m_store->path;
}

// MARK: Registered defaults

void OsUserDefaults::registerDefaults(OsDictionary const& defaults)
{
    std::lock_guard guard(m_store->lock);
    for (auto const& [key, value] : defaults) {
        if (value.isNull())
            continue;
        m_store->registered.set(key, value);
    }
}

OsDictionary OsUserDefaults::volatileRegisteredDefaults() const
{
    std::lock_guard guard(m_store->lock);
    return m_store->registered;
}

// MARK: Reading

OsValue OsUserDefaults::objectForKey(std::string const& key) const
{
    std::vector<Change> changes;
    OsValue value;
    {
        std::lock_guard guard(m_store->lock);
        changes = m_store->refresh();
        value = m_store->effectiveValue(key);
    }
    if (!changes.empty())
        notifyExternalChanges(std::move(changes));
    return value;
}

std::optional<std::string> OsUserDefaults::stringForKey(std::string const& key) const
{
    auto value = objectForKey(key);
    if (auto text = value.ifString())
        return *text;
    if (value.isBool())
        return std::string(value.boolValue() ? "1" : "0");
    if (value.isInteger())
        return value.isUnsignedInteger() ? std::to_string(value.unsignedValue()) : std::to_string(value.integerValue());
    if (value.isReal()) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.17g", value.realValue());
        // The shortest form that reads back the same.
        for (int precision = 1; precision <= 17; ++precision) {
            std::snprintf(text, sizeof(text), "%.*g", precision, value.realValue());
            if (std::strtod(text, nullptr) == value.realValue())
                break;
        }
        return std::string(text);
    }
    return std::nullopt;
}

std::optional<OsArray> OsUserDefaults::arrayForKey(std::string const& key) const
{
    auto value = objectForKey(key);
    if (auto array = value.ifArray())
        return *array;
    return std::nullopt;
}

std::optional<std::vector<std::string>> OsUserDefaults::stringArrayForKey(std::string const& key) const
{
    auto array = arrayForKey(key);
    if (!array)
        return std::nullopt;
    std::vector<std::string> strings;
    for (auto const& element : *array) {
        auto text = element.ifString();
        if (!text)
            return std::nullopt;
        strings.push_back(*text);
    }
    return strings;
}

std::optional<OsDictionary> OsUserDefaults::dictionaryForKey(std::string const& key) const
{
    auto value = objectForKey(key);
    if (auto dictionary = value.ifDictionary())
        return *dictionary;
    return std::nullopt;
}

std::optional<OsData> OsUserDefaults::dataForKey(std::string const& key) const
{
    auto value = objectForKey(key);
    if (auto data = value.ifData())
        return *data;
    return std::nullopt;
}

bool OsUserDefaults::boolForKey(std::string const& key) const
{
    auto value = objectForKey(key);
    if (value.isNumber())
        return value.boolValue();
    if (auto text = value.ifString()) {
        auto lower = OsUserDefaultsDetail::lowercased(*text);
        if (lower == "yes" || lower == "true")
            return true;
        return std::strtoll(text->c_str(), nullptr, 10) != 0;
    }
    return false;
}

int64_t OsUserDefaults::integerForKey(std::string const& key) const
{
    auto value = objectForKey(key);
    if (value.isReal()) {
        double real = value.realValue();
        if (std::isnan(real))
            return 0;
        if (real >= 9.2233720368547758e18)
            return INT64_MAX;
        if (real <= -9.2233720368547758e18)
            return INT64_MIN;
        return int64_t(real);
    }
    if (value.isNumber())
        return value.integerValue();
    if (auto text = value.ifString())
        return std::strtoll(text->c_str(), nullptr, 10);
    return 0;
}

double OsUserDefaults::doubleForKey(std::string const& key) const
{
    auto value = objectForKey(key);
    if (value.isNumber())
        return value.realValue();
    if (auto text = value.ifString())
        return std::strtod(text->c_str(), nullptr);
    return 0;
}

std::optional<OsURL> OsUserDefaults::URLForKey(std::string const& key) const
{
    auto value = objectForKey(key);
    auto text = value.ifString();
    if (!text || text->empty())
        return std::nullopt;
    if (text->front() == '/')
        return OsURL::fileURL(*text);
    if (*text == "~" || text->rfind("~/", 0) == 0)
        return OsURL::fileURL(OsDeviceFolder::rootPath() + text->substr(1));
    auto url = OsURL::parse(*text);
    if (!url || url->scheme().empty())
        return std::nullopt;
    return url;
}

OsDictionary OsUserDefaults::dictionaryRepresentation() const
{
    std::vector<Change> changes;
    OsDictionary result;
    {
        std::lock_guard guard(m_store->lock);
        changes = m_store->refresh();
        result = m_store->persistentDictionary();
        for (auto const& [key, value] : m_store->registered) {
            if (!result.contains(key))
                result.set(key, value);
        }
    }
    if (!changes.empty())
        notifyExternalChanges(std::move(changes));
    return result;
}

OsDictionary OsUserDefaults::persistentDomain() const
{
    std::vector<Change> changes;
    OsDictionary result;
    {
        std::lock_guard guard(m_store->lock);
        changes = m_store->refresh();
        result = m_store->persistentDictionary();
    }
    if (!changes.empty())
        notifyExternalChanges(std::move(changes));
    return result;
}

// MARK: Writing

void OsUserDefaults::setObject(OsValue const& value, std::string const& key)
{
    if (!value.isNull() && !OsUserDefaultsDetail::isPropertyListValue(value)) {
        OsUserDefaultsDetail::log().fault("Refused a value without a property-list form for the key {} of {}", OsPublic(key),
            OsPublic(m_store->suiteName));
        return;
    }
    std::vector<Change> external;
    Change change;
    {
        std::lock_guard guard(m_store->lock);
        external = m_store->refresh();
        change.key = key;
        change.oldValue = m_store->effectiveValue(key);
        m_store->pending.set(key, value);
        change.newValue = m_store->effectiveValue(key);
        m_store->flush(external);
    }
    if (!external.empty())
        notifyExternalChanges(std::move(external));
    notifyChanges({ std::move(change) });
}

void OsUserDefaults::setURL(std::optional<OsURL> const& value, std::string const& key)
{
    if (!value)
        return removeObjectForKey(key);
    setObject(value->absoluteString(), key);
}

void OsUserDefaults::removeObjectForKey(std::string const& key)
{
    setObject(OsValue(), key);
}

void OsUserDefaults::removePersistentDomain()
{
    std::vector<Change> external;
    std::vector<Change> changes;
    {
        std::lock_guard guard(m_store->lock);
        external = m_store->refresh();
        auto before = m_store->persistentDictionary();
        m_store->pending.clear();
        m_store->pendingClear = true;
        for (auto const& [key, value] : before)
            changes.push_back({ key, m_store->effectiveValue(key), value });
        m_store->flush(external);
    }
    if (!external.empty())
        notifyExternalChanges(std::move(external));
    notifyChanges(std::move(changes));
}

bool OsUserDefaults::synchronize()
{
    std::vector<Change> external;
    bool written;
    {
        std::lock_guard guard(m_store->lock);
        written = m_store->flush(external);
        auto changes = m_store->refresh();
        external.insert(external.end(), changes.begin(), changes.end());
    }
    if (!external.empty())
        notifyExternalChanges(std::move(external));
    return written;
}

// MARK: Observation

OsUserDefaultsObservationRef OsUserDefaults::addObserver(std::string const& key, bool initial, ObserverBlock block)
{
    Store::Observer observer;
    observer.key = key;
    observer.block = std::move(block);
    observer.active = std::make_shared<std::atomic<bool>>(true);
    OsValue current;
    std::vector<Change> external;
    {
        std::lock_guard guard(m_store->lock);
        observer.identifier = m_store->nextObserver++;
        m_store->observers.push_back(observer);
        external = m_store->refresh();
        current = m_store->effectiveValue(key);
    }
    if (!external.empty())
        notifyExternalChanges(std::move(external));
    auto token = OsUserDefaultsObservation::create(sharedAs<OsUserDefaults>(), observer.identifier);
    if (initial)
        observer.block(key, current, OsValue());
    return token;
}

void OsUserDefaults::removeObserver(OsUserDefaultsObservationRef const& observation)
{
    if (observation)
        observation->invalidate();
}

void OsUserDefaults::removeObserverWithIdentifier(uint64_t identifier)
{
    std::lock_guard guard(m_store->lock);
    std::erase_if(m_store->observers, [&](Store::Observer const& observer) {
        if (observer.identifier != identifier)
            return false;
        *observer.active = false;
        return true;
    });
}

void OsUserDefaults::notifyChanges(std::vector<Change> const& changes) const
{
    for (auto const& change : changes) {
        std::vector<Store::Observer> observers;
        {
            std::lock_guard guard(m_store->lock);
            observers = m_store->observersFor(change.key);
        }
        for (auto const& observer : observers) {
            if (*observer.active)
                observer.block(change.key, change.newValue, change.oldValue);
        }
    }
    if (!changes.empty())
        OsNotificationCenter::defaultCenter()->postNotificationName(OsUserDefaultsDidChangeNotification,
            std::const_pointer_cast<OsObject>(shared_from_this()));
}

void OsUserDefaults::notifyExternalChanges(std::vector<Change> changes) const
{
    // Noticed inside a read: tell the observers later, on the main queue,
    // never from within the caller's read.
    std::weak_ptr<OsObject const> weak = weak_from_this();
    OsDispatchQueue::main()->async([weak, changes = std::move(changes)] {
        if (auto self = weak.lock())
            static_cast<OsUserDefaults const&>(*self).notifyChanges(changes);
    });
}
