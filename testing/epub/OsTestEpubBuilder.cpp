#include "OsTestEpubBuilder.h"
#include "OsStringUtilities.h"

#include "OsTestZipWriter.h"

#include <fstream>
#include <functional>

namespace OsTestEpubBuilderDetail {
std::string attribute(char const* name, std::string const& value)
{
    if (value.empty())
        return {};
    return std::string(" ") + name + "=\"" + OsEscapedMarkupText(value) + "\"";
}

std::string containerFor(std::string const& fullPath)
{
    return "<?xml version=\"1.0\"?>\n"
           "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
           "  <rootfiles>\n"
           "    <rootfile full-path=\"" + OsEscapedMarkupText(fullPath) + "\" media-type=\"application/oebps-package+xml\"/>\n"
           "  </rootfiles>\n"
           "</container>\n";
}
} // namespace OsTestEpubBuilderDetail

OsTestEpubBuilder::OsTestEpubBuilder()
{
    using namespace OsTestEpubBuilderDetail;
    setMimetype("application/epub+zip");
    setRootfilePath(m_opfPath);
    m_metadata = "    <dc:title>Test Book</dc:title>\n"
                 "    <dc:creator>Ann Author</dc:creator>\n"
                 "    <dc:language>en</dc:language>\n"
                 "    <dc:identifier id=\"bookid\">urn:uuid:12345678-1234-1234-1234-123456789abc</dc:identifier>\n"
                 "    <meta property=\"dcterms:modified\">2024-01-01T00:00:00Z</meta>\n";
    for (int i = 1; i <= 3; ++i) {
        std::string n = std::to_string(i);
        addItem("chapter" + n, "chapter" + n + ".xhtml", "application/xhtml+xml", chapter("Chapter " + n));
        addItemref("chapter" + n);
    }
    setNcx({ { "Chapter 1", "chapter1.xhtml" }, { "Chapter 2", "chapter2.xhtml" }, { "Chapter 3", "chapter3.xhtml" } });
    setNavDocument({ { "Chapter 1", "chapter1.xhtml" }, { "Chapter 2", "chapter2.xhtml" }, { "Chapter 3", "chapter3.xhtml" } });
}

OsTestEpubBuilder& OsTestEpubBuilder::setOpfPath(std::string path)
{
    m_opfPath = std::move(path);
    return setRootfilePath(m_opfPath);
}

std::string OsTestEpubBuilder::opfFolder() const
{
    auto slash = m_opfPath.rfind('/');
    return slash == std::string::npos ? std::string() : m_opfPath.substr(0, slash + 1);
}

OsTestEpubBuilder& OsTestEpubBuilder::setPackageAttributes(std::string attributes) { m_packageAttributes = std::move(attributes); return *this; }
OsTestEpubBuilder& OsTestEpubBuilder::setVersion(std::string version) { m_version = std::move(version); return *this; }
OsTestEpubBuilder& OsTestEpubBuilder::setMetadata(std::string xml) { m_metadata = std::move(xml); return *this; }
OsTestEpubBuilder& OsTestEpubBuilder::addMetadata(std::string xml) { m_metadata += xml + "\n"; return *this; }
OsTestEpubBuilder& OsTestEpubBuilder::setSpineAttributes(std::string attributes) { m_spineAttributes = std::move(attributes); return *this; }
OsTestEpubBuilder& OsTestEpubBuilder::setOpfXML(std::string xml) { m_opfOverride = std::move(xml); return *this; }

OsTestEpubBuilder& OsTestEpubBuilder::clearManifest()
{
    m_manifestItems.clear();
    m_itemrefs.clear();
    return *this;
}

OsTestEpubBuilder& OsTestEpubBuilder::addItem(std::string id, std::string href, std::string mediaType, std::string content,
    std::string extraAttributes)
{
    using namespace OsTestEpubBuilderDetail;
    m_manifestItems.push_back("    <item id=\"" + OsEscapedMarkupText(id) + "\" href=\"" + OsEscapedMarkupText(href) + "\" media-type=\""
        + OsEscapedMarkupText(mediaType) + "\"" + (extraAttributes.empty() ? "" : " " + extraAttributes) + "/>");
    if (!content.empty())
        setFile(opfFolder() + href, std::move(content));
    return *this;
}

