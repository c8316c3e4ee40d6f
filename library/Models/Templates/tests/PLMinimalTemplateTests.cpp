#include "OsLog.h"
#include "OsTestSupport.h"
#include "OsURL.h"
#include "PLMinimalTemplate.h"
#include "PLMinimalTemplateObject.h"
#include "PLMinimalTemplateSet.h"

#include <fstream>
#include <gtest/gtest.h>

namespace PLMinimalTemplateTestsDetail {

// A colour as the stylesheet owners hand it over: an object with a property.
class TestColour final : public PLMinimalTemplateObject {
public:
    std::optional<PLMinimalTemplateValue> templateValueForKey(std::string const& key) const override
    {
        if (key == "hx_rgbaString")
            return PLMinimalTemplateValue("rgba(255, 0, 0, 1)");
        return std::nullopt;
    }
    std::string templateDescription() const override { return "<TestColour>"; }
};

// An ordered set of the owner's: a collection that is neither array nor dictionary.
class TestOrderedSet final : public PLMinimalTemplateObject {
public:
    std::optional<PLMinimalTemplateValue> templateValueForKey(std::string const&) const override { return std::nullopt; }
    std::string templateDescription() const override { return "<TestOrderedSet>"; }
    std::optional<PLMinimalTemplateValue::Array> templateElements() const override
    {
        return PLMinimalTemplateValue::Array { PLMinimalTemplateValue("p"), PLMinimalTemplateValue("q") };
    }
};

PLMinimalTemplateValue sampleData()
{
    OsDictionary alice { { "name", "A" }, { "age", 3 } };
    OsDictionary bob { { "name", "B" }, { "age", 5 } };
    return PLMinimalTemplateValue::Dictionary {
        { "name", PLMinimalTemplateValue("Ada") },
        { "zero", PLMinimalTemplateValue(0) },
        { "one", PLMinimalTemplateValue(1) },
        { "real", PLMinimalTemplateValue(1.5) },
        { "flag", PLMinimalTemplateValue(true) },
        { "empty", PLMinimalTemplateValue("") },
        { "null", PLMinimalTemplateValue() },
        { "emptyList", PLMinimalTemplateValue(OsArray {}) },
        { "list", PLMinimalTemplateValue(OsArray { "a", "b", "c" }) },
        { "dict", PLMinimalTemplateValue(OsDictionary { { "x", 1 }, { "y", 2 } }) },
        { "nested", PLMinimalTemplateValue(OsDictionary { { "inner", OsDictionary { { "value", "deep" } } } }) },
        { "people", PLMinimalTemplateValue(OsArray { alice, bob }) },
        { "contentBackgroundColor", PLMinimalTemplateValue(std::make_shared<TestColour>()) },
        { "orderedSet", PLMinimalTemplateValue(std::make_shared<TestOrderedSet>()) },
    };
}

} // namespace PLMinimalTemplateTestsDetail

