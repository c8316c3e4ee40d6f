#include "OsXMLWriter.h"

#include "OsAtomicFile.h"
#include "OsXMLParsingPrivate.h"

#include <libxml/xmlIO.h>
#include <libxml/xmlwriter.h>

struct OsXMLWriter::Impl {
    xmlTextWriterPtr writer { nullptr };
    Sink sink;
    std::string path;
    bool sinkFailed { false };
    bool finished { false };

    static int write(void* context, char const* buffer, int length)
    {
        auto& self = *static_cast<OsXMLWriter*>(context);
        if (length <= 0)
            return 0;
        if (self.m_impl->sink) {
            if (!self.m_impl->sink(std::string_view(buffer, size_t(length)))) {
                self.m_impl->sinkFailed = true;
                return -1;
            }
            return length;
        }
        self.m_data.insert(self.m_data.end(), buffer, buffer + length);
        return length;
    }
    static int close(void*) { return 0; }
};

OsXMLWriter::OsXMLWriter()
    : m_impl(std::make_unique<Impl>())
{
    OsXMLEnsureInitialized();
    xmlOutputBufferPtr out = xmlOutputBufferCreateIO(Impl::write, Impl::close, this, nullptr);
    if (out) {
        m_impl->writer = xmlNewTextWriter(out);
        if (!m_impl->writer)
            xmlOutputBufferClose(out);
    }
}

OsXMLWriter::~OsXMLWriter()
{
    OsXMLQuietScope quiet;
    if (m_impl->writer)
        xmlFreeTextWriter(m_impl->writer);
}

std::shared_ptr<OsXMLWriter> OsXMLWriter::createWithMemory()
{
    return std::shared_ptr<OsXMLWriter>(new OsXMLWriter);
}

std::shared_ptr<OsXMLWriter> OsXMLWriter::createWithSink(Sink sink)
{
    auto writer = std::shared_ptr<OsXMLWriter>(new OsXMLWriter);
    writer->m_impl->sink = std::move(sink);
    return writer;
}

std::shared_ptr<OsXMLWriter> OsXMLWriter::createWithFile(std::string path)
{
    auto writer = std::shared_ptr<OsXMLWriter>(new OsXMLWriter);
    writer->m_impl->path = std::move(path);
    return writer;
}

OsStatus OsXMLWriter::check(int result, char const* what)
{
    if (result >= 0 && !m_impl->sinkFailed)
        return {};
    std::string message = std::string("XML writer: ") + what + " failed";
    if (m_impl->sinkFailed)
        message += " (the output refused the bytes)";
    return OsXMLErrorMake(int64_t(OsXMLError::WriteFailed), message);
}

namespace OsXMLWriterDetail {

xmlChar const* optionalChars(std::string const& s)
{
    return s.empty() ? nullptr : OsXMLChars(s);
}

} // namespace OsXMLWriterDetail

#define OS_XML_WRITER_CHECK_OPEN() \
    OsXMLQuietScope quiet; \
    do { \
        if (!m_impl->writer || m_impl->finished) \
            return OsXMLErrorMake(int64_t(OsXMLError::WriteFailed), "XML writer: the writer is closed"); \
    } while (0)

OsStatus OsXMLWriter::startDocument(std::string const& version, std::string const& encoding, std::optional<bool> standalone)
{
    OS_XML_WRITER_CHECK_OPEN();
    char const* standaloneText = standalone ? (*standalone ? "yes" : "no") : nullptr;
    return check(xmlTextWriterStartDocument(m_impl->writer, version.empty() ? nullptr : version.c_str(),
                     encoding.empty() ? nullptr : encoding.c_str(), standaloneText),
        "starting the document");
}

OsStatus OsXMLWriter::endDocument()
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterEndDocument(m_impl->writer), "ending the document");
}

OsStatus OsXMLWriter::startElement(std::string const& name)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterStartElement(m_impl->writer, OsXMLChars(name)), "starting an element");
}

