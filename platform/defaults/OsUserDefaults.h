#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsURL.h"
#include "OsUserDefaultsObservation.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Posted on the default notification center, with the defaults object as the
// notification's object, after a value of that defaults object changed.
inline constexpr char const* OsUserDefaultsDidChangeNotification = "OsUserDefaultsDidChangeNotification";


// A suite of user defaults: keys with property-list values, kept in one
// property list per suite in the device folder,
//   Library/Preferences/<suite>.plist
// or, for an application-group suite (a name beginning with "group."),
//   AppGroups/<group>/Library/Preferences/<group>.plist
// so that separate programs share it. Registered defaults are volatile: they
// answer reads for absent keys and are never written.
//
// Every change is written at once, atomically, under a lock file, after
// reading the file again, so two processes writing different keys of one
// suite lose neither. Reads notice other processes' writes (the file's
// identity is checked on each read, which costs one stat). A damaged file is
// logged, reads as empty, and stays untouched until the next write, which
// first moves it aside to "<suite>.plist.corrupt". A write that fails keeps
// the change in memory (reads see it) and tries again at the next write or
// synchronize().
//
// There is one object per suite and device folder in a process; create()
// answers it. Safe to use from any thread.
class OsUserDefaults : public OsObject {
public:
    // The suite named after the main bundle's identifier.
    static std::shared_ptr<OsUserDefaults> standardUserDefaults();
    // A named suite; null for a name that cannot name a file (empty, ".",
    // "..", beginning with "." or holding "/").
    static std::shared_ptr<OsUserDefaults> create(std::string const& suiteName);
    // Forgets every suite object of this process (registered defaults and
    // observers included); the next request reads the files afresh. Tests use
    // it to stand for a restart.
    static void resetStandardUserDefaults();

    ~OsUserDefaults() override;

    std::string const& suiteName() const;
    // The property-list file behind the suite.
    std::string const& path() const;

    // Values for absent keys; merged into what was registered before.
    void registerDefaults(OsDictionary const&);
    OsDictionary volatileRegisteredDefaults() const;

    // Reads. Absent keys (and registered-only keys) answer as registered.
    OsValue objectForKey(std::string const& key) const;
    // A string, or a number in text form.
    std::optional<std::string> stringForKey(std::string const& key) const;
    std::optional<OsArray> arrayForKey(std::string const& key) const;
    // An array of strings only.
    std::optional<std::vector<std::string>> stringArrayForKey(std::string const& key) const;
    std::optional<OsDictionary> dictionaryForKey(std::string const& key) const;
    std::optional<OsData> dataForKey(std::string const& key) const;
    // A number is nonzero; a string is "YES", "true" (any case) or a nonzero
    // number; everything else is false.
    bool boolForKey(std::string const& key) const;
    // A number (reals truncated toward zero), or a string that starts with one.
    int64_t integerForKey(std::string const& key) const;
    double doubleForKey(std::string const& key) const;
    float floatForKey(std::string const& key) const { return float(doubleForKey(key)); }
    // A URL string, or an absolute path ("~" standing for the device folder)
    // as a file URL.
    std::optional<OsURL> URLForKey(std::string const& key) const;

    // Writes. A null value removes the key. A value that has no property-list
    // form (null inside an array or dictionary) is refused and logged.
    void setObject(OsValue const& value, std::string const& key);
    void setBool(bool value, std::string const& key) { setObject(value, key); }
    void setInteger(int64_t value, std::string const& key) { setObject(value, key); }
    void setDouble(double value, std::string const& key) { setObject(value, key); }
    void setFloat(float value, std::string const& key) { setObject(double(value), key); }
    void setURL(std::optional<OsURL> const& value, std::string const& key);
    void removeObjectForKey(std::string const& key);

    // Persistent values merged over the registered ones.
    OsDictionary dictionaryRepresentation() const;
    // Only what is stored in the suite's file (and changes not yet written).
    OsDictionary persistentDomain() const;
    // Removes every stored key of the suite.
    void removePersistentDomain();

    // Writes any change still pending and reads the file again. Answers
    // whether everything is on disk.
    bool synchronize();

    // Key observation. The block gets the key, the new value and the old
    // value (as reads answer them, registered defaults included). It runs
    // after every change made in this process (on the thread that made it,
    // even when the value stays the same), and, on the main queue, when a
    // change made by another process is noticed. With initial, it is also
    // called at once with the current value (and a null old value).
    using ObserverBlock = std::function<void(std::string const& key, OsValue const& newValue, OsValue const& oldValue)>;
    OsUserDefaultsObservationRef addObserver(std::string const& key, bool initial, ObserverBlock);
    void removeObserver(OsUserDefaultsObservationRef const&);

    struct Store;

private:
    friend class OsUserDefaultsObservation;
    // A change to tell the observers about, once no lock is held.
    struct Change {
        std::string key;
        OsValue newValue;
        OsValue oldValue;
    };

    OsUserDefaults();
    void removeObserverWithIdentifier(uint64_t);
    void notifyChanges(std::vector<Change> const&) const;
    void notifyExternalChanges(std::vector<Change>) const;

    std::unique_ptr<Store> m_store;
};
