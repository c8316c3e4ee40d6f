#include "SidebarViewModel.h"

#include "OsLog.h"

SidebarViewModel::Item SidebarViewModel::Item::header(HeaderModel model)
{
    return { std::make_shared<HeaderModel>(std::move(model)) };
}

SidebarViewModel::HeaderModel const* SidebarViewModel::Item::headerModel() const
{
    auto header = std::get_if<std::shared_ptr<HeaderModel>>(&value);
    return header && *header ? header->get() : nullptr;
}

bool SidebarViewModel::Item::operator==(Item const& other) const
{
    if (value.index() != other.value.index())
        return false;
    if (auto a = headerModel())
        return other.headerModel() && *a == *other.headerModel();
    if (auto a = std::get_if<std::shared_ptr<SearchFieldModel>>(&value))
        return *a == std::get<std::shared_ptr<SearchFieldModel>>(other.value);
    if (auto a = std::get_if<Label>(&value))
        return *a == std::get<Label>(other.value);
    return std::get<TextField>(value) == std::get<TextField>(other.value);
}

std::string SidebarViewModel::Item::description() const
{
    if (auto header = headerModel()) {
        std::string text = "header(section: " + std::to_string(int64_t(header->section)) + ", items: [";
        for (size_t i = 0; i < header->items.size(); ++i)
            text += (i ? ", " : "") + header->items[i].description();
        return text + "], loaded: " + (header->loaded ? "true" : "false") + ")";
    }
    if (std::holds_alternative<std::shared_ptr<SearchFieldModel>>(value))
        return "searchField";
    if (auto label = std::get_if<Label>(&value))
        return "label(" + label->model.identifier + ")";
    return "textField(" + std::get<TextField>(value).model.identifier + ")";
}

OsLog const& SidebarViewModel::logger()
{
    static OsLog const log("com.kestrane.Folira", "Sidebar");
    return log;
}

std::shared_ptr<SidebarViewModel::SearchFieldModel> SidebarViewModel::searchFieldModel() const
{
    for (auto const& item : modelObjects.value()) {
        if (auto field = std::get_if<std::shared_ptr<SearchFieldModel>>(&item.value))
            return *field;
    }
    return nullptr;
}

std::optional<SidebarViewModel::HeaderModel> SidebarViewModel::sectionHeader(Section section) const
{
    for (auto const& item : modelObjects.value()) {
        if (auto header = item.headerModel(); header && header->section == section)
            return *header;
    }
    return std::nullopt;
}

void SidebarViewModel::replaceItemModels(Section section, std::vector<Item> items, std::optional<bool> loaded)
{
    auto objects = modelObjects.value();
    std::optional<size_t> index;
    for (size_t i = 0; i < objects.size(); ++i) {
        if (auto header = objects[i].headerModel(); header && header->section == section) {
            index = i;
            break;
        }
    }
    if (!index)
        return;
    auto const* current = objects[*index].headerModel();
    if (!current)
        return;
    HeaderModel replacement { section, items, loaded.value_or(current->loaded) };
    objects[*index] = Item::header(std::move(replacement));
    modelObjects = std::move(objects);
    std::string list = "[";
    for (size_t i = 0; i < items.size(); ++i)
        list += (i ? ", " : "") + items[i].description();
    list += "]";
    logger().debug("🚨 replaceItemModels(section:items:) replaced section {}'s ItemModels with: {}", int64_t(section), list);
}
