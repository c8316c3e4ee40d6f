#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

// One entry of a contents, landmarks or page list the builder writes into an
// NCX or an EPUB 3 navigation document.
struct OsTestEpubNavEntry {
    std::string label;                 // text, or markup for a nav document label ("<span>A</span>")
    std::string href;                  // empty: a label without link
    std::string type;                  // epub:type (nav) or NCX pageTarget type
    std::string value;                 // NCX pageTarget value
    std::string id;
    std::vector<OsTestEpubNavEntry> children;
};

// One "par" of a media-overlay document.
struct OsTestEpubSmilPar {
    std::string textSrc;
    std::string audioSrc;
    std::string clipBegin;
    std::string clipEnd;
    std::string id;
    std::string type;
};

// Builds small EPUB packages for tests: an unpacked folder or a zip (.epub)
// with "mimetype" first and stored. Starts as a valid EPUB 3 book with three
// chapters, an NCX and a navigation document; every part can be replaced,
// removed or broken on purpose.
class OsTestEpubBuilder {
public:
    OsTestEpubBuilder();

    // --- package document -------------------------------------------------
    OsTestEpubBuilder& setOpfPath(std::string path);          // "OEBPS/content.opf"
    std::string const& opfPath() const { return m_opfPath; }
    std::string opfFolder() const;                           // "OEBPS/"
    // Attributes of <package> beyond xmlns (unique-identifier, dir, prefix...).
    OsTestEpubBuilder& setPackageAttributes(std::string attributes);
    OsTestEpubBuilder& setVersion(std::string version);
    // Raw XML inside <metadata> (replaces the default title, creator, language, identifier).
    OsTestEpubBuilder& setMetadata(std::string xml);
    OsTestEpubBuilder& addMetadata(std::string xml);
    OsTestEpubBuilder& clearManifest();                       // also clears the spine
    // A manifest item; content is written to the package unless it is empty
    // and the href already has a file.
    OsTestEpubBuilder& addItem(std::string id, std::string href, std::string mediaType, std::string content = {},
        std::string extraAttributes = {});
    OsTestEpubBuilder& addItemref(std::string idref, std::string extraAttributes = {});
    OsTestEpubBuilder& setSpineAttributes(std::string attributes); // default toc="ncx"
    OsTestEpubBuilder& addGuideReference(std::string type, std::string href, std::string title = "x");
    // Replaces the whole generated package document.
    OsTestEpubBuilder& setOpfXML(std::string xml);

    // --- navigation ----------------------------------------------------------
    OsTestEpubBuilder& setNcx(std::vector<OsTestEpubNavEntry> navMap, std::vector<OsTestEpubNavEntry> pageList = {});
    OsTestEpubBuilder& setNavDocument(std::vector<OsTestEpubNavEntry> toc, std::vector<OsTestEpubNavEntry> pageList = {},
        std::vector<OsTestEpubNavEntry> landmarks = {}, std::string title = "Contents");
    static std::string ncxDocument(std::vector<OsTestEpubNavEntry> const& navMap, std::vector<OsTestEpubNavEntry> const& pageList);
    static std::string navDocument(std::vector<OsTestEpubNavEntry> const& toc, std::vector<OsTestEpubNavEntry> const& pageList,
        std::vector<OsTestEpubNavEntry> const& landmarks, std::string const& title);

    // --- other package files --------------------------------------------------
    static std::string smilDocument(std::vector<OsTestEpubSmilPar> const& pars, std::string const& seqAttributes = {});
    // platform name → option name → value
    static std::string displayOptionsDocument(std::map<std::string, std::map<std::string, std::string>> const& options);
    OsTestEpubBuilder& setDisplayOptions(std::map<std::string, std::map<std::string, std::string>> const& options);
    static std::string fixedLayoutPage(std::string const& viewportContent, std::string const& body = "<p>page</p>");
    static std::string chapter(std::string const& title, std::string const& body = {});
    // container-root path → encryption algorithm (the IDPF font obfuscation,
    // or a protected-book method such as "http://www.w3.org/2001/04/xmlenc#aes128-cbc").
    OsTestEpubBuilder& setEncryption(std::map<std::string, std::string> const& algorithmByPath);

    // --- raw files and breakage ------------------------------------------------
    OsTestEpubBuilder& setFile(std::string path, std::string content);
    OsTestEpubBuilder& removeFile(std::string const& path);
    OsTestEpubBuilder& setMimetype(std::string content);
    OsTestEpubBuilder& setContainerXML(std::string xml);
    // A container naming this package-document path (any text, "../x" welcome).
    OsTestEpubBuilder& setRootfilePath(std::string fullPath);
    OsTestEpubBuilder& breakContainer() { return removeFile("META-INF/container.xml"); }
    OsTestEpubBuilder& removePackageDocument();
    // A spine document listed in the manifest whose file is missing.
    OsTestEpubBuilder& removeSpineDocument(std::string const& href = "chapter2.xhtml");
    OsTestEpubBuilder& breakPackageDocumentXML();

    // --- output -----------------------------------------------------------------
    // The package document as it will be written.
    std::string opfXML() const;
    // Writes the unpacked package (folder created); false on an I/O error.
    bool writeFolder(std::filesystem::path const& folder) const;
    // Writes an .epub: mimetype first and stored, other members deflated
    // unless `deflate` is false.
    bool writeZip(std::filesystem::path const& file, bool deflate = true) const;
    // File paths inside the package, with their contents (opf included).
    std::map<std::string, std::string> files() const;

private:
    std::string m_opfPath { "OEBPS/content.opf" };
    std::string m_packageAttributes { "unique-identifier=\"bookid\"" };
    std::string m_version { "3.0" };
    std::string m_metadata;
    std::vector<std::string> m_manifestItems;
    std::vector<std::string> m_itemrefs;
    std::string m_spineAttributes { "toc=\"ncx\"" };
    std::vector<std::string> m_guide;
    std::optional<std::string> m_opfOverride;
    bool m_opfRemoved { false };
    std::map<std::string, std::string> m_files;       // package-root path → content
    std::vector<std::string> m_fileOrder;
};
