#pragma once

#include "OsObject.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Type identifiers of pasteboard contents.
inline constexpr char const* OsPasteboardTypePlainText = "os.plain-text";
inline constexpr char const* OsPasteboardTypeURL = "os.url";
inline constexpr char const* OsPasteboardTypePNG = "os.png";
inline constexpr char const* OsPasteboardTypeHTML = "os.html";

inline constexpr char const* OsPasteboardChangedNotification = "OsPasteboardChangedNotification";

// The system clipboard as items, each holding its data under one or more
// type identifiers. The general pasteboard keeps its items in memory; when a
// display is attached, the screen layer installs a backend that mirrors text
// to and from the desktop clipboard.
class OsPasteboard : public OsObject {
public:
    using Item = std::map<std::string, std::string>; // type → bytes
    static std::shared_ptr<OsPasteboard> generalPasteboard();
    // A named pasteboard of this process (created on first use).
    static std::shared_ptr<OsPasteboard> pasteboardWithName(std::string const& name);

    std::vector<Item> items() const;
    void setItems(std::vector<Item>);
    int64_t numberOfItems() const { return int64_t(items().size()); }
    // Counts every change of the contents.
    int64_t changeCount() const { return m_changeCount; }

    std::optional<std::string> string() const;
    void setString(std::string);
    std::vector<std::string> strings() const;
    void setStrings(std::vector<std::string>);
    bool hasStrings() const { return string().has_value(); }
    std::optional<std::string> url() const;
    void setURL(std::string);
    bool hasURLs() const { return url().has_value(); }
    std::optional<std::string> dataForPasteboardType(std::string const& type) const;
    void setDataForPasteboardType(std::string data, std::string const& type);

    // A mirror of the desktop clipboard: read answers its text (empty when
    // it holds none), write replaces it.
    struct Backend {
        std::function<std::optional<std::string>()> readText;
        std::function<void(std::string const&)> writeText;
    };
    static void setSystemBackend(std::optional<Backend>);

private:
    OsPasteboard() = default;
    void changed();
    std::string m_name;
    std::vector<Item> m_items;
    int64_t m_changeCount { 0 };
};
