#include "OsXMLParser.h"

#include "OsLog.h"
#include "OsXMLParsingPrivate.h"

#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace OsXMLParserDetail {

OsLog const& log()
{
    static OsLog const instance("com.kestrane.Folira", "XML");
    return instance;
}

std::string qualified(xmlChar const* prefix, xmlChar const* localName)
{
    if (!prefix || !*prefix)
        return OsXMLString(localName);
    return OsXMLString(prefix) + ":" + OsXMLString(localName);
}

} // namespace OsXMLParserDetail

// The state of one running parse; the SAX callbacks' user data.
struct OsXMLParser::Impl {
    OsXMLParser& parser;
    std::shared_ptr<OsXMLParserDelegate> delegate;
    xmlParserCtxtPtr ctxt { nullptr };
    // Prefixes declared on each open element, for the end-mapping events.
    std::vector<std::vector<std::string>> declaredPrefixes;
    std::optional<OsError> fatalError;
    bool aborted { false };
    // libxml2 frees the input when it is stopped, and a callback may still be
    // reading from it (attribute values after a prefix-mapping event), so a
    // stop asked for inside a callback is made when the callback returns.
    int callbackDepth { 0 };
    bool stopPending { false };

    explicit Impl(OsXMLParser& p) : parser(p) { }

    static Impl& from(void* ctx) { return *static_cast<Impl*>(ctx); }

    class InCallback {
    public:
        explicit InCallback(Impl& impl) : m_impl(impl) { ++m_impl.callbackDepth; }
        ~InCallback()
        {
            if (--m_impl.callbackDepth == 0 && m_impl.stopPending && m_impl.ctxt) {
                m_impl.stopPending = false;
                xmlStopParser(m_impl.ctxt);
            }
        }
        InCallback(InCallback const&) = delete;
        InCallback& operator=(InCallback const&) = delete;

    private:
        Impl& m_impl;
    };

    bool stopped() const { return aborted || fatalError.has_value(); }

