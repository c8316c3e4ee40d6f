#include "OsArchiveClassRegistry.h"
#include "OsCoding.h"
#include "OsKeyedArchiver.h"
#include "OsKeyedUnarchiver.h"
#include "OsPropertyList.h"

#include <gtest/gtest.h>

#include <atomic>

namespace OsKeyedArchiveTestsDetail {

std::atomic<int> instancesMade { 0 };

// A node of an object graph: plain values, a list of children and a
// reference back to its parent (a cycle).
class Node : public OsObject, public OsCoding {
public:
    static std::shared_ptr<Node> create(std::string name)
    {
        auto node = std::shared_ptr<Node>(new Node());
        node->name = std::move(name);
        return node;
    }
    std::string codingClassName() const override { return "Node"; }

    std::string name;
    int64_t count { 0 };
    double weight { 0 };
    bool flag { false };
    std::optional<OsDate> created;
    std::optional<OsData> blob;
    std::vector<std::shared_ptr<Node>> children;
    std::shared_ptr<Node> parent; // archived; the graph is cut by hand in the tests

    void encodeWithCoder(OsArchiveCoder& coder) const override
    {
        coder.encodeString(name, "name");
        coder.encodeInt64(count, "count");
        coder.encodeDouble(weight, "weight");
        coder.encodeBool(flag, "flag");
        if (created)
            coder.encodeDate(*created, "created");
        if (blob)
            coder.encodeData(*blob, "blob");
        OsArchiveValue::Array list;
        for (auto const& child : children)
            list.push_back(child);
        coder.encodeArray(std::move(list), "children");
        coder.encodeObject(parent, "parent");
    }

    OsStatus initWithCoder(OsArchiveDecoder& decoder) override
    {
        name = TRY(decoder.decodeStringForKey("name")).value_or("");
        count = TRY(decoder.decodeInt64ForKey("count"));
        weight = TRY(decoder.decodeDoubleForKey("weight"));
        flag = TRY(decoder.decodeBoolForKey("flag"));
        created = TRY(decoder.decodeDateForKey("created"));
        blob = TRY(decoder.decodeDataForKey("blob"));
        auto list = TRY(decoder.decodeArrayOfObjectsOfClassesForKey({ "Node" }, "children"));
        for (auto const& element : list.value_or(OsArchiveValue::Array {}))
            children.push_back(element.objectAs<Node>());
        parent = TRY(decoder.decodeObjectOfClassForKey<Node>("Node", "parent"));
        return {};
    }

    static void registerClass()
    {
        OsArchiveClassRegistry::registerClass("Node", "", [] {
            ++instancesMade;
            return std::shared_ptr<Node>(new Node());
        });
    }

protected:
    Node() = default;
};

class LabelledNode final : public Node {
public:
    std::string codingClassName() const override { return "LabelledNode"; }
    std::string label;
    void encodeWithCoder(OsArchiveCoder& coder) const override
    {
        Node::encodeWithCoder(coder);
        coder.encodeString(label, "label");
    }
    OsStatus initWithCoder(OsArchiveDecoder& decoder) override
    {
        TRY(Node::initWithCoder(decoder));
        label = TRY(decoder.decodeStringForKey("label")).value_or("");
        return {};
    }
    static void registerClass()
    {
        OsArchiveClassRegistry::registerClass("LabelledNode", "Node", [] {
            ++instancesMade;
            return std::make_shared<LabelledNode>();
        });
    }
};

// A class that a reader never allows.
class Intruder : public OsObject, public OsCoding {
public:
    std::string codingClassName() const override { return "Intruder"; }
    void encodeWithCoder(OsArchiveCoder& coder) const override { coder.encodeString("payload", "payload"); }
    OsStatus initWithCoder(OsArchiveDecoder&) override { return {}; }
    static void registerClass()
    {
        OsArchiveClassRegistry::registerClass("Intruder", "", [] {
            ++instancesMade;
            return std::make_shared<Intruder>();
        });
    }
};

void registerTestClasses()
{
    Node::registerClass();
    LabelledNode::registerClass();
    Intruder::registerClass();
}

OsData serialize(OsValue const& archive)
{
    auto data = OsPropertyListSerialize(archive, OsPropertyListFormat::Binary);
    EXPECT_TRUE(data) << data.error().description();
    return data.valueOr(OsData {});
}

// A hand-built archive: "$objects" after the leading "$null", and "$top".
OsData handArchive(OsArray objects, OsDictionary top)
{
    objects.insert(objects.begin(), OsValue("$null"));
    return serialize(OsDictionary {
        { "$version", 100000 }, { "$archiver", "OsKeyedArchiver" }, { "$top", std::move(top) }, { "$objects", std::move(objects) } });
}

OsValue classRecord(std::string const& name)
{
    return OsDictionary { { "$classes", OsArray { name, "OsObject" } }, { "$classname", name } };
}

} // namespace OsKeyedArchiveTestsDetail

