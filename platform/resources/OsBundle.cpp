#include "OsBundle.h"

#include "OsAtomicFile.h"
#include "OsJSON.h"
#include "OsLog.h"
#include "OsPropertyList.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace OsBundleDetail {

OsLog const& log()
{
    static OsLog const handle("com.kestrane.Folira", "Bundle");
    return handle;
}

using StringTable = std::map<std::string, std::string>;

std::mutex& globalLock()
{
    static std::mutex lock;
    return lock;
}

std::string& mainIdentifier()
{
    static std::string identifier = OsDefaultMainBundleIdentifier;
    return identifier;
}

std::map<std::string, std::shared_ptr<OsBundle>>& registeredBundles()
{
    static std::map<std::string, std::shared_ptr<OsBundle>> bundles;
    return bundles;
}

bool isFile(std::string const& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

bool isFolder(std::string const& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::vector<std::string> namesIn(std::string const& folder)
{
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (auto entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(std::move(name));
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A relative path that stays inside the folder it is joined to.
bool isContainedRelativePath(std::string const& path)
{
    if (path.empty())
        return true;
    if (path.front() == '/' || path.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (path.compare(start, end - start, "..") == 0 && end - start == 2)
            return false;
        start = end + 1;
    }
    return true;
}

std::string join(std::string const& folder, std::string const& subdirectory, std::string const& name)
{
    std::string path = folder;
    if (!subdirectory.empty())
        path += "/" + subdirectory;
    return path + "/" + name;
}

std::string executableFolder()
{
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return {};
    std::string path(buffer, size_t(length));
    return path.substr(0, path.find_last_of('/'));
}

// "fr_CA.UTF-8@euro" -> "fr-CA"; "C" and "POSIX" name no language.
std::optional<std::string> languageTag(std::string locale)
{
    if (auto at = locale.find('@'); at != std::string::npos)
        locale.resize(at);
    if (auto dot = locale.find('.'); dot != std::string::npos)
        locale.resize(dot);
    if (locale.empty() || locale == "C" || locale == "POSIX")
        return std::nullopt;
    std::replace(locale.begin(), locale.end(), '_', '-');
    return locale;
}

void appendUTF8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// String tables are UTF-8, or UTF-16 with a byte-order mark (as older tools
// write them).
std::string decodeTableText(OsData const& bytes)
{
    if (bytes.size() >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        bool little = bytes[0] == 0xFF;
        std::string out;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            uint32_t unit = little ? uint32_t(bytes[i] | (bytes[i + 1] << 8)) : uint32_t((bytes[i] << 8) | bytes[i + 1]);
            if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < bytes.size()) {
                uint32_t next = little ? uint32_t(bytes[i + 2] | (bytes[i + 3] << 8)) : uint32_t((bytes[i + 2] << 8) | bytes[i + 3]);
                if (next >= 0xDC00 && next < 0xE000) {
                    appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                    i += 2;
                    continue;
                }
            }
            appendUTF8(out, (unit >= 0xD800 && unit < 0xE000) ? 0xFFFD : unit);
        }
        return out;
    }
    size_t skip = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
    return std::string(bytes.begin() + long(skip), bytes.end());
}

// The text format of string tables: "key" = "value"; entries, with /* */
// and // comments, C escapes and \Uxxxx escapes; a lone "key"; stands for
// "key" = "key";. Unquoted keys of letters, digits and "_.-:/$" are allowed.
class StringsParser {
public:
    explicit StringsParser(std::string const& text) : m_text(text) { }

    OsResult<StringTable> parse()
    {
        StringTable table;
        while (true) {
            TRY(skipSpace());
            if (m_position >= m_text.size())
                return table;
            auto key = TRY(readString());
            TRY(skipSpace());
            std::string value = key;
            if (peek() == '=') {
                ++m_position;
                TRY(skipSpace());
                value = TRY(readString());
                TRY(skipSpace());
            }
            if (peek() != ';')
                return fail("expected \";\"");
            ++m_position;
            table[key] = value;
        }
    }

private:
    char peek() const { return m_position < m_text.size() ? m_text[m_position] : '\0'; }

    OsError fail(std::string const& what) const
    {
        size_t line = 1 + size_t(std::count(m_text.begin(), m_text.begin() + long(std::min(m_position, m_text.size())), '\n'));
        return OsError(OsPlatformError::Malformed, "String table: " + what + " on line " + std::to_string(line));
    }

    OsStatus skipSpace()
    {
        while (m_position < m_text.size()) {
            char c = m_text[m_position];
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_position;
            } else if (m_text.compare(m_position, 2, "//") == 0) {
                auto end = m_text.find('\n', m_position);
                m_position = end == std::string::npos ? m_text.size() : end + 1;
            } else if (m_text.compare(m_position, 2, "/*") == 0) {
                auto end = m_text.find("*/", m_position + 2);
                if (end == std::string::npos)
                    return fail("unterminated comment");
                m_position = end + 2;
            } else {
                break;
            }
        }
        return {};
    }

    static bool isBareCharacter(char c)
    {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.' || c == '-' || c == ':' || c == '/' || c == '$';
    }

    OsResult<uint32_t> readHex(size_t digits)
    {
        if (m_position + digits > m_text.size())
            return fail("short \\u escape");
        uint32_t value = 0;
        for (size_t i = 0; i < digits; ++i) {
            char c = m_text[m_position++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= uint32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= uint32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= uint32_t(c - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        return value;
    }

    OsResult<std::string> readString()
    {
        if (peek() != '"') {
            size_t start = m_position;
            while (m_position < m_text.size() && isBareCharacter(m_text[m_position]))
                ++m_position;
            if (start == m_position)
                return fail("expected a string");
            return m_text.substr(start, m_position - start);
        }
        ++m_position;
        std::string out;
        while (true) {
            if (m_position >= m_text.size())
                return fail("unterminated string");
            char c = m_text[m_position++];
            if (c == '"')
                return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_position >= m_text.size())
                return fail("unterminated string");
            char e = m_text[m_position++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'a': out += '\a'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'v': out += '\v'; break;
            case 'U':
            case 'u': {
                uint32_t unit = TRY(readHex(4));
                bool pairFollows = m_text.compare(m_position, 2, "\\U") == 0 || m_text.compare(m_position, 2, "\\u") == 0;
                if (unit >= 0xD800 && unit < 0xDC00 && pairFollows) {
                    m_position += 2;
                    uint32_t low = TRY(readHex(4));
                    if (low >= 0xDC00 && low < 0xE000) {
                        appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                        break;
                    }
                    appendUTF8(out, 0xFFFD);
                    appendUTF8(out, low);
                    break;
                }
                appendUTF8(out, (unit >= 0xD800 && unit < 0xE000) ? 0xFFFD : unit);
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    uint32_t value = uint32_t(e - '0');
                    for (int i = 0; i < 2 && peek() >= '0' && peek() <= '7'; ++i)
                        value = value * 8 + uint32_t(m_text[m_position++] - '0');
                    appendUTF8(out, value);
                } else {
                    out += e; // \" \\ \' and anything else stand for themselves
                }
            }
        }
    }

    std::string const& m_text;
    size_t m_position { 0 };
};

OsResult<StringTable> loadTable(std::string const& path)
{
    auto bytes = TRY(OsReadFile(path));
    bool isJSON = path.size() > 5 && path.compare(path.size() - 5, 5, ".json") == 0;
    StringTable table;
    auto fromDictionary = [&](OsValue const& value) -> OsStatus {
        if (!value.isDictionary())
            return OsError(OsPlatformError::Malformed, "String table is not a dictionary: " + path);
        for (auto const& [key, entry] : value.dictionaryValue()) {
            if (auto text = entry.ifString())
                table[key] = *text;
        }
        return {};
    };
    if (isJSON) {
        TRY(fromDictionary(TRY(OsJSONParse(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size())))));
        return table;
    }
    auto text = decodeTableText(bytes);
    auto start = text.find_first_not_of(" \t\r\n");
    bool isPropertyList = text.compare(0, 6, "bplist") == 0
        || (start != std::string::npos && (text.compare(start, 5, "<?xml") == 0 || text.compare(start, 6, "<plist") == 0));
    if (isPropertyList) {
        TRY(fromDictionary(TRY(OsPropertyListParse(bytes))));
        return table;
    }
    return StringsParser(text).parse();
}

} // namespace OsBundleDetail

struct OsBundle::Impl {
    mutable std::mutex lock;
    std::string identifier;
    bool isMain { false };
    std::vector<std::string> environmentFolders;
    std::vector<std::string> addedFolders;
    std::vector<std::string> executableFolders;
    // Loaded tables by file path; null for a file that is missing or broken.
    mutable std::map<std::string, std::shared_ptr<OsBundleDetail::StringTable const>> tables;

    std::vector<std::string> folders() const
    {
        std::lock_guard guard(lock);
        std::vector<std::string> all = environmentFolders;
        all.insert(all.end(), addedFolders.begin(), addedFolders.end());
        all.insert(all.end(), executableFolders.begin(), executableFolders.end());
        return all;
    }

    std::shared_ptr<OsBundleDetail::StringTable const> table(std::string const& path) const
    {
        {
            std::lock_guard guard(lock);
            if (auto found = tables.find(path); found != tables.end())
                return found->second;
        }
        std::shared_ptr<OsBundleDetail::StringTable const> loaded;
        if (OsBundleDetail::isFile(path)) {
            auto result = OsBundleDetail::loadTable(path);
            if (result)
                loaded = std::make_shared<OsBundleDetail::StringTable const>(std::move(*result));
            else
                OsBundleDetail::log().error("Could not read the string table {}: {}", OsPublic(path), OsPublic(result.error().description()));
        }
        std::lock_guard guard(lock);
        tables[path] = loaded;
        return loaded;
    }
};

OsBundle::OsBundle()
    : m_impl(std::make_unique<Impl>())
{
}

OsBundle::~OsBundle() = default;

std::shared_ptr<OsBundle> OsBundle::mainBundle()
{
    static auto const bundle = [] {
        auto bundle = std::shared_ptr<OsBundle>(new OsBundle);
        bundle->m_impl->isMain = true;
        if (auto folders = ::getenv("FOLIRA_RESOURCES_DIR"); folders && *folders) {
            std::string list = folders;
            size_t start = 0;
            while (start <= list.size()) {
                auto end = list.find(':', start);
                if (end == std::string::npos)
                    end = list.size();
                if (end > start)
                    bundle->m_impl->environmentFolders.push_back(list.substr(start, end - start));
                start = end + 1;
            }
        }
        auto executable = OsBundleDetail::executableFolder();
        if (!executable.empty())
            bundle->m_impl->executableFolders.push_back(executable + "/Resources");
        return bundle;
    }();
    return bundle;
}

std::shared_ptr<OsBundle> OsBundle::create(std::string identifier, std::vector<std::string> resourceFolders)
{
    auto bundle = std::shared_ptr<OsBundle>(new OsBundle);
    bundle->m_impl->identifier = std::move(identifier);
    bundle->m_impl->addedFolders = std::move(resourceFolders);
    return bundle;
}

void OsBundle::registerBundle(std::shared_ptr<OsBundle> bundle)
{
    if (!bundle)
        return;
    std::lock_guard guard(OsBundleDetail::globalLock());
    OsBundleDetail::registeredBundles()[bundle->bundleIdentifier()] = std::move(bundle);
}

std::shared_ptr<OsBundle> OsBundle::bundleWithIdentifier(std::string const& identifier)
{
    if (identifier == mainBundleIdentifier())
        return mainBundle();
    std::lock_guard guard(OsBundleDetail::globalLock());
    auto& bundles = OsBundleDetail::registeredBundles();
    auto found = bundles.find(identifier);
    return found == bundles.end() ? nullptr : found->second;
}

std::string OsBundle::mainBundleIdentifier()
{
    std::lock_guard guard(OsBundleDetail::globalLock());
    return OsBundleDetail::mainIdentifier();
}

void OsBundle::setMainBundleIdentifier(std::string identifier)
{
    std::lock_guard guard(OsBundleDetail::globalLock());
    OsBundleDetail::mainIdentifier() = std::move(identifier);
}

std::string OsBundle::bundleIdentifier() const
{
    if (m_impl->isMain)
        return mainBundleIdentifier();
    return m_impl->identifier;
}

std::vector<std::string> OsBundle::resourceFolders() const
{
    return m_impl->folders();
}

std::string OsBundle::resourcePath() const
{
    auto folders = m_impl->folders();
    return folders.empty() ? std::string() : folders.front();
}

void OsBundle::addResourceFolder(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::lock_guard guard(m_impl->lock);
    if (std::find(m_impl->addedFolders.begin(), m_impl->addedFolders.end(), path) == m_impl->addedFolders.end())
        m_impl->addedFolders.push_back(std::move(path));
}

// MARK: Resources

std::optional<std::string> OsBundle::pathForResource(std::string const& name, std::string const& type, std::string const& subdirectory) const
{
    using namespace OsBundleDetail;
    std::string extension = !type.empty() && type.front() == '.' ? type.substr(1) : type;
    std::string fileName = extension.empty() ? name : name + "." + extension;
    if (name.empty() || !isContainedRelativePath(fileName) || !isContainedRelativePath(subdirectory))
        return std::nullopt;
    auto languages = preferredLocalizations();
    for (auto const& folder : m_impl->folders()) {
        auto path = join(folder, subdirectory, fileName);
        if (isFile(path))
            return path;
        for (auto const& language : languages) {
            auto localized = join(folder + "/" + language + ".lproj", subdirectory, fileName);
            if (isFile(localized))
                return localized;
        }
    }
    return std::nullopt;
}

std::optional<OsURL> OsBundle::URLForResource(std::string const& name, std::string const& extension, std::string const& subdirectory) const
{
    auto path = pathForResource(name, extension, subdirectory);
    if (!path)
        return std::nullopt;
    return OsURL::fileURL(*path, OsBundleDetail::isFolder(*path));
}

std::vector<std::string> OsBundle::pathsForResourcesOfType(std::string const& type, std::string const& subdirectory) const
{
    using namespace OsBundleDetail;
    std::vector<std::string> paths;
    if (!isContainedRelativePath(subdirectory))
        return paths;
    std::string suffix = type.empty() ? std::string() : (type.front() == '.' ? type : "." + type);
    auto collect = [&](std::string const& folder) {
        for (auto const& name : namesIn(folder)) {
            if (suffix.empty() || (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0))
                paths.push_back(folder + "/" + name);
        }
    };
    auto languages = preferredLocalizations();
    for (auto const& folder : m_impl->folders()) {
        collect(subdirectory.empty() ? folder : folder + "/" + subdirectory);
        for (auto const& language : languages)
            collect(join(folder + "/" + language + ".lproj", {}, subdirectory));
    }
    return paths;
}

OsResult<OsData> OsBundle::dataForResource(std::string const& name, std::string const& type) const
{
    auto path = pathForResource(name, type);
    if (!path) {
        std::string fileName = type.empty() ? name : name + "." + type;
        return OsError(OsPlatformError::NotFound, "No resource \"" + fileName + "\" in the bundle " + bundleIdentifier());
    }
    return OsReadFile(*path);
}

OsResult<OsValue> OsBundle::JSONResource(std::string const& name) const
{
    auto bytes = TRY(dataForResource(name, "json"));
    auto value = OsJSONParse(std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size()));
    if (!value) {
        OsError error(value.error().domain(), value.error().code(),
            "The resource \"" + name + ".json\" is not valid JSON: " + value.error().localizedDescription());
        return error.withUnderlyingError(value.error());
    }
    return value;
}