TEST(PLMinimalTemplate, EvaluatesFieldsConditionsAndRanges)
{
    struct Case {
        char const* text;
        char const* expected;
    };
    Case const cases[] = {
        { "plain text, no tags", "plain text, no tags" },
        { "Hello {{.name}}!", "Hello Ada!" },
        { "{{ \t.nested.inner.value  }}", "deep" },
        { "[{{.missing}}][{{.nested.nowhere.value}}]", "[][]" },
        { "{{.real}} {{.flag}} {{.one}}", "1.5 1 1" },
        { "{{'{{'}}{{''}}{{'}}'}}", "{{}}" },
        { "{{if name}}yes{{else}}no{{end}}", "yes" },
        { "{{if zero}}yes{{else}}no{{end}}", "no" },
        { "{{if empty}}yes{{else}}no{{end}}", "no" },
        { "{{if null}}yes{{else}}no{{end}}", "no" },
        { "{{if missing}}yes{{else}}no{{end}}", "no" },
        { "{{if emptyList}}yes{{else}}no{{end}}", "yes" },
        { "{{if !name}}yes{{else}}no{{end}}|{{if ! name}}yes{{else}}no{{end}}", "no|no" },
        { "{{if !zero}}yes{{end if}}", "yes" },
        { "{{if one}}{{if zero}}a{{else}}b{{end}}c{{end}}d", "bcd" },
        { "{{range list}}[{{.}}]{{end}}", "[a][b][c]" },
        { "{{range dict}}{{.$key}}={{.}};{{end}}", "x=1;y=2;" },
        { "{{range people}}{{.name}}{{.$parent.name}} {{end}}", "AAda BAda " },
        { "{{range dict}}{{range $parent.list}}{{.$parent.$key}}{{.}}{{.$parent.$parent.name}}{{end}}{{end}}", "xaAdaxbAdaxcAdayaAdaybAdaycAda" },
        { "{{range missing}}never{{end}}", "" },
        { "{{range orderedSet}}{{.}}{{end}}", "pq" },
        { "{{.people.@count}} {{.people.@sum.age}} {{.people.@max.age}} {{.dict.@count}}", "2 8 5 2" },
        { "{{if contentBackgroundColor}}{{.contentBackgroundColor.hx_rgbaString}}{{end contentBackgroundColor}}",
            "rgba(255, 0, 0, 1)" },
    };
    auto data = PLMinimalTemplateTestsDetail::sampleData();
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text);
        auto output = PLMinimalTemplate::evaluateTemplateWithString(row.text, data);
        ASSERT_TRUE(output) << output.error();
        EXPECT_EQ(*output, row.expected);
    }
}

TEST(PLMinimalTemplate, DescribesTheContextItselfAndToleratesNoData)
{
    auto tmpl = PLMinimalTemplate::templateWithString("<{{.}}>");
    ASSERT_TRUE(tmpl);
    EXPECT_EQ(*(*tmpl)->evaluateWithData(PLMinimalTemplateValue("text")), "<text>");
    EXPECT_EQ(*(*tmpl)->evaluateWithData(PLMinimalTemplateValue(42)), "<42>");
    EXPECT_EQ(*(*tmpl)->evaluateWithData(std::nullopt), "<>");
    EXPECT_EQ(*(*tmpl)->evaluateWithData(PLMinimalTemplateValue(OsArray { "a", "b c" })), "<(\n    a,\n    \"b c\"\n)>");
}

TEST(PLMinimalTemplate, ParseErrorsNameTheReasonAndLine)
{
    struct Case {
        std::string text;
        char const* reason;
        uint64_t line;
    };
    std::string deep;
    for (int i = 0; i < 600; ++i)
        deep += "{{if a}}";
    Case const cases[] = {
        { "text {{", "EOF encountered after {{ token", 1 },
        { "{{  ", "EOF encountered after {{ token", 1 },
        { "{{\n.name}}", "Unexpected characters after {{ token", 1 },
        { "{{.a1}}", "Missing }} token", 1 },
        { "{{.name", "Missing }} token", 1 },
        { "{{'abc", "Unterminated string command", 1 },
        { "{{if!a}}{{end}}", "Unexpected characters after 'if' command", 1 },
        { "{{if ! }}", "Missing conditional in 'if' command", 1 },
        { "{{if a}}{{else}}{{else}}{{end}}", "Unexpected {{else}} command", 1 },
        { "{{range a}}{{else}}{{end}}", "Unexpected {{else}} command", 1 },
        { "{{end}}", "Unexpected {{end}} command", 1 },
        { "{{range a}}open", "EOF encountered with unbalanced commands", 1 },
        { "{{range}}", "Unexpected characters after 'range' command", 1 },
        { "{{range 1}}", "Missing keyPath in 'range' command", 1 },
        { "{{embed}}", "Unexpected characters after 'embed' command", 1 },
        { "{{embed 'x}}", "Unterminated string in embed", 1 },
        { "{{embed 1}}", "Missing name in embed", 1 },
        { "{{If a}}{{end}}", "Unknown command 'If'", 1 },
        { "one\ntwo\n{{bad}}", "Unknown command 'bad'", 3 },
        { "one\r\n{{bad}}", "Unknown command 'bad'", 3 },
        { "{{'a\nb'}}{{embed 'c\nd'}}{{bad}}", "Unknown command 'bad'", 3 },
        { deep, "Commands nested too deeply", 1 },
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text.substr(0, 40));
        auto tmpl = PLMinimalTemplate::templateWithString(row.text);
        ASSERT_FALSE(tmpl);
        auto const& error = tmpl.error();
        EXPECT_TRUE(error.is(PLMinimalTemplateErrorDomain, 1));
        EXPECT_EQ(error.localizedDescription(), "Parse error");
        EXPECT_EQ(error.userInfo()[PLMinimalTemplateFailureReasonKey].stringValue(), row.reason);
        EXPECT_EQ(error.userInfo()["line"].unsignedValue(), row.line);
    }
}