TEST(OsKeyedArchive, GraphWithSharedChildAndCycleKeepsItsShape)
{
    OsKeyedArchiveTestsDetail::registerTestClasses();
    auto root = OsKeyedArchiveTestsDetail::Node::create("root");
    root->count = -42;
    root->weight = 2.5;
    root->flag = true;
    root->created = OsDate { 700000000.5 };
    root->blob = OsData { 1, 2, 3 };
    auto left = OsKeyedArchiveTestsDetail::Node::create("left");
    auto right = OsKeyedArchiveTestsDetail::Node::create("right");
    auto shared = OsKeyedArchiveTestsDetail::Node::create("shared");
    left->children = { shared };
    right->children = { shared };
    root->children = { left, right };
    shared->parent = root; // a cycle back to the top

    auto data = OsKeyedArchiver::archivedDataWithRootObject(root);
    ASSERT_TRUE(data) << data.error().description();
    shared->parent = nullptr; // cut the original cycle

    // The stored form peers read: header, "$top", "$null" first, class records.
    auto plist = OsPropertyListParse(*data);
    ASSERT_TRUE(plist);
    ASSERT_EQ(OsPropertyListDetectFormat(*data), OsPropertyListFormat::Binary);
    EXPECT_EQ((*plist)["$version"].integerValue(), 100000);
    EXPECT_TRUE((*plist)["$archiver"].isString());
    ASSERT_TRUE((*plist)["$top"]["root"].isUID());
    OsArray const& objects = (*plist)["$objects"].arrayValue();
    EXPECT_EQ(objects[0].stringValue(), "$null");
    int nodeRecords = 0;
    int nodeObjects = 0;
    for (auto const& object : objects) {
        if (object["$classname"].stringValue() == "Node") {
            ++nodeRecords;
            EXPECT_EQ(object["$classes"], (OsValue(OsArray { "Node", "OsObject" })));
        }
        if (object["name"].isUID())
            ++nodeObjects;
        for (auto const& reference : object["NS.objects"].arrayValue())
            EXPECT_TRUE(reference.isUID());
    }
    EXPECT_EQ(nodeRecords, 1) << "one class record per class";
    EXPECT_EQ(nodeObjects, 4) << "the shared node is stored once";

    OsKeyedArchiveTestsDetail::instancesMade = 0;
    auto decoded = OsKeyedUnarchiver::unarchivedObjectOfClass<OsKeyedArchiveTestsDetail::Node>("Node", *data);
    ASSERT_TRUE(decoded) << decoded.error().description();
    EXPECT_EQ(OsKeyedArchiveTestsDetail::instancesMade, 4);
    auto const& back = *decoded;
    EXPECT_EQ(back->name, "root");
    EXPECT_EQ(back->count, -42);
    EXPECT_EQ(back->weight, 2.5);
    EXPECT_TRUE(back->flag);
    EXPECT_EQ(back->created, (OsDate { 700000000.5 }));
    EXPECT_EQ(back->blob, (OsData { 1, 2, 3 }));
    ASSERT_EQ(back->children.size(), 2u);
    auto sharedFromLeft = back->children[0]->children.at(0);
    auto sharedFromRight = back->children[1]->children.at(0);
    EXPECT_EQ(sharedFromLeft, sharedFromRight) << "a shared child comes back as one object";
    EXPECT_EQ(sharedFromLeft->name, "shared");
    EXPECT_EQ(sharedFromLeft->parent, back) << "the cycle closes on the same root";
    EXPECT_EQ(back->parent, nullptr);
    EXPECT_FALSE(back->children[0]->created);
    sharedFromLeft->parent = nullptr;
}