    // Default SAX2 handlers that keep the document's own declarations
    // (internal subset, entity declarations) expect the parser context as
    // their argument, not our user data.
    static void startDocument(void* ctx)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        xmlSAX2StartDocument(self.ctxt);
        if (self.delegate && !self.stopped())
            self.delegate->parserDidStartDocument(self.parser);
    }
    static void endDocument(void* ctx)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        xmlSAX2EndDocument(self.ctxt);
        if (self.delegate && !self.stopped())
            self.delegate->parserDidEndDocument(self.parser);
    }
    static void internalSubset(void* ctx, xmlChar const* name, xmlChar const* externalID, xmlChar const* systemID)
    {
        xmlSAX2InternalSubset(from(ctx).ctxt, name, externalID, systemID);
    }
    static void entityDecl(void* ctx, xmlChar const* name, int type, xmlChar const* publicId, xmlChar const* systemId,
        xmlChar* content)
    {
        OsXMLDeclareEntity(from(ctx).ctxt, name, type, publicId, systemId, content);
    }
    static void unparsedEntityDecl(void* ctx, xmlChar const* name, xmlChar const* publicId, xmlChar const* systemId,
        xmlChar const* notationName)
    {
        xmlSAX2UnparsedEntityDecl(from(ctx).ctxt, name, publicId, systemId, notationName);
    }
    static xmlEntityPtr getEntity(void* ctx, xmlChar const* name)
    {
        return OsXMLResolveEntity(from(ctx).ctxt, name);
    }
    static xmlEntityPtr getParameterEntity(void* ctx, xmlChar const* name)
    {
        return xmlSAX2GetParameterEntity(from(ctx).ctxt, name);
    }

    static void startElementNs(void* ctx, xmlChar const* localName, xmlChar const* prefix, xmlChar const* uri,
        int namespaceCount, xmlChar const** namespaces, int attributeCount, int, xmlChar const** attributes)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        bool processNamespaces = self.parser.m_processNamespaces;
        std::vector<std::string> prefixes;
        OsXMLAttributes attributeList;
        for (int i = 0; i < namespaceCount; ++i) {
            auto nsPrefix = OsXMLString(namespaces[2 * i]);
            auto nsURI = OsXMLString(namespaces[2 * i + 1]);
            if (self.parser.m_reportNamespacePrefixes) {
                if (self.delegate && !self.stopped())
                    self.delegate->parserDidStartMappingPrefix(self.parser, nsPrefix, nsURI);
                if (self.stopped())
                    return;
                prefixes.push_back(nsPrefix);
            }
            if (!processNamespaces) {
                OsXMLAttribute declaration;
                declaration.qualifiedName = nsPrefix.empty() ? "xmlns" : "xmlns:" + nsPrefix;
                declaration.localName = nsPrefix.empty() ? "xmlns" : nsPrefix;
                declaration.prefix = nsPrefix.empty() ? "" : "xmlns";
                declaration.value = nsURI;
                attributeList.append(std::move(declaration));
            }
        }
        self.declaredPrefixes.push_back(std::move(prefixes));
        for (int i = 0; i < attributeCount; ++i) {
            xmlChar const* const* a = attributes + 5 * i;
            OsXMLAttribute attribute;
            attribute.localName = OsXMLString(a[0]);
            attribute.prefix = OsXMLString(a[1]);
            attribute.namespaceURI = processNamespaces ? OsXMLString(a[2]) : std::string();
            attribute.qualifiedName = OsXMLParserDetail::qualified(a[1], a[0]);
            if (a[3] && a[4] && a[4] >= a[3])
                attribute.value.assign(reinterpret_cast<char const*>(a[3]), size_t(a[4] - a[3]));
            attributeList.append(std::move(attribute));
        }
        if (!self.delegate || self.stopped())
            return;
        auto qualifiedName = OsXMLParserDetail::qualified(prefix, localName);
        if (processNamespaces)
            self.delegate->parserDidStartElement(self.parser, OsXMLString(localName), OsXMLString(uri), qualifiedName, attributeList);
        else
            self.delegate->parserDidStartElement(self.parser, qualifiedName, {}, {}, attributeList);
    }

    static void endElementNs(void* ctx, xmlChar const* localName, xmlChar const* prefix, xmlChar const* uri)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        if (self.delegate && !self.stopped()) {
            auto qualifiedName = OsXMLParserDetail::qualified(prefix, localName);
            if (self.parser.m_processNamespaces)
                self.delegate->parserDidEndElement(self.parser, OsXMLString(localName), OsXMLString(uri), qualifiedName);
            else
                self.delegate->parserDidEndElement(self.parser, qualifiedName, {}, {});
        }
        if (self.declaredPrefixes.empty())
            return;
        auto prefixes = std::move(self.declaredPrefixes.back());
        self.declaredPrefixes.pop_back();
        for (auto const& p : prefixes) {
            if (self.delegate && !self.stopped())
                self.delegate->parserDidEndMappingPrefix(self.parser, p);
        }
    }

    static void characters(void* ctx, xmlChar const* chars, int length)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        if (length <= 0 || !self.delegate || self.stopped())
            return;
        self.delegate->parserFoundCharacters(self.parser, std::string_view(reinterpret_cast<char const*>(chars), size_t(length)));
    }

    static void cdataBlock(void* ctx, xmlChar const* value, int length)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        if (!self.delegate || self.stopped())
            return;
        self.delegate->parserFoundCDATA(self.parser, OsData(value, value + std::max(length, 0)));
    }

    static void comment(void* ctx, xmlChar const* value)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        if (!self.delegate || self.stopped())
            return;
        self.delegate->parserFoundComment(self.parser, reinterpret_cast<char const*>(value ? value : reinterpret_cast<xmlChar const*>("")));
    }

    static void processingInstruction(void* ctx, xmlChar const* target, xmlChar const* data)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        if (!self.delegate || self.stopped())
            return;
        self.delegate->parserFoundProcessingInstruction(self.parser, OsXMLString(target), OsXMLString(data));
    }

    static void structuredError(void* ctx, xmlErrorPtr error)
    {
        auto& self = from(ctx);
        InCallback guard(self);
        if (!error)
            return;
        if (error->level != XML_ERR_FATAL) {
            // Warnings and recoverable errors (an undeclared namespace prefix,
            // for instance) do not end the parse.
            OsXMLParserDetail::log().debug("XML warning at line {}: {}", error->line,
                error->message ? error->message : "");
            return;
        }
        if (self.fatalError || self.aborted)
            return;
        self.fatalError = OsXMLErrorFromLibxml(*error);
        if (self.delegate)
            self.delegate->parserParseErrorOccurred(self.parser, *self.fatalError);
    }

    static xmlSAXHandler handler()
    {
        xmlSAXHandler sax {};
        sax.initialized = XML_SAX2_MAGIC;
        sax.startDocument = startDocument;
        sax.endDocument = endDocument;
        sax.internalSubset = internalSubset;
        sax.entityDecl = entityDecl;
        sax.unparsedEntityDecl = unparsedEntityDecl;
        sax.getEntity = getEntity;
        sax.getParameterEntity = getParameterEntity;
        sax.startElementNs = startElementNs;
        sax.endElementNs = endElementNs;
        sax.characters = characters;
        sax.ignorableWhitespace = characters;
        sax.cdataBlock = cdataBlock;
        sax.comment = comment;
        sax.processingInstruction = processingInstruction;
        sax.serror = structuredError;
        return sax;
    }
};

std::shared_ptr<OsXMLParser> OsXMLParser::create(OsData data)
{
    auto parser = std::shared_ptr<OsXMLParser>(new OsXMLParser);
    parser->m_data = std::move(data);
    return parser;
}