TEST(PLMinimalTemplate, EvaluationErrorsStopTheWholeOutput)
{
    struct Case {
        char const* text;
        int64_t code;
        char const* description;
        char const* infoKey;
        char const* infoValue;
    };
    Case const cases[] = {
        { "before {{.$key}}", 2, "Unknown key path '$key'", "OsUnknownUserInfoKey", "$key" },
        { "{{.$parent.name}}", 2, "Unknown key path '$parent'", "OsUnknownUserInfoKey", "$parent.name" },
        { "{{range list}}{{.$key}}{{end}}", 2, "Unknown key path '$key'", "OsUnknownUserInfoKey", "$key" },
        { "{{range name}}x{{end}}", 3, "Attempted to use range with a non-enumerable context", "keyPath", "name" },
        { "{{range null}}x{{end}}", 3, "Attempted to use range with a non-enumerable context", "keyPath", "null" },
        { "{{embed other}}", 4, "Template is not part of a set", nullptr, nullptr },
    };
    auto data = PLMinimalTemplateTestsDetail::sampleData();
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text);
        auto output = PLMinimalTemplate::evaluateTemplateWithString(row.text, data);
        ASSERT_FALSE(output);
        EXPECT_TRUE(output.error().is(PLMinimalTemplateErrorDomain, row.code)) << output.error();
        EXPECT_EQ(output.error().localizedDescription(), row.description);
        if (row.infoKey) {
            EXPECT_EQ(output.error().userInfo()[row.infoKey].stringValue(), row.infoValue);
        }
    }
}

TEST(PLMinimalTemplateSet, EmbedsByNameWithDataOrKeyPath)
{
    auto set = PLMinimalTemplateSet::templateSet();
    auto add = [&](char const* name, char const* text) {
        auto tmpl = PLMinimalTemplate::templateWithString(text);
        ASSERT_TRUE(tmpl) << tmpl.error();
        set->addTemplate(*tmpl, name);
    };
    add("child", "<{{.name}}>");
    add("value", "{{.value}}");
    add("page", "{{range list}}{{embed child}}{{end}}|{{embed 'value' nested.inner}}|{{embed child missing}}");
    auto data = PLMinimalTemplateTestsDetail::sampleData();
    // An embed without a key path gets the evaluation's data, not the range element.
    EXPECT_EQ(*set->evaluateTemplateWithName("page", data), "<Ada><Ada><Ada>|deep|<>");

    add("child", "[{{.name}}]");
    EXPECT_EQ(*set->evaluateTemplateWithName("page", data), "[Ada][Ada][Ada]|deep|[]");

    add("broken", "{{embed nowhere}}");
    auto missing = set->evaluateTemplateWithName("broken", data);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(PLMinimalTemplateErrorDomain, 4));
    EXPECT_EQ(missing.error().localizedDescription(), "No such template named 'nowhere' in embed");
    EXPECT_EQ(missing.error().userInfo()["name"].stringValue(), "nowhere");

    set->removeTemplateForName("child");
    auto removed = set->evaluateTemplateWithName("child", data);
    ASSERT_FALSE(removed);
    EXPECT_TRUE(removed.error().is(PLMinimalTemplateErrorDomain, 5));
    EXPECT_EQ(removed.error().localizedDescription(), "No such template 'child'");
    EXPECT_EQ(removed.error().userInfo()["name"].stringValue(), "child");

    // Errors inside an embedded template come back unchanged.
    add("inner", "{{range name}}{{end}}");
    add("outer", "{{embed inner}}");
    EXPECT_TRUE(set->evaluateTemplateWithName("outer", data).error().is(PLMinimalTemplateErrorDomain, 3));

    auto before = OsAssertionFailureCount();
    set->addTemplate(nullptr, "nothing");
    EXPECT_EQ(OsAssertionFailureCount(), before + 1);
    EXPECT_FALSE(set->templates().contains("nothing"));
}