OsStatus OsXMLWriter::startElementNS(std::string const& prefix, std::string const& name, std::string const& namespaceURI)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterStartElementNS(m_impl->writer, OsXMLWriterDetail::optionalChars(prefix), OsXMLChars(name),
                     OsXMLWriterDetail::optionalChars(namespaceURI)),
        "starting an element");
}

OsStatus OsXMLWriter::endElement()
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterEndElement(m_impl->writer), "ending an element");
}

OsStatus OsXMLWriter::fullEndElement()
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterFullEndElement(m_impl->writer), "ending an element");
}

OsStatus OsXMLWriter::writeElement(std::string const& name, std::string const& content)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterWriteElement(m_impl->writer, OsXMLChars(name), OsXMLChars(content)), "writing an element");
}

OsStatus OsXMLWriter::writeAttribute(std::string const& name, std::string const& value)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterWriteAttribute(m_impl->writer, OsXMLChars(name), OsXMLChars(value)), "writing an attribute");
}

OsStatus OsXMLWriter::writeAttributeNS(std::string const& prefix, std::string const& name, std::string const& namespaceURI,
    std::string const& value)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterWriteAttributeNS(m_impl->writer, OsXMLWriterDetail::optionalChars(prefix), OsXMLChars(name),
                     OsXMLWriterDetail::optionalChars(namespaceURI), OsXMLChars(value)),
        "writing an attribute");
}

OsStatus OsXMLWriter::writeString(std::string const& text)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterWriteString(m_impl->writer, OsXMLChars(text)), "writing text");
}

OsStatus OsXMLWriter::writeRaw(std::string const& text)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterWriteRawLen(m_impl->writer, OsXMLChars(text), int(text.size())), "writing raw text");
}

OsStatus OsXMLWriter::writeCDATA(std::string const& text)
{
    OS_XML_WRITER_CHECK_OPEN();
    // "]]>" cannot appear inside one CDATA section: split it over two.
    std::string_view rest(text);
    while (true) {
        auto end = rest.find("]]>");
        std::string piece(rest.substr(0, end == std::string_view::npos ? rest.size() : end + 2));
        TRY(check(xmlTextWriterWriteCDATA(m_impl->writer, OsXMLChars(piece)), "writing CDATA"));
        if (end == std::string_view::npos)
            return {};
        rest.remove_prefix(end + 2);
    }
}

OsStatus OsXMLWriter::writeComment(std::string const& text)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterWriteComment(m_impl->writer, OsXMLChars(text)), "writing a comment");
}

OsStatus OsXMLWriter::writeProcessingInstruction(std::string const& target, std::string const& content)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterWritePI(m_impl->writer, OsXMLChars(target), OsXMLChars(content)), "writing a processing instruction");
}

OsStatus OsXMLWriter::writeDTD(std::string const& name, std::string const& publicID, std::string const& systemID,
    std::string const& subset)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterWriteDTD(m_impl->writer, OsXMLChars(name), OsXMLWriterDetail::optionalChars(publicID),
                     OsXMLWriterDetail::optionalChars(systemID), OsXMLWriterDetail::optionalChars(subset)),
        "writing a document type");
}

OsStatus OsXMLWriter::setIndent(bool indent)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterSetIndent(m_impl->writer, indent ? 1 : 0), "setting the indentation");
}

OsStatus OsXMLWriter::setIndentString(std::string const& indent)
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterSetIndentString(m_impl->writer, OsXMLChars(indent)), "setting the indentation");
}

OsStatus OsXMLWriter::flush()
{
    OS_XML_WRITER_CHECK_OPEN();
    return check(xmlTextWriterFlush(m_impl->writer), "flushing");
}

OsStatus OsXMLWriter::finish()
{
    OS_XML_WRITER_CHECK_OPEN();
    TRY(flush());
    m_impl->finished = true;
    if (!m_impl->path.empty())
        TRY(OsAtomicWriteFile(m_impl->path, m_data));
    return {};
}