std::shared_ptr<OsXMLParser> OsXMLParser::createWithContentsOfFile(std::string path)
{
    auto parser = std::shared_ptr<OsXMLParser>(new OsXMLParser);
    parser->m_path = std::move(path);
    parser->m_fromFile = true;
    return parser;
}

OsXMLParser::~OsXMLParser() = default;

void OsXMLParser::setDelegate(std::weak_ptr<OsXMLParserDelegate> delegate)
{
    m_delegate = std::move(delegate);
}

void OsXMLParser::abortParsing()
{
    if (!m_active || m_active->aborted)
        return;
    m_active->aborted = true;
    if (m_active->callbackDepth > 0)
        m_active->stopPending = true;
    else
        xmlStopParser(m_active->ctxt);
}

int64_t OsXMLParser::lineNumber() const
{
    return m_active && m_active->ctxt ? xmlSAX2GetLineNumber(m_active->ctxt) : 0;
}

int64_t OsXMLParser::columnNumber() const
{
    return m_active && m_active->ctxt ? xmlSAX2GetColumnNumber(m_active->ctxt) : 0;
}

bool OsXMLParser::parse()
{
    if (m_active)
        return false; // parse() from one of its own callbacks
    m_error.reset();
    OsXMLRestrictedScope restricted;
    Impl impl(*this);
    impl.delegate = m_delegate.lock();

    // The bytes come from memory or from the file in chunks; the first four
    // go in at creation so that the encoding (byte-order mark, UTF-16) is
    // detected before anything else is read.
    int fd = -1;
    if (m_fromFile) {
        fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            m_error = OsError::posix(errno, "cannot open XML file", m_path);
            return false;
        }
    }
    constexpr size_t chunkSize = 64 * 1024;
    std::vector<char> buffer;
    size_t offset = 0;
    auto nextChunk = [&](size_t limit) -> OsResult<std::string_view> {
        if (fd < 0) {
            size_t n = std::min(limit, m_data.size() - offset);
            std::string_view chunk(reinterpret_cast<char const*>(m_data.data()) + offset, n);
            offset += n;
            return chunk;
        }
        buffer.resize(limit);
        size_t filled = 0;
        while (filled < limit) {
            ssize_t n = ::read(fd, buffer.data() + filled, limit - filled);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return OsError::posix(errno, "cannot read XML file", m_path);
            if (n == 0)
                break;
            filled += size_t(n);
        }
        return std::string_view(buffer.data(), filled);
    };

    auto finish = [&](bool ok) {
        if (fd >= 0)
            ::close(fd);
        if (impl.ctxt) {
            if (impl.ctxt->myDoc)
                xmlFreeDoc(impl.ctxt->myDoc);
            impl.ctxt->myDoc = nullptr;
            xmlFreeParserCtxt(impl.ctxt);
            impl.ctxt = nullptr;
        }
        m_active = nullptr;
        return ok;
    };

    auto first = nextChunk(4);
    if (!first) {
        m_error = first.error();
        return finish(false);
    }
    std::string head(*first);
    if (head.empty()) {
        m_error = OsXMLErrorMake(int64_t(OsXMLError::EmptyDocument), "the XML document is empty", 1, 1);
        if (impl.delegate)
            impl.delegate->parserParseErrorOccurred(*this, *m_error);
        return finish(false);
    }

    xmlSAXHandler sax = Impl::handler();
    impl.ctxt = xmlCreatePushParserCtxt(&sax, &impl, head.data(), int(head.size()), m_fromFile ? m_path.c_str() : nullptr);
    if (!impl.ctxt) {
        m_error = OsXMLErrorMake(int64_t(OsXMLError::InternalError), "cannot create an XML parser");
        return finish(false);
    }
    OsXMLConfigureContext(impl.ctxt);
    m_active = &impl;

    while (!impl.stopped()) {
        auto chunk = nextChunk(chunkSize);
        if (!chunk) {
            m_error = chunk.error();
            return finish(false);
        }
        bool last = chunk->size() < chunkSize;
        xmlParseChunk(impl.ctxt, chunk->data(), int(chunk->size()), last ? 1 : 0);
        if (last)
            break;
    }

    if (impl.aborted) {
        m_error = OsXMLErrorMake(int64_t(OsXMLError::DelegateAbortedParse), "parsing was aborted",
            xmlSAX2GetLineNumber(impl.ctxt), xmlSAX2GetColumnNumber(impl.ctxt));
        return finish(false);
    }
    if (impl.fatalError || !impl.ctxt->wellFormed) {
        m_error = impl.fatalError ? *impl.fatalError : OsXMLErrorFromContext(impl.ctxt);
        if (!impl.fatalError && impl.delegate)
            impl.delegate->parserParseErrorOccurred(*this, *m_error);
        return finish(false);
    }
    return finish(true);
}