TEST(PLMinimalTemplateSet, SelfEmbeddingStopsAtTheTenthNestedEmbed)
{
    auto set = PLMinimalTemplateSet::create();
    auto chain = PLMinimalTemplate::templateWithString("+{{if next}}{{embed chain next}}{{end}}");
    ASSERT_TRUE(chain);
    set->addTemplate(*chain, "chain");
    auto nested = [](int depth) {
        PLMinimalTemplateValue value = OsDictionary {};
        for (int i = 0; i < depth; ++i)
            value = PLMinimalTemplateValue::Dictionary { { "next", value } };
        return value;
    };
    // The template evaluated by name is not counted: nine nested embeds pass.
    EXPECT_EQ(*set->evaluateTemplateWithName("chain", nested(9)), "++++++++++");
    auto tooDeep = set->evaluateTemplateWithName("chain", nested(10));
    ASSERT_FALSE(tooDeep);
    EXPECT_TRUE(tooDeep.error().is(PLMinimalTemplateErrorDomain, 6));
    EXPECT_EQ(tooDeep.error().localizedDescription(), "Cycle detected in {{embed}}");

    // Evaluating with the set but without a cycle context still stops.
    auto loop = PLMinimalTemplate::templateWithString("{{embed loop}}");
    set->addTemplate(*loop, "loop");
    auto direct = (*loop)->evaluateWithData(std::nullopt, set.get(), nullptr);
    ASSERT_FALSE(direct);
    EXPECT_TRUE(direct.error().is(PLMinimalTemplateErrorDomain, 6));
}

TEST(PLMinimalTemplate, ReadsTemplateFilesInTheirEncoding)
{
    auto folder = OsTestMakeTemporaryFolder("templates");
    auto write = [&](char const* name, std::string const& bytes) {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return OsURL::fileURL((folder / name).string());
    };
    auto data = PLMinimalTemplateValue(OsDictionary { { "name", "Ada" } });
    auto utf8 = write("utf8.css", "\xEF\xBB\xBF\xC3\xA9{{.name}}");
    EXPECT_EQ(*PLMinimalTemplate::evaluateTemplateWithURL(utf8, data), "\xC3\xA9" "Ada");
    // "é{{.name}}" in UTF-16, little-endian with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    for (char16_t unit : std::u16string(u"\u00e9{{.name}}")) {
        utf16 += char(unit & 0xFF);
        utf16 += char(unit >> 8);
    }
    EXPECT_EQ(*PLMinimalTemplate::evaluateTemplateWithURL(write("utf16.css", utf16), data), "\xC3\xA9" "Ada");

    EXPECT_FALSE(PLMinimalTemplate::templateWithURL(write("latin1.css", "caf\xE9 {{.name}}")));
    EXPECT_FALSE(PLMinimalTemplate::templateWithURL(OsURL::fileURL((folder / "absent.css").string())));
    auto badSyntax = PLMinimalTemplate::templateWithURL(write("bad.css", "a\n{{oops}}"));
    ASSERT_FALSE(badSyntax);
    EXPECT_EQ(badSyntax.error().userInfo()["line"].unsignedValue(), 2u);
}