TEST(OsKeyedArchive, ReaderOnlyMakesTheClassesItAllows)
{
    OsKeyedArchiveTestsDetail::registerTestClasses();
    auto intruder = std::make_shared<OsKeyedArchiveTestsDetail::Intruder>();
    auto labelled = std::make_shared<OsKeyedArchiveTestsDetail::LabelledNode>();
    labelled->name = "sub";
    labelled->label = "L";
    auto holder = OsKeyedArchiveTestsDetail::Node::create("holder");
    holder->children = { labelled };

    struct Case {
        char const* name;
        OsArchiveValue root;
        OsArchiveDecoder::ClassSet allowed;
        std::optional<std::string> refusedClass; // empty: decoding succeeds
        int instances;
    };
    std::vector<Case> cases = {
        { "class outside the set", intruder, { "Node" }, "Intruder", 0 },
        { "refused class inside an allowed collection", OsArchiveValue::Array { OsArchiveValue(intruder) }, { "OsArray" }, "Intruder", 0 },
        { "strings must be named too", OsArchiveValue::Array { "a", "b" }, { "OsArray" }, "OsString", 0 },
        { "mutable name accepts the plain class", OsArchiveValue::Array { "a", 1, 2.5 }, { "OsMutableArray", "OsString", "OsNumber" }, std::nullopt, 0 },
        { "a registered subclass passes for its base", labelled, { "Node" }, std::nullopt, 1 },
        { "a base does not pass for its subclass", holder, { "LabelledNode" }, "Node", 0 },
        { "the object's own rules govern what it reads", holder, { "Node" }, std::nullopt, 2 },
        { "dictionary needs string keys allowed", OsArchiveValue::Dictionary { { "k", 1 } }, { "OsDictionary", "OsNumber" }, "OsString", 0 },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto data = OsKeyedArchiver::archivedDataWithRootObject(row.root);
        ASSERT_TRUE(data) << data.error().description();
        OsKeyedArchiveTestsDetail::instancesMade = 0;
        auto result = OsKeyedUnarchiver::unarchivedObjectOfClasses(row.allowed, *data);
        EXPECT_EQ(OsKeyedArchiveTestsDetail::instancesMade, row.instances);
        if (!row.refusedClass) {
            ASSERT_TRUE(result) << result.error().description();
            EXPECT_EQ(result->className(), row.root.className());
            continue;
        }
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain(), OsCodingErrorDomain);
        EXPECT_EQ(result.error().code(), int64_t(OsCodingError::classNotAllowed));
        EXPECT_NE(result.error().localizedDescription().find("\"" + *row.refusedClass + "\" is not allowed"), std::string::npos)
            << result.error().localizedDescription();
    }
}

TEST(OsKeyedArchive, TopLevelKeysValuesAndEscapedKeys)
{
    auto archiver = OsKeyedArchiver::create();
    archiver->encodeDouble(1234.5, "PLAudiobookBookmarkTime");
    archiver->encodeDate(OsDate { 720000000.25 }, "PLAudiobookBookmarkTimestamp");
    archiver->encodeInt64(7, "$class"); // an own key that looks like the archive's
    auto url = OsURL::parse("file:///books/a%20b.epub");
    ASSERT_TRUE(url);
    OsArchiveValue::Dictionary root {
        { "version", 4 },
        { "URLFromAssetID", OsArchiveValue::Dictionary { { "A1", *url } } },
        { "missing", OsArchiveValue::null() },
        { "names", OsArchiveValue::Array { "x", "x", "y" } },
        { "big", OsArchiveValue(uint64_t(INT64_MAX) + 5) },
    };
    archiver->encodeDictionary(root, "Root");
    auto data = archiver->encodedData();
    ASSERT_TRUE(data) << data.error().description();
    EXPECT_EQ(OsPropertyListParse(*data)->operator[]("$top").dictionaryValue().keys(),
        (std::vector<std::string> { "PLAudiobookBookmarkTime", "PLAudiobookBookmarkTimestamp", "$$class", "Root" }));

    auto reader = OsKeyedUnarchiver::create(*data);
    ASSERT_TRUE(reader) << reader.error().description();
    auto& unarchiver = **reader;
    EXPECT_EQ(*unarchiver.decodeDoubleForKey("PLAudiobookBookmarkTime"), 1234.5);
    EXPECT_EQ(*unarchiver.decodeDateForKey("PLAudiobookBookmarkTimestamp"), (OsDate { 720000000.25 }));
    EXPECT_EQ(*unarchiver.decodeInt64ForKey("$class"), 7);
    EXPECT_EQ(*unarchiver.decodeInt64ForKey("absent"), 0);
    EXPECT_FALSE(*unarchiver.decodeStringForKey("absent"));
    EXPECT_FALSE(unarchiver.containsValueForKey("absent"));

    auto wrongKind = unarchiver.decodeInt64ForKey("Root");
    ASSERT_FALSE(wrongKind);
    EXPECT_EQ(wrongKind.error().code(), int64_t(OsCodingError::typeMismatch));
    EXPECT_EQ(wrongKind.error().localizedDescription(), "Root: expected integer, found object reference");
    auto dateAsString = unarchiver.decodeStringForKey("PLAudiobookBookmarkTimestamp");
    ASSERT_FALSE(dateAsString);
    EXPECT_EQ(dateAsString.error().code(), int64_t(OsCodingError::classNotAllowed));

    auto decoded = unarchiver.decodeObjectOfClassesForKey({ "OsDictionary", "OsString", "OsNumber", "OsURL", "OsNull", "OsArray" }, "Root");
    ASSERT_TRUE(decoded) << decoded.error().description();
    EXPECT_EQ(*decoded, OsArchiveValue(root));
    EXPECT_EQ((*decoded)["URLFromAssetID"]["A1"].ifURL()->absoluteString(), "file:///books/a%20b.epub");
    EXPECT_TRUE((*decoded)["missing"].isNullObject());
    auto plain = (*decoded)["names"].toValue();
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, (OsValue(OsArray { "x", "x", "y" })));
    EXPECT_FALSE(decoded->toValue()) << "a URL has no plain form";
}

