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
        add("public.item", {});
        add("public.content", {});
        add("public.data", { "public.item" });
        add("public.directory", { "public.item" });
        add("public.folder", { "public.directory" });
        add("com.apple.package", { "public.directory" });
        add("public.composite-content", { "public.content" });
        add("public.archive", { "public.data" });
        add("public.zip-archive", { "public.archive" }, { "zip" });
        add("com.pkware.zip-archive", { "public.zip-archive" });
        add("public.text", { "public.data", "public.content" }, {});
        add("public.plain-text", { "public.text" }, { "txt", "text" });
        add("public.xml", { "public.text" }, { "xml" });
        add("public.html", { "public.text" }, { "html", "htm" });
        add("public.image", { "public.data", "public.content" });
        add("public.png", { "public.image" }, { "png" });
        add("public.jpeg", { "public.image" }, { "jpg", "jpeg" });
        add("com.adobe.pdf", { "public.data", "public.composite-content" }, { "pdf" });
        add("org.idpf.epub-container", { "public.zip-archive", "public.composite-content" }, { "epub" });
        add("public.audio", { "public.data", "public.content" });
        add("public.mpeg-4-audio", { "public.audio" }, { "m4a" });
        add("public.mp3", { "public.audio" }, { "mp3" });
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
OS_UTTYPE_CONSTANT(item, "public.item")
OS_UTTYPE_CONSTANT(data, "public.data")
OS_UTTYPE_CONSTANT(folder, "public.folder")
OS_UTTYPE_CONSTANT(package, "com.apple.package")
OS_UTTYPE_CONSTANT(zip, "public.zip-archive")
OS_UTTYPE_CONSTANT(pdf, "com.adobe.pdf")
OS_UTTYPE_CONSTANT(epub, "org.idpf.epub-container")
#undef OS_UTTYPE_CONSTANT
