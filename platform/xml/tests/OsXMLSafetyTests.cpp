#include "OsXMLDocument.h"
#include "OsXMLParser.h"
#include "OsXMLStreamReader.h"

#include "OsTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <dlfcn.h>
#include <fstream>
#include <mutex>
#include <sys/stat.h>

namespace OsXMLSafetyTestsDetail {

// Paths looked up on disk (by anyone in this process) while a test watches.
std::atomic<bool> watchingLookups { false };
std::mutex lookupsLock;
std::vector<std::string> lookups;

// Everything an entry point let through: text, attribute values, or an error.
using Reader = std::function<std::string(OsData const&)>;

std::string viaParser(OsData const& data)
{
    struct Collect : OsXMLParserDelegate {
        std::string seen;
        void parserDidStartElement(OsXMLParser&, std::string const&, std::string const&, std::string const&,
            OsXMLAttributes const& attributes) override
        {
            for (auto const& a : attributes)
                seen += a.value;
        }
        void parserFoundCharacters(OsXMLParser&, std::string_view text) override { seen += text; }
    };
    auto collect = std::make_shared<Collect>();
    auto parser = OsXMLParser::create(data);
    parser->setDelegate(collect);
    parser->setShouldProcessNamespaces(true);
    parser->parse();
    return collect->seen;
}

std::string viaStreamReader(OsData const& data)
{
    auto reader = OsXMLStreamReader::create(data);
    if (!reader)
        return "error: " + reader.error().description();
    std::string seen;
    while (true) {
        auto more = (*reader)->read();
        if (!more || !*more)
            break;
        seen += (*reader)->value();
        for (auto const& a : (*reader)->attributes())
            seen += a.value;
    }
    return seen;
}

std::string viaDocument(OsData const& data)
{
    auto document = OsXMLDocument::create(data);
    if (!document)
        return "error: " + document.error().description();
    auto strings = (*document)->evaluateXPathToStrings("//text() | //@*");
    std::string seen;
    for (auto const& s : strings.valueOr(std::vector<std::string> {}))
        seen += s;
    return seen;
}

} // namespace OsXMLSafetyTestsDetail

// libxml2 looks files up with stat64; this definition comes first, notes the
// path while a test watches and hands the call on.
extern "C" int stat64(char const* path, struct stat64* info) noexcept
{
    using Real = int (*)(char const*, struct stat64*);
    static Real const real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "stat64"));
    if (OsXMLSafetyTestsDetail::watchingLookups && path) {
        std::lock_guard lock(OsXMLSafetyTestsDetail::lookupsLock);
        OsXMLSafetyTestsDetail::lookups.emplace_back(path);
    }
    return real(path, info);
}

TEST(OsXMLSafety, NoEntryPointReadsOutsideTheDocument)
{
    auto folder = OsTestMakeTemporaryFolder("xml-secret");
    auto secret = (folder / "secret.txt").string();
    std::ofstream(secret) << "TOP-SECRET";
    auto dtd = (folder / "defs.dtd").string();
    std::ofstream(dtd) << "<!ENTITY leak \"TOP-SECRET\">";
    std::string fileURL = "file://" + secret;

    struct Case {
        char const* name;
        std::string document;
    };
    Case cases[] = {
        { "external general entity", "<!DOCTYPE r [<!ENTITY s SYSTEM \"" + fileURL + "\">]><r>&s;</r>" },
        { "external entity by plain path", "<!DOCTYPE r [<!ENTITY s SYSTEM \"" + secret + "\">]><r>&s;</r>" },
        { "external entity in an attribute", "<!DOCTYPE r [<!ENTITY s SYSTEM \"" + fileURL + "\">]><r a=\"&s;\"/>" },
        { "external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + fileURL + "\"> %p;]><r/>" },
        { "external DTD naming an entity", "<!DOCTYPE r SYSTEM \"file://" + dtd + "\"><r>&leak;</r>" },
        { "XInclude", "<r xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + fileURL + "\" parse=\"text\"/></r>" },
        { "network entity", "<!DOCTYPE r [<!ENTITY s SYSTEM \"http://127.0.0.1:9/x\">]><r>&s;</r>" },
    };
    std::pair<char const*, OsXMLSafetyTestsDetail::Reader> entryPoints[] = {
        { "event parser", OsXMLSafetyTestsDetail::viaParser },
        { "stream reader", OsXMLSafetyTestsDetail::viaStreamReader },
        { "document", OsXMLSafetyTestsDetail::viaDocument },
    };
    for (auto const& [entryName, read] : entryPoints) {
        for (auto const& c : cases) {
            SCOPED_TRACE(std::string(entryName) + ": " + c.name);
            auto seen = read(OsData(c.document.begin(), c.document.end()));
            EXPECT_EQ(seen.find("SECRET"), std::string::npos) << seen;
        }
    }
}

TEST(OsXMLSafety, XHTMLEntitiesResolveInEveryEntryPoint)
{
    std::string document = "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\" \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">"
                           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><p title=\"&eacute;\">a&nbsp;b&mdash;c</p></html>";
    OsData data(document.begin(), document.end());
    std::string expected = "\xC3\xA9" "a\xC2\xA0" "b\xE2\x80\x94" "c";
    EXPECT_EQ(OsXMLSafetyTestsDetail::viaParser(data), expected);
    EXPECT_EQ(OsXMLSafetyTestsDetail::viaStreamReader(data), "http://www.w3.org/1999/xhtml" + expected);
    auto viaDocument = OsXMLSafetyTestsDetail::viaDocument(data);
    EXPECT_NE(viaDocument.find("a\xC2\xA0" "b\xE2\x80\x94" "c"), std::string::npos) << viaDocument;
    EXPECT_NE(viaDocument.find("\xC3\xA9"), std::string::npos) << viaDocument;
}

TEST(OsXMLSafety, ExternalParameterEntitiesAreNeverLookedUpOnDisk)
{
    using namespace OsXMLSafetyTestsDetail;
    auto folder = OsTestMakeTemporaryFolder("xml-lookup");
    auto dtd = (folder / "defs.dtd").string();
    std::ofstream(dtd) << "<!ENTITY leak \"TOP-SECRET\">";
    std::string documents[] = {
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"file://" + dtd + "\"> %p;]><r>&leak;</r>",
        "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + dtd + "\"> %p;]><r/>",
    };
    std::pair<char const*, Reader> entryPoints[] = {
        { "event parser", viaParser },
        { "stream reader", viaStreamReader },
        { "document", viaDocument },
    };
    for (auto const& [entryName, read] : entryPoints) {
        for (auto const& document : documents) {
            SCOPED_TRACE(std::string(entryName) + ": " + document);
            {
                std::lock_guard lock(lookupsLock);
                lookups.clear();
            }
            watchingLookups = true;
            auto seen = read(OsData(document.begin(), document.end()));
            watchingLookups = false;
            EXPECT_EQ(seen.find("SECRET"), std::string::npos) << seen;
            std::lock_guard lock(lookupsLock);
            for (auto const& path : lookups)
                EXPECT_EQ(path.find(folder.string()), std::string::npos) << "looked up " << path;
        }
    }
}
