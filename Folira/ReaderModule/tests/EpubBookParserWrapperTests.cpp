#include "EpubBookParserWrapper.h"
#include "OsFileManager.h"
#include "OsPropertyList.h"
#include "RDEpubBookParser.h"

#include <gtest/gtest.h>

TEST(EpubBookParserWrapper, AnswersOnlyADictionaryMap)
{
    RDEpubBookParser::createBookExtraInfoCacheDirectoryIfNecessary();
    auto write = [](std::string const& key, OsValue map) {
        OsDictionary file;
        file.set("tocCfiIdMap", std::move(map));
        ASSERT_TRUE(OsPropertyListWriteFile(OsValue(file), RDEpubBookParser::bookCachedDataPathForBookWithKey(key), OsPropertyListFormat::Binary));
    };
    OsDictionary map;
    map.set("epubcfi(/6/4!)", OsValue("chapter-1"));
    write("dictionary-book", OsValue(map));
    write("list-book", OsValue(OsArray { OsValue("chapter-1") }));

    EpubBookParserWrapper wrapper;
    auto found = wrapper.cachedTocCfiIdMap("dictionary-book");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->find("epubcfi(/6/4!)")->stringValue(), "chapter-1");
    EXPECT_FALSE(wrapper.cachedTocCfiIdMap("list-book"));
    EXPECT_FALSE(wrapper.cachedTocCfiIdMap("no-such-book"));
    EXPECT_FALSE(wrapper.cachedTocCfiIdMap(""));
}
