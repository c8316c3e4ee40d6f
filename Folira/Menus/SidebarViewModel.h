#pragma once

#include "OsColor.h"
#include "OsObject.h"
#include "OsObservableObject.h"
#include "OsPublished.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class OsLog;

// The library sidebar's model: its entries (section headers with their
// items, the search field, single rows), the programmatic selection, the
// account line and the edit mode. Main thread only.
class SidebarViewModel : public OsObject, public OsObservableObject {
public:
    enum class Section : int64_t { search = 0, kestraneFolira = 1, library = 2, collections = 3 };
    enum class EditMode { notEditing, individualItem, full };

    struct ItemModel {
        std::string identifier;
        std::string title;
        std::string iconName;
        OsColor tintColor { OsColor::tintColor() };
        std::vector<std::string> accessories;
        bool canBeHidden { false };
        bool hiddenByUser { false };
        bool shouldHideWhenEditing { false };
        bool operator==(ItemModel const&) const = default;
    };
    class SearchFieldModel : public OsObject, public OsObservableObject {
    public:
        static std::shared_ptr<SearchFieldModel> create(std::optional<std::string> placeholder = std::nullopt)
        {
            auto model = std::shared_ptr<SearchFieldModel>(new SearchFieldModel);
            model->placeholder = std::move(placeholder);
            return model;
        }
        OsPublished<std::optional<std::string>> text { this, std::nullopt };
        std::optional<std::string> placeholder;

    private:
        SearchFieldModel() = default;
    };
    struct HeaderModel;
    struct Item {
        struct Label {
            ItemModel model;
            bool operator==(Label const&) const = default;
        };
        struct TextField {
            ItemModel model;
            bool operator==(TextField const&) const = default;
        };
        std::variant<std::shared_ptr<HeaderModel>, std::shared_ptr<SearchFieldModel>, Label, TextField> value;

        static Item header(HeaderModel);
        static Item searchField(std::shared_ptr<SearchFieldModel> model) { return { std::move(model) }; }
        static Item label(ItemModel model) { return { Label { std::move(model) } }; }
        static Item textField(ItemModel model) { return { TextField { std::move(model) } }; }
        HeaderModel const* headerModel() const;
        bool operator==(Item const&) const;
        std::string description() const;
    };
    struct HeaderModel {
        Section section { Section::library };
        std::vector<Item> items;
        bool loaded { false };
        bool operator==(HeaderModel const&) const = default;
    };
    struct ProgrammaticSelection {
        Item item;
        std::optional<int64_t> scrollPosition;
        bool beginEditing { false };
        bool operator==(ProgrammaticSelection const&) const = default;
    };
    struct AccountInfo {
        std::string displayText;
        bool showLoadingSpinner { false };
        std::optional<std::string> contact;
        bool operator==(AccountInfo const&) const = default;
    };

    static std::shared_ptr<SidebarViewModel> create() { return std::shared_ptr<SidebarViewModel>(new SidebarViewModel); }
    std::string className() const override { return "SidebarViewModel"; }

    OsPublished<std::optional<ProgrammaticSelection>> programmaticSelection { this, std::nullopt };
    OsPublished<std::vector<Item>> modelObjects { this, {} };
    OsPublished<AccountInfo> accountInfo { this, AccountInfo {} };
    OsPublished<EditMode> editMode { this, EditMode::notEditing };

    // The first search field's model, or none.
    std::shared_ptr<SearchFieldModel> searchFieldModel() const;
    // The first header of the section, or none.
    std::optional<HeaderModel> sectionHeader(Section) const;
    // Replaces, in place and as one change, the items of the section's first
    // header; no header, no change. Without a loaded flag the header keeps its own.
    void replaceItemModels(Section, std::vector<Item> items, std::optional<bool> loaded = std::nullopt);

    static OsLog const& logger();

private:
    SidebarViewModel() = default;
};