OsTestEpubBuilder& OsTestEpubBuilder::addItemref(std::string idref, std::string extraAttributes)
{
    m_itemrefs.push_back("    <itemref idref=\"" + OsEscapedMarkupText(idref) + "\""
        + (extraAttributes.empty() ? "" : " " + extraAttributes) + "/>");
    return *this;
}

OsTestEpubBuilder& OsTestEpubBuilder::addGuideReference(std::string type, std::string href, std::string title)
{
    using namespace OsTestEpubBuilderDetail;
    m_guide.push_back("    <reference type=\"" + OsEscapedMarkupText(type) + "\" title=\"" + OsEscapedMarkupText(title) + "\" href=\""
        + OsEscapedMarkupText(href) + "\"/>");
    return *this;
}

OsTestEpubBuilder& OsTestEpubBuilder::setNcx(std::vector<OsTestEpubNavEntry> navMap, std::vector<OsTestEpubNavEntry> pageList)
{
    std::string needle = "id=\"ncx\"";
    bool declared = false;
    for (auto const& item : m_manifestItems)
        declared = declared || item.find(needle) != std::string::npos;
    if (!declared)
        m_manifestItems.insert(m_manifestItems.begin(),
            "    <item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>");
    return setFile(opfFolder() + "toc.ncx", ncxDocument(navMap, pageList));
}

OsTestEpubBuilder& OsTestEpubBuilder::setNavDocument(std::vector<OsTestEpubNavEntry> toc, std::vector<OsTestEpubNavEntry> pageList,
    std::vector<OsTestEpubNavEntry> landmarks, std::string title)
{
    bool declared = false;
    for (auto const& item : m_manifestItems)
        declared = declared || item.find("id=\"nav\"") != std::string::npos;
    if (!declared)
        m_manifestItems.insert(m_manifestItems.begin(),
            "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>");
    return setFile(opfFolder() + "nav.xhtml", navDocument(toc, pageList, landmarks, title));
}

std::string OsTestEpubBuilder::ncxDocument(std::vector<OsTestEpubNavEntry> const& navMap, std::vector<OsTestEpubNavEntry> const& pageList)
{
    using namespace OsTestEpubBuilderDetail;
    int order = 0;
    std::function<void(std::string&, OsTestEpubNavEntry const&, std::string const&)> point;
    point = [&](std::string& out, OsTestEpubNavEntry const& entry, std::string const& indent) {
        std::string id = entry.id.empty() ? "np" + std::to_string(++order) : entry.id;
        out += indent + "<navPoint id=\"" + OsEscapedMarkupText(id) + "\" playOrder=\"" + std::to_string(order) + "\""
            + attribute("class", entry.type) + ">\n";
        out += indent + "  <navLabel><text>" + OsEscapedMarkupText(entry.label) + "</text></navLabel>\n";
        if (!entry.href.empty())
            out += indent + "  <content src=\"" + OsEscapedMarkupText(entry.href) + "\"/>\n";
        for (auto const& child : entry.children)
            point(out, child, indent + "  ");
        out += indent + "</navPoint>\n";
    };
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\">\n"
                      "  <head><meta name=\"dtb:uid\" content=\"x\"/></head>\n"
                      "  <docTitle><text>Test Book</text></docTitle>\n"
                      "  <navMap>\n";
    for (auto const& entry : navMap)
        point(out, entry, "    ");
    out += "  </navMap>\n";
    if (!pageList.empty()) {
        out += "  <pageList>\n";
        for (auto const& page : pageList) {
            out += "    <pageTarget" + attribute("id", page.id) + attribute("type", page.type) + attribute("value", page.value) + ">\n";
            out += "      <navLabel><text>" + OsEscapedMarkupText(page.label) + "</text></navLabel>\n";
            if (!page.href.empty())
                out += "      <content src=\"" + OsEscapedMarkupText(page.href) + "\"/>\n";
            out += "    </pageTarget>\n";
        }
        out += "  </pageList>\n";
    }
    out += "</ncx>\n";
    return out;
}

