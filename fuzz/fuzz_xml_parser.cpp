// The event-driven XML parser, with namespaces and prefix reports on, and a
// delegate that aborts at a point the input chooses.
#include "FuzzSupport.h"
#include "OsXMLParser.h"

namespace {
class FuzzXMLDelegate : public OsXMLParserDelegate {
public:
    explicit FuzzXMLDelegate(size_t abortAt) : m_abortAt(abortAt) { }
    void parserDidStartElement(OsXMLParser& parser, std::string const&, std::string const&, std::string const&, OsXMLAttributes const& attributes) override
    {
        for (auto const& attribute : attributes)
            m_seen += attribute.value.size();
        tick(parser);
    }
    void parserDidEndElement(OsXMLParser& parser, std::string const&, std::string const&, std::string const&) override { tick(parser); }
    void parserDidStartMappingPrefix(OsXMLParser& parser, std::string const&, std::string const&) override { tick(parser); }
    void parserDidEndMappingPrefix(OsXMLParser& parser, std::string const&) override { tick(parser); }
    void parserFoundCharacters(OsXMLParser& parser, std::string_view text) override
    {
        m_seen += text.size();
        tick(parser);
    }
    void parserFoundCDATA(OsXMLParser& parser, OsData const&) override { tick(parser); }
    void parserFoundComment(OsXMLParser& parser, std::string_view) override { tick(parser); }

private:
    void tick(OsXMLParser& parser)
    {
        if (++m_events == m_abortAt)
            parser.abortParsing();
    }
    size_t m_abortAt;
    size_t m_events { 0 };
    size_t m_seen { 0 };
};
}

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the options and the event the delegate aborts at.
    uint8_t control = data[0];
    auto delegate = std::make_shared<FuzzXMLDelegate>(control & 0x20 ? size_t(control & 0x1F) : 0);
    auto parser = OsXMLParser::create(FuzzData(data + 1, size - 1));
    parser->setShouldProcessNamespaces(control & 0x40);
    parser->setShouldReportNamespacePrefixes(control & 0x80);
    parser->setDelegate(delegate);
    (void)parser->parse();
    return 0;
}
