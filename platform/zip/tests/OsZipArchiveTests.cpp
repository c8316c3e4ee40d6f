#include "OsZipArchive.h"

#include "OsTestSupport.h"
#include "OsTestZipWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace OsZipArchiveTestsDetail {

OsData bytes(std::string_view s)
{
    return OsData(s.begin(), s.end());
}

// Text that compresses like book content, but not to nothing.
OsData sampleText(size_t size, uint32_t seed = 7)
{
    static char const* words[] = { "the ", "reader ", "turned ", "a ", "page ", "and ", "<p>", "</p>\n", "quietly ", "book " };
    std::mt19937 random(seed);
    OsData out;
    while (out.size() < size) {
        std::string_view w = words[random() % 10];
        out.insert(out.end(), w.begin(), w.end());
    }
    out.resize(size);
    return out;
}

std::shared_ptr<OsZipArchive> openWritten(OsTestZipWriter const& writer, std::string const& name = "a.zip")
{
    auto path = OsTestMakeTemporaryFolder("zip") / name;
    EXPECT_TRUE(writer.writeToFile(path));
    auto archive = OsZipArchive::open(path.string());
    EXPECT_TRUE(archive) << archive.error().description();
    return archive.valueOr(nullptr);
}

std::string text(OsData const& d)
{
    return std::string(d.begin(), d.end());
}

} // namespace OsZipArchiveTestsDetail


