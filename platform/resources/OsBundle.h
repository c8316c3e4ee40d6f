#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsURL.h"
#include "OsValue.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// The identifier of the main program; each executable may set its own.
inline constexpr char const* OsDefaultMainBundleIdentifier = "com.kestrane.Folira";

// A set of resource folders looked up as one: files by name and type,
// JSON resources, and localized string tables.
//
// Layout of a resource folder:
//   <folder>/<name>.<type>                       any resource
//   <folder>/<subdirectory>/<name>.<type>
//   <folder>/<lang>.lproj/<name>.<type>          a localized resource
//   <folder>/<lang>.lproj/<table>.strings        a string table: "key" = "value";
//   <folder>/<lang>.lproj/<table>.json           or a JSON object of strings
// Folders are searched in order; in each, the unlocalized resource comes
// before the localized ones. Languages are tried in the user's order (from
// LANGUAGE, LC_ALL, LC_MESSAGES, LANG), then "en", then "Base".
//
// The main bundle's folders are, in this order: those named by
// FOLIRA_RESOURCES_DIR (colon-separated, read when the bundle is made),
// those added with addResourceFolder (one call per folder, for example by a
// component at start-up), and "Resources" beside the running executable.
class OsBundle : public OsObject {
public:
    static std::shared_ptr<OsBundle> mainBundle();
    // A bundle over the given folders.
    static std::shared_ptr<OsBundle> create(std::string identifier, std::vector<std::string> resourceFolders);
    // Bundles of other components, registered by them at start-up.
    static void registerBundle(std::shared_ptr<OsBundle>);
    static std::shared_ptr<OsBundle> bundleWithIdentifier(std::string const& identifier);

    static std::string mainBundleIdentifier();
    static void setMainBundleIdentifier(std::string);

    ~OsBundle() override;

    std::string bundleIdentifier() const;
    std::vector<std::string> resourceFolders() const;
    // The first resource folder, or empty.
    std::string resourcePath() const;
    void addResourceFolder(std::string path);

    // Names with "/" steps of ".." or an absolute path are refused (they could
    // reach outside the bundle). An empty type means the name is complete.
    std::optional<std::string> pathForResource(std::string const& name, std::string const& type,
        std::string const& subdirectory = {}) const;
    std::optional<OsURL> URLForResource(std::string const& name, std::string const& extension,
        std::string const& subdirectory = {}) const;
    // Every resource of a type in a subdirectory, unlocalized ones first.
    std::vector<std::string> pathsForResourcesOfType(std::string const& type, std::string const& subdirectory = {}) const;

    // The contents, with OsPlatformError::NotFound naming the resource when
    // it is missing.
    OsResult<OsData> dataForResource(std::string const& name, std::string const& type) const;
    // A JSON resource "<name>.json", parsed.
    OsResult<OsValue> JSONResource(std::string const& name) const;

    // The string for the key in the table ("Localizable" when empty); when
    // missing, the value, or the key when the value is empty.
    std::string localizedString(std::string const& key, std::string const& value = {}, std::string const& table = {}) const;

    // The string for the key in one of this bundle's localisations (one of
    // localizations(); any other name finds only unlocalized tables).
    std::string localizedStringForLocalization(std::string const& key, std::string const& value, std::string const& table,
        std::string const& localization) const;

    // Languages that have a folder, and those chosen for this user.
    std::vector<std::string> localizations() const;
    std::vector<std::string> preferredLocalizations() const;
    // The localisations, among those given, that best match the preferred
    // languages (BCP 47 tags), best first: exact, then with "_" for "-",
    // then the language alone. Only names from the list are answered.
    static std::vector<std::string> preferredLocalizationsFromArray(std::vector<std::string> const& localizations,
        std::vector<std::string> const& preferences);

    // The user's languages, best first, as BCP 47 tags ("fr-CA", "en").
    static std::vector<std::string> preferredLanguages();

    struct Impl;

private:
    OsBundle();
    std::unique_ptr<Impl> m_impl;
};