// MARK: Localization

std::vector<std::string> OsBundle::preferredLanguages()
{
    std::vector<std::string> languages;
    auto add = [&](std::string const& locale) {
        auto tag = OsBundleDetail::languageTag(locale);
        if (tag && std::find(languages.begin(), languages.end(), *tag) == languages.end())
            languages.push_back(*tag);
    };
    // LANGUAGE is a list and only counts when a locale is set at all, as in gettext.
    auto all = ::getenv("LC_ALL");
    auto messages = ::getenv("LC_MESSAGES");
    auto lang = ::getenv("LANG");
    auto primary = all && *all ? all : (messages && *messages ? messages : lang);
    if (auto list = ::getenv("LANGUAGE"); list && *list && primary && *primary && OsBundleDetail::languageTag(primary)) {
        std::string text = list;
        size_t start = 0;
        while (start <= text.size()) {
            auto end = text.find(':', start);
            if (end == std::string::npos)
                end = text.size();
            if (end > start)
                add(text.substr(start, end - start));
            start = end + 1;
        }
    }
    if (primary && *primary)
        add(primary);
    if (languages.empty())
        languages.push_back("en");
    return languages;
}

std::vector<std::string> OsBundle::localizations() const
{
    std::vector<std::string> result;
    for (auto const& folder : m_impl->folders()) {
        for (auto const& name : OsBundleDetail::namesIn(folder)) {
            constexpr std::string_view suffix = ".lproj";
            if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
                && OsBundleDetail::isFolder(folder + "/" + name)) {
                auto language = name.substr(0, name.size() - suffix.size());
                if (std::find(result.begin(), result.end(), language) == result.end())
                    result.push_back(language);
            }
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::vector<std::string> OsBundle::preferredLocalizationsFromArray(std::vector<std::string> const& available,
    std::vector<std::string> const& preferences)
{
    std::vector<std::string> chosen;
    auto take = [&](std::string const& language) {
        if (std::find(available.begin(), available.end(), language) != available.end()
            && std::find(chosen.begin(), chosen.end(), language) == chosen.end())
            chosen.push_back(language);
    };
    for (auto const& tag : preferences) {
        take(tag);
        auto underscored = tag;
        std::replace(underscored.begin(), underscored.end(), '-', '_');
        take(underscored);
        auto base = tag.substr(0, tag.find_first_of("-_"));
        take(base);
        // A region of the language kept under another name ("pt" asked, "pt_BR" held).
        for (auto const& name : available) {
            if (name.size() > base.size() && name.compare(0, base.size(), base) == 0 && (name[base.size()] == '-' || name[base.size()] == '_'))
                take(name);
        }
    }
    return chosen;
}

std::string OsBundle::localizedStringForLocalization(std::string const& key, std::string const& value, std::string const& table,
    std::string const& localization) const
{
    std::string tableName = table.empty() ? "Localizable" : table;
    auto available = localizations();
    bool known = std::find(available.begin(), available.end(), localization) != available.end();
    if (OsBundleDetail::isContainedRelativePath(tableName) && tableName.find('/') == std::string::npos) {
        auto folders = m_impl->folders();
        auto lookUp = [&](std::string const& folder) -> std::optional<std::string> {
            for (char const* extension : { ".strings", ".json" }) {
                if (auto strings = m_impl->table(folder + "/" + tableName + extension)) {
                    if (auto found = strings->find(key); found != strings->end())
                        return found->second;
                }
            }
            return std::nullopt;
        };
        // Only a name from the bundle's own list becomes part of a path.
        if (known) {
            for (auto const& folder : folders) {
                if (auto text = lookUp(folder + "/" + localization + ".lproj"))
                    return *text;
            }
        }
        for (auto const& folder : folders) {
            if (auto text = lookUp(folder))
                return *text;
        }
    }
    return value.empty() ? key : value;
}

std::vector<std::string> OsBundle::preferredLocalizations() const
{
    auto available = localizations();
    std::vector<std::string> chosen;
    auto take = [&](std::string const& language) {
        if (std::find(available.begin(), available.end(), language) != available.end()
            && std::find(chosen.begin(), chosen.end(), language) == chosen.end())
            chosen.push_back(language);
    };
    for (auto const& tag : preferredLanguages()) {
        // "fr-CA" may be kept as "fr-CA" or "fr_CA", and falls back to "fr".
        take(tag);
        auto underscored = tag;
        std::replace(underscored.begin(), underscored.end(), '-', '_');
        take(underscored);
        take(tag.substr(0, tag.find('-')));
    }
    take("en");
    take("Base");
    return chosen;
}

std::string OsBundle::localizedString(std::string const& key, std::string const& value, std::string const& table) const
{
    std::string tableName = table.empty() ? "Localizable" : table;
    if (OsBundleDetail::isContainedRelativePath(tableName) && tableName.find('/') == std::string::npos) {
        auto folders = m_impl->folders();
        auto lookUp = [&](std::string const& folder) -> std::optional<std::string> {
            for (char const* extension : { ".strings", ".json" }) {
                if (auto strings = m_impl->table(folder + "/" + tableName + extension)) {
                    if (auto found = strings->find(key); found != strings->end())
                        return found->second;
                }
            }
            return std::nullopt;
        };
        for (auto const& language : preferredLocalizations()) {
            for (auto const& folder : folders) {
                if (auto text = lookUp(folder + "/" + language + ".lproj"))
                    return *text;
            }
        }
        for (auto const& folder : folders) {
            if (auto text = lookUp(folder))
                return *text;
        }
    }
    return value.empty() ? key : value;
}
