#include "OsLog.h"
#include "SidebarViewModel.h"

#include <gtest/gtest.h>

namespace {
using SidebarVM = SidebarViewModel;
SidebarVM::ItemModel sidebarRow(std::string id)
{
    SidebarVM::ItemModel model;
    model.identifier = std::move(id);
    return model;
}
}

TEST(SidebarViewModel, LooksUpAndReplacesTheFirstHeaderOfASection)
{
    auto model = SidebarVM::create();
    auto field = SidebarVM::SearchFieldModel::create("Search");
    EXPECT_FALSE(model->searchFieldModel());
    EXPECT_FALSE(model->sectionHeader(SidebarVM::Section::library));
    model->modelObjects = std::vector<SidebarVM::Item> { SidebarVM::Item::searchField(field),
        SidebarVM::Item::header({ SidebarVM::Section::library, { SidebarVM::Item::label(sidebarRow("all")) }, true }),
        SidebarVM::Item::header({ SidebarVM::Section::collections, { SidebarVM::Item::label(sidebarRow("want")) }, false }),
        SidebarVM::Item::header({ SidebarVM::Section::library, { SidebarVM::Item::label(sidebarRow("second")) }, false }) };
    EXPECT_EQ(model->searchFieldModel(), field);
    auto first = model->sectionHeader(SidebarVM::Section::library);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->loaded) << "the first of two headers of a section";

    int changes = 0;
    auto token = model->modelObjects.publisher().sink([&](auto const&) { ++changes; });
    changes = 0;
    OsLogStore::clear();
    model->replaceItemModels(SidebarVM::Section::collections, { SidebarVM::Item::label(sidebarRow("books")), SidebarVM::Item::textField(sidebarRow("new")) });
    EXPECT_EQ(changes, 1) << "one change";
    auto collections = model->sectionHeader(SidebarVM::Section::collections);
    ASSERT_TRUE(collections);
    EXPECT_EQ(collections->items.size(), 2u);
    EXPECT_FALSE(collections->loaded) << "no flag keeps the header's own";
    EXPECT_EQ(OsLogStore::find("replaced section 3's ItemModels with: <private>", "Sidebar").size(), 1u);

    model->replaceItemModels(SidebarVM::Section::library, {}, false);
    EXPECT_FALSE(model->sectionHeader(SidebarVM::Section::library)->loaded);
    EXPECT_TRUE(model->sectionHeader(SidebarVM::Section::library)->items.empty());
    EXPECT_EQ(model->modelObjects.value()[3].headerModel()->items.size(), 1u) << "later headers of the section stay";

    changes = 0;
    OsLogStore::clear();
    model->replaceItemModels(SidebarVM::Section::kestraneFolira, { SidebarVM::Item::label(sidebarRow("x")) });
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(OsLogStore::find("replaceItemModels").empty());
}
