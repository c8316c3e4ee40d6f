#include "OsPasteboard.h"

#include "OsNotificationCenter.h"

namespace OsPasteboardDetail {
static std::optional<OsPasteboard::Backend>& backend()
{
    static std::optional<OsPasteboard::Backend> value;
    return value;
}
static std::map<std::string, std::shared_ptr<OsPasteboard>>& named()
{
    static std::map<std::string, std::shared_ptr<OsPasteboard>> boards;
    return boards;
}
} // namespace OsPasteboardDetail

std::shared_ptr<OsPasteboard> OsPasteboard::generalPasteboard()
{
    return pasteboardWithName("general");
}

std::shared_ptr<OsPasteboard> OsPasteboard::pasteboardWithName(std::string const& name)
{
    auto& board = OsPasteboardDetail::named()[name];
    if (!board) {
        board = std::shared_ptr<OsPasteboard>(new OsPasteboard);
        board->m_name = name;
    }
    return board;
}

void OsPasteboard::setSystemBackend(std::optional<Backend> backend)
{
    OsPasteboardDetail::backend() = std::move(backend);
}

std::vector<OsPasteboard::Item> OsPasteboard::items() const
{
    auto& backend = OsPasteboardDetail::backend();
    if (m_name == "general" && backend && backend->readText) {
        // The desktop clipboard wins when someone else changed it.
        auto text = backend->readText();
        auto mine = m_items.empty() ? std::nullopt : std::optional<std::string>(m_items.front().count(OsPasteboardTypePlainText) ? m_items.front().at(OsPasteboardTypePlainText) : std::string());
        if (text && text != mine)
            return { Item { { OsPasteboardTypePlainText, *text } } };
    }
    return m_items;
}

void OsPasteboard::setItems(std::vector<Item> items)
{
    m_items = std::move(items);
    changed();
}

void OsPasteboard::changed()
{
    ++m_changeCount;
    auto& backend = OsPasteboardDetail::backend();
    if (m_name == "general" && backend && backend->writeText) {
        if (auto text = m_items.empty() ? std::nullopt : std::optional<std::string>(m_items.front().count(OsPasteboardTypePlainText) ? m_items.front().at(OsPasteboardTypePlainText) : std::string()))
            backend->writeText(*text);
    }
    OsNotificationCenter::defaultCenter()->postNotificationName(OsPasteboardChangedNotification, sharedAs<OsPasteboard>());
}

std::optional<std::string> OsPasteboard::dataForPasteboardType(std::string const& type) const
{
    for (auto const& item : items()) {
        auto it = item.find(type);
        if (it != item.end())
            return it->second;
    }
    return std::nullopt;
}

void OsPasteboard::setDataForPasteboardType(std::string data, std::string const& type)
{
    setItems({ Item { { type, std::move(data) } } });
}

std::optional<std::string> OsPasteboard::string() const
{
    return dataForPasteboardType(OsPasteboardTypePlainText);
}

void OsPasteboard::setString(std::string text)
{
    setDataForPasteboardType(std::move(text), OsPasteboardTypePlainText);
}

std::vector<std::string> OsPasteboard::strings() const
{
    std::vector<std::string> out;
    for (auto const& item : items())
        if (auto it = item.find(OsPasteboardTypePlainText); it != item.end())
            out.push_back(it->second);
    return out;
}

void OsPasteboard::setStrings(std::vector<std::string> texts)
{
    std::vector<Item> items;
    for (auto& text : texts)
        items.push_back(Item { { OsPasteboardTypePlainText, std::move(text) } });
    setItems(std::move(items));
}

std::optional<std::string> OsPasteboard::url() const
{
    return dataForPasteboardType(OsPasteboardTypeURL);
}

void OsPasteboard::setURL(std::string url)
{
    setDataForPasteboardType(std::move(url), OsPasteboardTypeURL);
}
