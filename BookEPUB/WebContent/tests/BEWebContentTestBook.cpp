#include "BEWebContentTestBook.h"

#include "OsDigest.h"
#include "OsImage.h"

OsData BETestObfuscateIDPF(OsData font, std::string const& identifier)
{
    auto key = OsDigest(OsDigestAlgorithm::SHA1, std::string_view(identifier));
    for (size_t i = 0; i < std::min<size_t>(1040, font.size()); ++i)
        font[i] ^= key[i % key.size()];
    return font;
}

OsData BETestObfuscateAdobe(OsData font, std::string const& uuid)
{
    OsData key;
    std::string hex;
    for (char c : uuid.substr(uuid.rfind(':') + 1)) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            hex += c;
    }
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        key.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    for (size_t i = 0; i < std::min<size_t>(1024, font.size()); ++i)
        font[i] ^= key[i % key.size()];
    return font;
}

std::string BETestChapter(int number)
{
    std::string n = std::to_string(number);
    std::string body;
    body += "<h1 id=\"title" + n + "\">Chapter " + n + "</h1>\n";
    body += "<p id=\"p1\">First paragraph of chapter " + n + " with <a id=\"note-ref\" href=\"#note\">a link</a> and more words.</p>\n";
    body += "<p id=\"p2\">Second <em>emphasised</em> paragraph, long enough to wrap across the page at least once or twice "
            "when the view is narrow.</p>\n";
    body += "<table id=\"table1\"><tr><td>a1</td><td>b1</td></tr><tr><td>a2</td><td>b2</td></tr></table>\n";
    body += "<p><img id=\"image1\" src=\"images/picture.png\" alt=\"A picture\"/></p>\n";
    body += "<p id=\"note\">The note.</p>\n";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
           "xmlns:epub=\"http://www.idpf.org/2007/ops\"><head><title>Chapter " + n
        + "</title><link rel=\"stylesheet\" href=\"style.css\"/></head>\n<body>\n" + body + "</body></html>";
}

void BETestAddFixtureChapters(BEWebContentTestBook& book)
{
    for (int i = 1; i <= 3; ++i)
        book.add("chapter" + std::to_string(i) + ".xhtml", BETestChapter(i), "application/xhtml+xml");
    book.add("style.css",
        "@font-face { font-family: 'BookFont'; src: url('fonts/book.ttf'); }\n"
        "body { font-family: 'BookFont', serif; margin: 0; }\n",
        "text/css");
    auto png = OsImage::imageWithBitmap(OsBitmap::make(64, 48)).pngData();
    book.add("images/picture.png", png.value(), "image/png");
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    OsData font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (font.empty())
        font = BETestPattern(4000);
    book.add("fonts/book.ttf", BETestObfuscateIDPF(font, book.epubId), "font/ttf", "http://www.idpf.org/2008/embedding");
}