std::string OsTestEpubBuilder::navDocument(std::vector<OsTestEpubNavEntry> const& toc, std::vector<OsTestEpubNavEntry> const& pageList,
    std::vector<OsTestEpubNavEntry> const& landmarks, std::string const& title)
{
    using namespace OsTestEpubBuilderDetail;
    std::function<void(std::string&, std::vector<OsTestEpubNavEntry> const&, std::string const&)> list;
    list = [&](std::string& out, std::vector<OsTestEpubNavEntry> const& entries, std::string const& indent) {
        out += indent + "<ol>\n";
        for (auto const& entry : entries) {
            out += indent + "  <li" + attribute("id", entry.id) + ">";
            // Labels are markup on purpose (spans, ruby, gaiji images).
            if (entry.href.empty())
                out += "<span>" + entry.label + "</span>";
            else
                out += "<a href=\"" + OsEscapedMarkupText(entry.href) + "\"" + attribute("epub:type", entry.type) + ">" + entry.label + "</a>";
            if (!entry.children.empty()) {
                out += "\n";
                list(out, entry.children, indent + "    ");
                out += indent + "  ";
            }
            out += "</li>\n";
        }
        out += indent + "</ol>\n";
    };
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
                      "<head><title>" + OsEscapedMarkupText(title) + "</title></head>\n"
                      "<body>\n"
                      "  <nav epub:type=\"toc\" id=\"toc\">\n"
                      "    <h1>" + OsEscapedMarkupText(title) + "</h1>\n";
    list(out, toc, "    ");
    out += "  </nav>\n";
    if (!pageList.empty()) {
        out += "  <nav epub:type=\"page-list\" hidden=\"\">\n";
        list(out, pageList, "    ");
        out += "  </nav>\n";
    }
    if (!landmarks.empty()) {
        out += "  <nav epub:type=\"landmarks\" hidden=\"\">\n";
        list(out, landmarks, "    ");
        out += "  </nav>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

std::string OsTestEpubBuilder::smilDocument(std::vector<OsTestEpubSmilPar> const& pars, std::string const& seqAttributes)
{
    using namespace OsTestEpubBuilderDetail;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<smil xmlns=\"http://www.w3.org/ns/SMIL\" xmlns:epub=\"http://www.idpf.org/2007/ops\" version=\"3.0\">\n"
                      "  <body>\n"
                      "    <seq" + (seqAttributes.empty() ? "" : " " + seqAttributes) + ">\n";
    for (auto const& par : pars) {
        out += "      <par" + attribute("id", par.id) + attribute("epub:type", par.type) + ">\n";
        if (!par.textSrc.empty())
            out += "        <text src=\"" + OsEscapedMarkupText(par.textSrc) + "\"/>\n";
        if (!par.audioSrc.empty())
            out += "        <audio src=\"" + OsEscapedMarkupText(par.audioSrc) + "\"" + attribute("clipBegin", par.clipBegin)
                + attribute("clipEnd", par.clipEnd) + "/>\n";
        out += "      </par>\n";
    }
    out += "    </seq>\n  </body>\n</smil>\n";
    return out;
}

std::string OsTestEpubBuilder::displayOptionsDocument(std::map<std::string, std::map<std::string, std::string>> const& options)
{
    using namespace OsTestEpubBuilderDetail;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display_options>\n";
    for (auto const& [platform, values] : options) {
        out += "  <platform name=\"" + OsEscapedMarkupText(platform) + "\">\n";
        for (auto const& [name, value] : values)
            out += "    <option name=\"" + OsEscapedMarkupText(name) + "\">" + OsEscapedMarkupText(value) + "</option>\n";
        out += "  </platform>\n";
    }
    out += "</display_options>\n";
    return out;
}

OsTestEpubBuilder& OsTestEpubBuilder::setDisplayOptions(std::map<std::string, std::map<std::string, std::string>> const& options)
{
    return setFile("META-INF/com.kestrane.folira.display-options.xml", displayOptionsDocument(options));
}

std::string OsTestEpubBuilder::fixedLayoutPage(std::string const& viewportContent, std::string const& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><title>Page</title>\n"
           "<meta name=\"viewport\" content=\"" + OsEscapedMarkupText(viewportContent) + "\"/>\n"
           "</head>\n<body>" + body + "</body>\n</html>\n";
}

std::string OsTestEpubBuilder::chapter(std::string const& title, std::string const& body)
{
    using namespace OsTestEpubBuilderDetail;
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n<head><title>" + OsEscapedMarkupText(title) + "</title></head>\n"
           "<body><h1>" + OsEscapedMarkupText(title) + "</h1>" + (body.empty() ? "<p>Text of " + OsEscapedMarkupText(title) + ".</p>" : body)
        + "</body>\n</html>\n";
}

OsTestEpubBuilder& OsTestEpubBuilder::setEncryption(std::map<std::string, std::string> const& algorithmByPath)
{
    using namespace OsTestEpubBuilderDetail;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\" "
                      "xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\">\n";
    for (auto const& [path, algorithm] : algorithmByPath) {
        out += "  <enc:EncryptedData>\n"
               "    <enc:EncryptionMethod Algorithm=\"" + OsEscapedMarkupText(algorithm) + "\"/>\n"
               "    <enc:CipherData><enc:CipherReference URI=\"" + OsEscapedMarkupText(path) + "\"/></enc:CipherData>\n"
               "  </enc:EncryptedData>\n";
    }
    out += "</encryption>\n";
    return setFile("META-INF/encryption.xml", out);
}

OsTestEpubBuilder& OsTestEpubBuilder::setFile(std::string path, std::string content)
{
    if (!m_files.count(path))
        m_fileOrder.push_back(path);
    m_files[path] = std::move(content);
    return *this;
}

OsTestEpubBuilder& OsTestEpubBuilder::removeFile(std::string const& path)
{
    m_files.erase(path);
    std::erase(m_fileOrder, path);
    return *this;
}

OsTestEpubBuilder& OsTestEpubBuilder::setMimetype(std::string content) { return setFile("mimetype", std::move(content)); }
OsTestEpubBuilder& OsTestEpubBuilder::setContainerXML(std::string xml) { return setFile("META-INF/container.xml", std::move(xml)); }
OsTestEpubBuilder& OsTestEpubBuilder::setRootfilePath(std::string fullPath)
{
    return setContainerXML(OsTestEpubBuilderDetail::containerFor(fullPath));
}

OsTestEpubBuilder& OsTestEpubBuilder::removePackageDocument()
{
    m_opfRemoved = true;
    return *this;
}

OsTestEpubBuilder& OsTestEpubBuilder::removeSpineDocument(std::string const& href)
{
    return removeFile(opfFolder() + href);
}

OsTestEpubBuilder& OsTestEpubBuilder::breakPackageDocumentXML()
{
    std::string xml = opfXML();
    xml.resize(xml.size() / 2);
    xml += "<unclosed";
    return setOpfXML(xml);
}

std::string OsTestEpubBuilder::opfXML() const
{
    if (m_opfOverride)
        return *m_opfOverride;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"" + m_version + "\" " + m_packageAttributes + ">\n"
                      "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:opf=\"http://www.idpf.org/2007/opf\">\n"
        + m_metadata + "  </metadata>\n  <manifest>\n";
    for (auto const& item : m_manifestItems)
        out += item + "\n";
    out += "  </manifest>\n  <spine" + (m_spineAttributes.empty() ? "" : " " + m_spineAttributes) + ">\n";
    for (auto const& itemref : m_itemrefs)
        out += itemref + "\n";
    out += "  </spine>\n";
    if (!m_guide.empty()) {
        out += "  <guide>\n";
        for (auto const& reference : m_guide)
            out += reference + "\n";
        out += "  </guide>\n";
    }
    out += "</package>\n";
    return out;
}

std::map<std::string, std::string> OsTestEpubBuilder::files() const
{
    auto all = m_files;
    if (!m_opfRemoved)
        all[m_opfPath] = opfXML();
    return all;
}

bool OsTestEpubBuilder::writeFolder(std::filesystem::path const& folder) const
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error)
        return false;
    for (auto const& [path, content] : files()) {
        auto target = folder / path;
        std::filesystem::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        if (!out)
            return false;
    }
    return true;
}

bool OsTestEpubBuilder::writeZip(std::filesystem::path const& file, bool deflate) const
{
    OsTestZipWriter zip;
    auto all = files();
    if (auto it = all.find("mimetype"); it != all.end()) {
        zip.addStored("mimetype", it->second);
        all.erase(it);
    }
    for (auto const& [path, content] : all) {
        if (deflate)
            zip.addDeflated(path, content);
        else
            zip.addStored(path, content);
    }
    return zip.writeToFile(file);
}
