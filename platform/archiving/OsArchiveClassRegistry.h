#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class OsCoding;

// Class names of the values that keyed archives hold without a registered
// class. Readers name the ones they accept; each mutable name is accepted as
// the same class as its plain one.
inline constexpr char const* OsArchiveArrayClassName = "OsArray";
inline constexpr char const* OsArchiveMutableArrayClassName = "OsMutableArray";
inline constexpr char const* OsArchiveDictionaryClassName = "OsDictionary";
inline constexpr char const* OsArchiveMutableDictionaryClassName = "OsMutableDictionary";
inline constexpr char const* OsArchiveStringClassName = "OsString";
inline constexpr char const* OsArchiveMutableStringClassName = "OsMutableString";
inline constexpr char const* OsArchiveNumberClassName = "OsNumber";
inline constexpr char const* OsArchiveDataClassName = "OsData";
inline constexpr char const* OsArchiveMutableDataClassName = "OsMutableData";
inline constexpr char const* OsArchiveDateClassName = "OsDate";
inline constexpr char const* OsArchiveURLClassName = "OsURL";
inline constexpr char const* OsArchiveNullClassName = "OsNull";
// The root of every recorded class chain.
inline constexpr char const* OsArchiveRootClassName = "OsObject";

// The archivable classes by name, so that an unarchiver can make an object
// of the class an archive names. Each component registers its classes
// explicitly at start-up (never through static registrar objects); a class
// names the registered class it derives from, which lets a reader that
// allows a base class accept its subclasses.
class OsArchiveClassRegistry {
public:
    using Factory = std::function<std::shared_ptr<OsCoding>()>;

    // Registering a name again replaces the entry. The names of the built-in
    // values cannot be registered.
    static void registerClass(std::string const& className, std::string const& superclassName, Factory);
    static bool isRegistered(std::string_view className);
    // A new empty instance, or null when the class is unknown.
    static std::shared_ptr<OsCoding> makeInstance(std::string_view className);
    // The class, then its registered superclasses, most derived first,
    // ending with OsArchiveRootClassName.
    static std::vector<std::string> classHierarchy(std::string_view className);
    // Whether the class is ancestor or derives from it through registered superclasses.
    static bool isKindOfClass(std::string_view className, std::string_view ancestor);

    // The plain name of a built-in value class (mutable names map to the
    // plain one); empty for any other name.
    static std::string builtInClassName(std::string_view className);
};
