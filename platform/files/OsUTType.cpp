#include "OsUTType.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace OsUTTypeDetail {
struct Declaration {
    std::vector<std::string> parents;
    std::vector<std::string> extensions;
};

struct Registry {
    std::mutex lock;
    std::map<std::string, Declaration> types;
};

std::string lowercase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

Registry& registry()
{
    static Registry* registry = [] {
        auto* made = new Registry;
        auto add = [&](std::string identifier, std::vector<std::string> parents, std::vector<std::string> extensions = {}) {
            made->types[std::move(identifier)] = { std::move(parents), std::move(extensions) };
        };
        add("os.item", {});
        add("os.content", {});
        add("os.data", { "os.item" });
        add("os.directory", { "os.item" });
        add("os.folder", { "os.directory" });
        add("os.package", { "os.directory" });
        add("os.composite-content", { "os.content" });
        add("os.archive", { "os.data" });
        add("os.zip-archive", { "os.archive" }, { "zip" });
        add("com.pkware.zip-archive", { "os.zip-archive" });
        add("os.text", { "os.data", "os.content" }, {});
        add("os.plain-text", { "os.text" }, { "txt", "text" });
        add("os.xml", { "os.text" }, { "xml" });
        add("os.html", { "os.text" }, { "html", "htm" });
        add("os.image", { "os.data", "os.content" });
        add("os.png", { "os.image" }, { "png" });
        add("os.jpeg", { "os.image" }, { "jpg", "jpeg" });
        add("com.adobe.pdf", { "os.data", "os.composite-content" }, { "pdf" });
        add("org.idpf.epub-container", { "os.zip-archive", "os.composite-content" }, { "epub" });
        add("os.audio", { "os.data", "os.content" });
        add("os.mpeg-4-audio", { "os.audio" }, { "m4a" });
        add("os.mp3", { "os.audio" }, { "mp3" });
        return made;
    }();
    return *registry;
}

bool conforms(Registry& registry, std::string const& identifier, std::string const& other, int depth)
{
    if (identifier == other)
        return true;
    if (depth > 32)
        return false;
    auto found = registry.types.find(identifier);
    if (found == registry.types.end())
        return false;
    for (auto const& parent : found->second.parents) {
        if (conforms(registry, parent, other, depth + 1))
            return true;
    }
    return false;
}
}

std::optional<OsUTType> OsUTType::typeWithIdentifier(std::string const& identifier)
{
    auto& registry = OsUTTypeDetail::registry();
    std::lock_guard lock(registry.lock);
    if (!registry.types.count(identifier))
        return std::nullopt;
    return OsUTType(identifier);
}

std::optional<OsUTType> OsUTType::typeWithFilenameExtension(std::string const& extension)
{
    if (extension.empty())
        return std::nullopt;
    auto wanted = OsUTTypeDetail::lowercase(extension);
    auto& registry = OsUTTypeDetail::registry();
    std::lock_guard lock(registry.lock);
    for (auto const& [identifier, declaration] : registry.types) {
        for (auto const& candidate : declaration.extensions) {
            if (candidate == wanted)
                return OsUTType(identifier);
        }
    }
    return std::nullopt;
}

void OsUTType::declareType(std::string identifier, std::vector<std::string> conformsTo, std::vector<std::string> filenameExtensions)
{
    for (auto& extension : filenameExtensions)
        extension = OsUTTypeDetail::lowercase(extension);
    auto& registry = OsUTTypeDetail::registry();
    std::lock_guard lock(registry.lock);
    registry.types[std::move(identifier)] = { std::move(conformsTo), std::move(filenameExtensions) };
}

bool OsUTType::conformsToType(OsUTType const& other) const
{
    auto& registry = OsUTTypeDetail::registry();
    std::lock_guard lock(registry.lock);
    return OsUTTypeDetail::conforms(registry, m_identifier, other.m_identifier, 0);
}

std::optional<std::string> OsUTType::preferredFilenameExtension() const
{
    auto& registry = OsUTTypeDetail::registry();
    std::lock_guard lock(registry.lock);
    auto found = registry.types.find(m_identifier);
    if (found == registry.types.end() || found->second.extensions.empty())
        return std::nullopt;
    return found->second.extensions.front();
}

#define OS_UTTYPE_CONSTANT(name, identifier)                                  \
    OsUTType const& OsUTType::name()                                          \
    {                                                                         \
        static OsUTType const type(identifier);                               \
        return type;                                                          \
    }
OS_UTTYPE_CONSTANT(item, "os.item")
OS_UTTYPE_CONSTANT(data, "os.data")
OS_UTTYPE_CONSTANT(folder, "os.folder")
OS_UTTYPE_CONSTANT(package, "os.package")
OS_UTTYPE_CONSTANT(zip, "os.zip-archive")
OS_UTTYPE_CONSTANT(pdf, "com.adobe.pdf")
OS_UTTYPE_CONSTANT(epub, "org.idpf.epub-container")
#undef OS_UTTYPE_CONSTANT