TEST(OsZipArchive, ReadsMembersOfEveryLayout)
{
    auto book = OsZipArchiveTestsDetail::sampleText(300'000);
    struct Case {
        char const* name;
        std::function<void(OsTestZipWriter&)> tweak;
    };
    Case cases[] = {
        { "plain", [](OsTestZipWriter&) { } },
        { "data descriptors", [](OsTestZipWriter& w) { for (auto& m : w.members()) m.dataDescriptor = true; } },
        { "ZIP64 fields and end records",
            [](OsTestZipWriter& w) {
                for (auto& m : w.members())
                    m.zip64 = true;
                w.setZip64EndRecords(true);
            } },
        { "prepended stub and comment",
            [](OsTestZipWriter& w) {
                w.setPrefix(OsData(1000, 'M'));
                w.setComment("PK\x05\x06 is not the end record");
            } },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsTestZipWriter writer;
        writer.addStored("mimetype", "application/epub+zip")
            .addDirectory("OEBPS")
            .addDeflated("OEBPS/chapter.xhtml", book)
            .addStored("OEBPS/empty.css", "")
            .addDeflated("OEBPS/empty-deflated.css", "");
        c.tweak(writer);
        auto archive = OsZipArchiveTestsDetail::openWritten(writer);
        ASSERT_TRUE(archive);
        ASSERT_EQ(archive->entries().size(), 5u);
        auto const& chapter = archive->entries()[2];
        EXPECT_EQ(chapter.name, "OEBPS/chapter.xhtml");
        EXPECT_EQ(chapter.method, OsZipEntry::methodDeflated);
        EXPECT_EQ(chapter.uncompressedSize, book.size());
        EXPECT_LT(chapter.compressedSize, book.size());
        EXPECT_EQ(chapter.crc32, OsTestZipWriter::crc32(book));
        EXPECT_TRUE(archive->entries()[1].isDirectory());
        EXPECT_FALSE(chapter.isDirectory());

        auto mimetype = archive->dataForEntryNamed("mimetype");
        ASSERT_TRUE(mimetype) << mimetype.error().description();
        EXPECT_EQ(OsZipArchiveTestsDetail::text(*mimetype), "application/epub+zip");
        auto content = archive->dataForEntry(chapter);
        ASSERT_TRUE(content) << content.error().description();
        EXPECT_EQ(*content, book);
        for (auto empty : { "OEBPS/empty.css", "OEBPS/empty-deflated.css" }) {
            auto data = archive->dataForEntryNamed(empty);
            ASSERT_TRUE(data) << data.error().description();
            EXPECT_TRUE(data->empty());
        }
    }
}

TEST(OsZipArchive, MemberNamesAndAttributes)
{
    OsTestZipMember flagged;
    flagged.name = "caf\xC3\xA9/utf8-flag.txt";
    flagged.extraFlags = 1 << 11;
    OsTestZipMember cp437;
    cp437.name = "caf\x82 \x9C.txt"; // é and £ in code page 437
    OsTestZipMember unflaggedUTF8;
    unflaggedUTF8.name = "\xE6\x9B\xB8.txt";
    OsTestZipMember unicodeField;
    unicodeField.name = "old-name.txt";
    {
        std::string utf8 = "new-\xC3\xB1.txt";
        OsData field { 0x75, 0x70 };
        uint16_t size = uint16_t(5 + utf8.size());
        field.push_back(uint8_t(size));
        field.push_back(uint8_t(size >> 8));
        field.push_back(1);
        uint32_t crc = OsTestZipWriter::crc32(OsZipArchiveTestsDetail::bytes(unicodeField.name));
        for (int i = 0; i < 4; ++i)
            field.push_back(uint8_t(crc >> (8 * i)));
        field.insert(field.end(), utf8.begin(), utf8.end());
        unicodeField.extraField = field;
    }
    OsTestZipMember timed;
    timed.name = "timed.txt";
    timed.dosDate = uint16_t(((2021 - 1980) << 9) | (3 << 5) | 14);
    timed.dosTime = uint16_t((15 << 11) | (9 << 5) | (26 / 2));

    OsTestZipWriter writer;
    writer.add(flagged).add(cp437).add(unflaggedUTF8).add(unicodeField).add(timed).addSymlink("link", "target/file");
    auto archive = OsZipArchiveTestsDetail::openWritten(writer);
    ASSERT_TRUE(archive);
    auto const& entries = archive->entries();
    EXPECT_EQ(entries[0].name, "caf\xC3\xA9/utf8-flag.txt");
    EXPECT_EQ(entries[1].name, "caf\xC3\xA9 \xC2\xA3.txt");
    EXPECT_EQ(entries[2].name, "\xE6\x9B\xB8.txt");
    EXPECT_EQ(entries[3].name, "new-\xC3\xB1.txt");
    EXPECT_TRUE(archive->entryNamed("new-\xC3\xB1.txt"));
    EXPECT_FALSE(archive->entryNamed("old-name.txt"));

    std::tm local {};
    local.tm_year = 121;
    local.tm_mon = 2;
    local.tm_mday = 14;
    local.tm_hour = 15;
    local.tm_min = 9;
    local.tm_sec = 26;
    local.tm_isdst = -1;
    EXPECT_EQ(entries[4].modificationDate.timeIntervalSince1970(), double(std::mktime(&local)));

    EXPECT_TRUE(entries[5].isSymbolicLink());
    EXPECT_FALSE(entries[4].isSymbolicLink());
    EXPECT_EQ(entries[4].unixMode() & 0777, 0644u);
    EXPECT_EQ(OsZipArchiveTestsDetail::text(*archive->dataForEntry(entries[5])), "target/file");
}

TEST(OsZipArchive, DamagedMembersAreRefused)
{
    auto content = OsZipArchiveTestsDetail::sampleText(50'000);
    struct Case {
        char const* name;
        std::function<void(OsTestZipMember&)> damage;
        OsZipError expected;
    };
    Case cases[] = {
        { "wrong CRC, deflated", [](OsTestZipMember& m) { m.crc = 0x12345678; }, OsZipError::BadCRC },
        { "wrong CRC, stored",
            [](OsTestZipMember& m) {
                m.method = OsTestZipMember::Method::Stored;
                m.crc = 1;
            },
            OsZipError::BadCRC },
        { "inflates to more than declared", [](OsTestZipMember& m) { m.uncompressedSize = 1000; }, OsZipError::SizeMismatch },
        { "inflates to less than declared", [](OsTestZipMember& m) { m.uncompressedSize = 60'000; }, OsZipError::SizeMismatch },
        { "stored sizes disagree",
            [](OsTestZipMember& m) {
                m.method = OsTestZipMember::Method::Stored;
                m.uncompressedSize = 10;
            },
            OsZipError::SizeMismatch },
        { "unsupported method", [](OsTestZipMember& m) { m.methodCode = 12; }, OsZipError::UnsupportedMethod },
        { "encrypted", [](OsTestZipMember& m) { m.extraFlags = 1; }, OsZipError::UnsupportedMethod },
        { "compressed size runs past the members", [](OsTestZipMember& m) { m.compressedSize = 10'000'000; }, OsZipError::Truncated },
        { "compressed data cut short", [](OsTestZipMember& m) { m.compressedSize = 100; }, OsZipError::Truncated },
        { "garbage instead of deflate data",
            [](OsTestZipMember& m) {
                m.method = OsTestZipMember::Method::Stored;
                m.methodCode = 8;
                m.data = OsData(500, 0xFF);
            },
            OsZipError::Corrupt },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        OsTestZipMember member;
        member.name = "member.xhtml";
        member.data = content;
        c.damage(member);
        OsTestZipWriter writer;
        writer.add(member).addStored("after", "x");
        auto archive = OsZipArchiveTestsDetail::openWritten(writer);
        ASSERT_TRUE(archive);
        auto const& entry = archive->entries()[0];

        auto whole = archive->dataForEntry(entry);
        ASSERT_FALSE(whole);
        EXPECT_TRUE(whole.error().is(OsZipErrorDomain, int64_t(c.expected))) << whole.error().description();
        EXPECT_EQ(whole.error().userInfo()[OsZipEntryNameKey].stringValue(), "member.xhtml");

        size_t handedOut = 0;
        auto streamed = archive->readEntry(entry, [&](uint8_t const*, size_t n) {
            handedOut += n;
            return true;
        });
        ASSERT_FALSE(streamed);
        EXPECT_TRUE(streamed.error().is(OsZipErrorDomain, int64_t(c.expected)));
        EXPECT_LE(handedOut, entry.uncompressedSize) << "never more than declared";

        auto file = OsTestMakeTemporaryFolder("zip-out") / "member.xhtml";
        EXPECT_FALSE(archive->extractEntryToFile(entry, file.string()));
        EXPECT_FALSE(std::filesystem::exists(file));
        EXPECT_TRUE(std::filesystem::is_empty(file.parent_path())) << "no temporary file left";

        EXPECT_TRUE(archive->dataForEntryNamed("after")) << "other members stay readable";
    }
}

TEST(OsZipArchive, DamagedArchivesAreRefused)
{
    OsTestZipWriter writer;
    writer.addStored("mimetype", "application/epub+zip").addDeflated("a.xhtml", OsZipArchiveTestsDetail::sampleText(20'000));
    auto whole = writer.data();
    auto folder = OsTestMakeTemporaryFolder("zip-bad");
    std::filesystem::create_directory(folder / "a-folder.zip");

    struct Case {
        char const* name;
        OsData contents;
        OsZipError expected;
    };
    Case cases[] = {
        { "text file", OsZipArchiveTestsDetail::bytes("just some text, not an archive"), OsZipError::NotAZip },
        { "empty file", {}, OsZipError::NotAZip },
        { "cut in the members", writer.truncated(whole.size() / 2), OsZipError::Truncated },
        { "cut in the end record", writer.truncated(whole.size() - 5), OsZipError::Truncated },
    };
    int n = 0;
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto path = folder / ("case" + std::to_string(n++) + ".zip");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<char const*>(c.contents.data()), std::streamsize(c.contents.size()));
        auto archive = OsZipArchive::open(path.string());
        ASSERT_FALSE(archive);
        EXPECT_TRUE(archive.error().is(OsZipErrorDomain, int64_t(c.expected))) << archive.error().description();
        EXPECT_FALSE(OsZipArchive::isZipArchiveAtPath(path.string()));
    }
    auto directory = OsZipArchive::open((folder / "a-folder.zip").string());
    ASSERT_FALSE(directory);
    EXPECT_TRUE(directory.error().is(OsZipErrorDomain, int64_t(OsZipError::NotAZip)));
    auto missing = OsZipArchive::open((folder / "missing.zip").string());
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().is(OsZipErrorDomain, int64_t(OsZipError::IOError)));
    ASSERT_TRUE(missing.error().underlyingError());
    EXPECT_EQ(missing.error().underlyingError()->code(), ENOENT);
}

TEST(OsZipArchive, RangeReads)
{
    auto content = OsZipArchiveTestsDetail::sampleText(1'000'000, 11);
    OsTestZipWriter writer;
    writer.addDeflated("deflated.xhtml", content).addStored("stored.jpg", content);
    OsTestZipMember broken;
    broken.name = "broken.xhtml";
    broken.data = content;
    broken.crc = 0xDEADBEEF;
    writer.add(broken);
    auto archive = OsZipArchiveTestsDetail::openWritten(writer);
    ASSERT_TRUE(archive);

    for (auto name : { "deflated.xhtml", "stored.jpg" }) {
        SCOPED_TRACE(name);
        auto const& entry = *archive->entryNamed(name);
        // In order, as a media element or a paging reader asks.
        OsData joined;
        for (uint64_t offset = 0; offset < content.size(); offset += 65'536) {
            auto range = archive->readRange(entry, offset, 65'536);
            ASSERT_TRUE(range) << range.error().description();
            joined.insert(joined.end(), range->begin(), range->end());
        }
        EXPECT_EQ(joined, content);
        // Out of order, overlapping, clipped at the end.
        std::pair<uint64_t, uint64_t> ranges[] = { { 900'000, 200'000 }, { 10, 5 }, { 500'000, 1 }, { 0, 0 }, { 999'999, 10 }, { 1'000'000, 10 } };
        for (auto [offset, length] : ranges) {
            auto range = archive->readRange(entry, offset, length);
            ASSERT_TRUE(range) << range.error().description();
            uint64_t expectedLength = std::min<uint64_t>(length, content.size() - offset);
            ASSERT_EQ(range->size(), expectedLength);
            EXPECT_TRUE(std::equal(range->begin(), range->end(), content.begin() + long(offset)));
        }
        auto past = archive->readRange(entry, 1'000'001, 1);
        EXPECT_FALSE(past);
    }

    // Tiny ranges of a member that ends in a long repeat: the last bytes
    // come out of inflate after the input is all used.
    std::string repeated = std::string(5000, 'a') + "xyz1";
    OsTestZipWriter small;
    small.addDeflated("repeat.txt", repeated);
    auto smallArchive = OsZipArchiveTestsDetail::openWritten(small, "small.zip");
    ASSERT_TRUE(smallArchive);
    std::string joined;
    for (uint64_t offset = 0; offset < repeated.size(); ++offset) {
        auto range = smallArchive->readRange(smallArchive->entries()[0], offset, 1);
        ASSERT_TRUE(range) << range.error().description();
        joined.append(range->begin(), range->end());
    }
    EXPECT_EQ(joined, repeated);

    auto const& brokenEntry = *archive->entryNamed("broken.xhtml");
    EXPECT_TRUE(archive->readRange(brokenEntry, 0, 1000)) << "a range cannot be checked on its own";
    OsStatus last;
    for (uint64_t offset = 0; offset < content.size(); offset += 100'000) {
        auto range = archive->readRange(brokenEntry, offset, 100'000);
        last = range ? OsStatus() : OsStatus(range.error());
    }
    ASSERT_FALSE(last) << "reading up to the end checks the CRC";
    EXPECT_TRUE(last.error().is(OsZipErrorDomain, int64_t(OsZipError::BadCRC)));
}

TEST(OsZipArchive, ExtractsOneMemberToAFile)
{
    auto content = OsZipArchiveTestsDetail::sampleText(70'000);
    OsTestZipWriter writer;
    writer.addDeflated("OEBPS/cover.xhtml", content).addDirectory("OEBPS");
    auto archive = OsZipArchiveTestsDetail::openWritten(writer);
    ASSERT_TRUE(archive);
    auto folder = OsTestMakeTemporaryFolder("zip-one");
    auto path = folder / "cover.xhtml";
    std::ofstream(path) << "old";
    ASSERT_TRUE(archive->extractEntryToFile(archive->entries()[0], path.string()));
    std::ifstream in(path, std::ios::binary);
    OsData written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, content);
    EXPECT_FALSE(archive->extractEntryToFile(archive->entries()[1], (folder / "dir").string()));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1);
}

TEST(OsZipArchive, ThreadsShareOneArchive)
{
    OsTestZipWriter writer;
    std::vector<OsData> contents;
    for (int i = 0; i < 4; ++i) {
        contents.push_back(OsZipArchiveTestsDetail::sampleText(300'000, uint32_t(100 + i)));
        writer.addDeflated("chapter" + std::to_string(i) + ".xhtml", contents.back());
    }
    auto archive = OsZipArchiveTestsDetail::openWritten(writer);
    ASSERT_TRUE(archive);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches { 0 };
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            auto const& entry = archive->entries()[size_t(t % 4)];
            auto const& expected = contents[size_t(t % 4)];
            for (uint64_t offset = 0; offset < expected.size(); offset += 10'000) {
                auto range = archive->readRange(entry, offset, 10'000);
                if (!range || !std::equal(range->begin(), range->end(), expected.begin() + long(offset)))
                    ++mismatches;
            }
            auto whole = archive->dataForEntry(entry);
            if (!whole || *whole != expected)
                ++mismatches;
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// A few kilobytes that claim a terabyte: memory follows the bytes that
// really inflate, and capped reads refuse before reading.
TEST(OsZipArchive, DeclaredSizesNeverDecideAllocations)
{
    for (auto method : { OsTestZipMember::Method::Deflated, OsTestZipMember::Method::Stored }) {
        SCOPED_TRACE(method == OsTestZipMember::Method::Deflated ? "deflated" : "stored");
        OsTestZipMember member;
        member.name = "OEBPS/content.opf";
        member.data = OsZipArchiveTestsDetail::sampleText(3000);
        member.method = method;
        member.zip64 = true;
        member.uncompressedSize = 1ull << 40;
        OsTestZipWriter writer;
        writer.add(member).addStored("small", "x");
        auto archive = OsZipArchiveTestsDetail::openWritten(writer);
        ASSERT_TRUE(archive);
        auto const& entry = archive->entries()[0];
        ASSERT_EQ(entry.uncompressedSize, 1ull << 40);

        auto whole = archive->dataForEntry(entry);
        ASSERT_FALSE(whole);
        EXPECT_TRUE(whole.error().domain() == OsZipErrorDomain) << whole.error().description();

        auto range = archive->readRange(entry, 0, 1ull << 40);
        EXPECT_FALSE(range);

        auto capped = archive->dataForEntry(entry, 8u << 20);
        ASSERT_FALSE(capped);
        EXPECT_TRUE(capped.error().is(OsZipErrorDomain, int64_t(OsZipError::TooLarge))) << capped.error().description();
        EXPECT_TRUE(archive->dataForEntryNamed("small", 8u << 20));

        auto limits = archive->checkExtractionLimits();
        ASSERT_FALSE(limits);
        EXPECT_TRUE(limits.error().is(OsZipErrorDomain, int64_t(OsZipError::TooLarge)));
    }
}