TEST(OsKeyedArchive, DamagedArchivesAreErrorsNeverCrashes)
{
    using namespace OsKeyedArchiveTestsDetail;
    registerTestClasses();
    auto array = [](OsArray references) { return OsValue(OsDictionary { { "$class", OsUID { 1 } }, { "NS.objects", std::move(references) } }); };
    auto rootAt = [](uint64_t uid) { return OsDictionary { { "root", OsUID { uid } } }; };

    // A chain of arrays deeper than any reader goes.
    OsArray deep { classRecord("OsArray") };
    for (uint64_t i = 0; i < 400; ++i)
        deep.push_back(array(OsArray { OsUID { i + 3 } }));
    deep.push_back("end");

    struct Case {
        char const* name;
        OsData data;
        OsCodingError code;
        std::string detail;
    };
    std::vector<Case> cases = {
        { "not a property list", OsData { 'n', 'o', 'p', 'e' }, OsCodingError::dataCorrupted, "no keyed archive" },
        { "no dictionary at the top", serialize(OsArray { 1 }), OsCodingError::dataCorrupted, "no dictionary" },
        { "missing $top", serialize(OsDictionary { { "$objects", OsArray { "$null" } } }), OsCodingError::dataCorrupted, "\"$top\" is missing" },
        { "missing $objects", serialize(OsDictionary { { "$top", rootAt(1) } }), OsCodingError::dataCorrupted, "\"$objects\" is missing" },
        { "$objects without $null", serialize(OsDictionary { { "$top", rootAt(1) }, { "$objects", OsArray { "x", "y" } } }),
            OsCodingError::dataCorrupted, "begin with \"$null\"" },
        { "root reference out of range", handArchive({ "x" }, rootAt(99)), OsCodingError::dataCorrupted, "reference 99 is out of range" },
        { "root is no reference", handArchive({ "x" }, OsDictionary { { "root", 5 } }), OsCodingError::typeMismatch,
            "expected object reference, found integer" },
        { "class reference out of range",
            handArchive({ OsDictionary { { "$class", OsUID { 40 } }, { "NS.objects", OsArray {} } } }, rootAt(1)),
            OsCodingError::dataCorrupted, "class reference 40 is out of range" },
        { "class reference to itself", handArchive({ OsDictionary { { "$class", OsUID { 1 } } } }, rootAt(1)),
            OsCodingError::dataCorrupted, "is no class record" },
        { "class references that loop",
            handArchive({ OsDictionary { { "$class", OsUID { 2 } } }, OsDictionary { { "$class", OsUID { 1 } } } }, rootAt(1)),
            OsCodingError::dataCorrupted, "is no class record" },
        { "an array that contains itself", handArchive({ classRecord("OsArray"), array(OsArray { OsUID { 2 } }) }, rootAt(2)),
            OsCodingError::dataCorrupted, "contains itself" },
        { "array without its objects", handArchive({ classRecord("OsArray"), OsDictionary { { "$class", OsUID { 1 } } } }, rootAt(2)),
            OsCodingError::dataCorrupted, "without \"NS.objects\"" },
        { "array element that is no reference", handArchive({ classRecord("OsArray"), array(OsArray { 3 }) }, rootAt(2)),
            OsCodingError::typeMismatch, "root[0]: expected object reference" },
        { "keys and values that do not pair",
            handArchive({ classRecord("OsDictionary"),
                            OsDictionary { { "$class", OsUID { 1 } }, { "NS.keys", OsArray { OsUID { 3 } } }, { "NS.objects", OsArray {} } }, "k" },
                rootAt(2)),
            OsCodingError::dataCorrupted, "do not pair up" },
        { "dictionary key that is no string",
            handArchive({ classRecord("OsDictionary"),
                            OsDictionary { { "$class", OsUID { 1 } }, { "NS.keys", OsArray { OsUID { 3 } } }, { "NS.objects", OsArray { OsUID { 3 } } } },
                            5 },
                rootAt(2)),
            OsCodingError::dataCorrupted, "dictionary key is not a string (found integer)" },
        { "nesting without end", handArchive(deep, rootAt(2)), OsCodingError::dataCorrupted, "deeper than 256 levels" },
        { "an array stored bare", handArchive({ OsArray { 1 } }, rootAt(1)), OsCodingError::dataCorrupted, "object 1 is no archived object (found array)" },
        { "date without time", handArchive({ classRecord("OsDate"), OsDictionary { { "$class", OsUID { 1 } } } }, rootAt(2)),
            OsCodingError::dataCorrupted, "date without" },
        { "class that nobody registered", handArchive({ classRecord("Ghost"), OsDictionary { { "$class", OsUID { 1 } } } }, rootAt(2)),
            OsCodingError::dataCorrupted, "no class is registered under the name \"Ghost\"" },
        { "object whose contents are damaged",
            handArchive({ classRecord("Node"), OsDictionary { { "$class", OsUID { 1 } }, { "count", "many" } } }, rootAt(2)),
            OsCodingError::typeMismatch, "root.count: expected integer, found string" },
        { "no root object", handArchive({ "x" }, OsDictionary {}), OsCodingError::valueNotFound, "no root object" },
    };
    OsArchiveDecoder::ClassSet allowed { "OsArray", "OsDictionary", "OsString", "OsNumber", "OsDate", "Node", "Ghost" };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        instancesMade = 0;
        auto result = OsKeyedUnarchiver::unarchivedObjectOfClasses(allowed, row.data);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().domain(), OsCodingErrorDomain);
        EXPECT_EQ(result.error().code(), int64_t(row.code)) << result.error().description();
        EXPECT_NE(result.error().localizedDescription().find(row.detail), std::string::npos) << result.error().localizedDescription();
    }
}

