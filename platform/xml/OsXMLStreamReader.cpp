#include "OsXMLStreamReader.h"

#include "OsAtomicFile.h"
#include "OsXMLParsingPrivate.h"

#include <libxml/xmlreader.h>


struct OsXMLStreamReader::Impl {
    xmlDocPtr doc { nullptr };
    xmlTextReaderPtr reader { nullptr };

    ~Impl()
    {
        // The walker does not own the document it walks.
        if (reader)
            xmlFreeTextReader(reader);
        if (doc)
            xmlFreeDoc(doc);
    }
};

namespace OsXMLStreamReaderDetail {

std::string text(xmlChar const* s)
{
    return OsXMLString(s);
}

OsResult<bool> readResult(int result, xmlTextReaderPtr reader)
{
    if (result == 1)
        return true;
    if (result == 0)
        return false;
    return OsXMLErrorMake(int64_t(OsXMLError::InternalError), "the XML reader failed",
        reader ? xmlTextReaderGetParserLineNumber(reader) : 0);
}

} // namespace OsXMLStreamReaderDetail

OsXMLStreamReader::OsXMLStreamReader()
    : m_impl(std::make_unique<Impl>())
{
}

OsXMLStreamReader::~OsXMLStreamReader() = default;

OsResult<std::shared_ptr<OsXMLStreamReader>> OsXMLStreamReader::create(OsData const& data, std::string const& baseURL)
{
    auto doc = TRY(OsXMLParseTree(reinterpret_cast<char const*>(data.data()), data.size(), baseURL));
    auto reader = std::shared_ptr<OsXMLStreamReader>(new OsXMLStreamReader);
    reader->m_impl->doc = doc;
    reader->m_impl->reader = xmlReaderWalker(doc);
    if (!reader->m_impl->reader)
        return OsXMLErrorMake(int64_t(OsXMLError::InternalError), "cannot create an XML reader");
    return reader;
}

OsResult<std::shared_ptr<OsXMLStreamReader>> OsXMLStreamReader::createWithContentsOfFile(std::string const& path)
{
    auto data = TRY(OsReadFile(path));
    return create(data, path);
}

OsResult<bool> OsXMLStreamReader::read()
{
    return OsXMLStreamReaderDetail::readResult(xmlTextReaderRead(m_impl->reader), m_impl->reader);
}

OsResult<bool> OsXMLStreamReader::next()
{
    return OsXMLStreamReaderDetail::readResult(xmlTextReaderNext(m_impl->reader), m_impl->reader);
}

OsResult<bool> OsXMLStreamReader::skipSubtree()
{
    if (nodeType() != OsXMLNodeType::Element || isEmptyElement())
        return true;
    int64_t startDepth = depth();
    while (true) {
        bool more = TRY(read());
        if (!more)
            return false;
        if (nodeType() == OsXMLNodeType::EndElement && depth() == startDepth)
            return true;
    }
}

OsXMLNodeType OsXMLStreamReader::nodeType() const
{
    int type = xmlTextReaderNodeType(m_impl->reader);
    return type < 0 ? OsXMLNodeType::None : OsXMLNodeType(type);
}

std::string OsXMLStreamReader::localName() const
{
    return OsXMLStreamReaderDetail::text(xmlTextReaderConstLocalName(m_impl->reader));
}

std::string OsXMLStreamReader::namespaceURI() const
{
    return OsXMLStreamReaderDetail::text(xmlTextReaderConstNamespaceUri(m_impl->reader));
}

std::string OsXMLStreamReader::prefix() const
{
    return OsXMLStreamReaderDetail::text(xmlTextReaderConstPrefix(m_impl->reader));
}

std::string OsXMLStreamReader::qualifiedName() const
{
    return OsXMLStreamReaderDetail::text(xmlTextReaderConstName(m_impl->reader));
}

std::string OsXMLStreamReader::value() const
{
    return OsXMLStreamReaderDetail::text(xmlTextReaderConstValue(m_impl->reader));
}

bool OsXMLStreamReader::hasValue() const
{
    return xmlTextReaderHasValue(m_impl->reader) == 1;
}

int64_t OsXMLStreamReader::depth() const
{
    return xmlTextReaderDepth(m_impl->reader);
}

bool OsXMLStreamReader::isEmptyElement() const
{
    return xmlTextReaderIsEmptyElement(m_impl->reader) == 1;
}

int64_t OsXMLStreamReader::lineNumber() const
{
    xmlNodePtr node = xmlTextReaderCurrentNode(m_impl->reader);
    return node ? xmlGetLineNo(node) : 0;
}

int64_t OsXMLStreamReader::attributeCount() const
{
    return std::max(0, xmlTextReaderAttributeCount(m_impl->reader));
}

OsXMLAttributes OsXMLStreamReader::attributes() const
{
    OsXMLAttributes result;
    xmlTextReaderPtr reader = m_impl->reader;
    if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT && xmlTextReaderNodeType(reader) != XML_READER_TYPE_ATTRIBUTE)
        return result;
    if (xmlTextReaderMoveToFirstAttribute(reader) != 1)
        return result;
    do {
        OsXMLAttribute attribute;
        attribute.qualifiedName = OsXMLString(xmlTextReaderConstName(reader));
        attribute.localName = OsXMLString(xmlTextReaderConstLocalName(reader));
        attribute.prefix = OsXMLString(xmlTextReaderConstPrefix(reader));
        attribute.namespaceURI = OsXMLString(xmlTextReaderConstNamespaceUri(reader));
        attribute.value = OsXMLString(xmlTextReaderConstValue(reader));
        result.append(std::move(attribute));
    } while (xmlTextReaderMoveToNextAttribute(reader) == 1);
    xmlTextReaderMoveToElement(reader);
    return result;
}

std::optional<std::string> OsXMLStreamReader::attribute(std::string const& qualifiedName) const
{
    xmlChar* value = xmlTextReaderGetAttribute(m_impl->reader, OsXMLChars(qualifiedName));
    if (!value)
        return std::nullopt;
    std::string result = OsXMLString(value);
    xmlFree(value);
    return result;
}

std::optional<std::string> OsXMLStreamReader::attribute(std::string const& namespaceURI, std::string const& localName) const
{
    xmlChar* value = namespaceURI.empty()
        ? xmlTextReaderGetAttribute(m_impl->reader, OsXMLChars(localName))
        : xmlTextReaderGetAttributeNs(m_impl->reader, OsXMLChars(localName), OsXMLChars(namespaceURI));
    if (!value)
        return std::nullopt;
    std::string result = OsXMLString(value);
    xmlFree(value);
    return result;
}

bool OsXMLStreamReader::moveToFirstAttribute()
{
    return xmlTextReaderMoveToFirstAttribute(m_impl->reader) == 1;
}

bool OsXMLStreamReader::moveToNextAttribute()
{
    return xmlTextReaderMoveToNextAttribute(m_impl->reader) == 1;
}

bool OsXMLStreamReader::moveToElement()
{
    return xmlTextReaderMoveToElement(m_impl->reader) == 1;
}