TEST(OsKeyedArchive, SharedSubCollectionsAreReadOnce)
{
    // Each level refers twice to the next: read naively this is 2^60 visits.
    OsArray objects { OsKeyedArchiveTestsDetail::classRecord("OsArray") };
    constexpr uint64_t levels = 60;
    for (uint64_t i = 0; i < levels; ++i)
        objects.push_back(OsDictionary { { "$class", OsUID { 1 } }, { "NS.objects", OsArray { OsUID { i + 3 }, OsUID { i + 3 } } } });
    objects.push_back("leaf");
    auto data = OsKeyedArchiveTestsDetail::handArchive(objects, OsDictionary { { "root", OsUID { 2 } } });
    auto result = OsKeyedUnarchiver::unarchivedObjectOfClasses({ "OsArray", "OsString" }, data);
    ASSERT_TRUE(result) << result.error().description();
    OsArchiveValue const* level = &*result;
    for (uint64_t i = 0; i < levels; ++i)
        level = &(*level)[size_t(1)];
    EXPECT_EQ(level->stringValue(), "leaf");
}

TEST(OsKeyedArchive, ArchiverRefusesWhatItCannotWrite)
{
    class Impostor : public OsObject, public OsCoding {
    public:
        std::string codingClassName() const override { return "OsArray"; }
        void encodeWithCoder(OsArchiveCoder&) const override { }
        OsStatus initWithCoder(OsArchiveDecoder&) override { return {}; }
    };
    auto impostor = OsKeyedArchiver::archivedDataWithRootObject(std::make_shared<Impostor>());
    ASSERT_FALSE(impostor);
    EXPECT_EQ(impostor.error().code(), int64_t(OsCodingError::invalidValue));

    OsArchiveValue nested = "bottom";
    for (int i = 0; i < 300; ++i)
        nested = OsArchiveValue::Array { nested };
    auto deep = OsKeyedArchiver::archivedDataWithRootObject(nested);
    ASSERT_FALSE(deep);
    EXPECT_NE(deep.error().localizedDescription().find("deeper"), std::string::npos);
}
