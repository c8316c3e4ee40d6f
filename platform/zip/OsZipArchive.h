#pragma once

#include "OsObject.h"
#include "OsResult.h"
#include "OsValue.h"
#include "OsZipEntry.h"
#include "OsZipError.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// How OsZipArchive::extractToDirectory treats its destination and its limits.
struct OsZipExtractOptions {
    // The sum of the members' declared sizes may not pass this.
    uint64_t maximumTotalSize { 4ull << 30 };
    // Nor may it pass this many times the archive's size, once it is
    // above ratioExemptSize (small archives of very repetitive text stay
    // welcome).
    double maximumCompressionRatio { 100 };
    uint64_t ratioExemptSize { 64ull << 20 };
    // A destination that exists and is not an empty folder is replaced
    // as a whole when set; otherwise extraction fails without touching it.
    bool replaceExisting { false };
    // Flush the extracted files to disk before they appear at the
    // destination, so a power loss never leaves a half-written book.
    bool synchronize { true };
    // Called with the fraction done (0 to 1) from the extracting thread;
    // answering false cancels (a Cancelled error, nothing left behind).
    std::function<bool(double)> progress;
};

// A zip archive read from a file: EPUB packages and imported archives. The
// central directory is read when the archive opens (ZIP64 included); members
// are read whole, streamed, or by byte range, stored or deflated, with their
// CRC-32 checked and their declared size as a hard limit. Every read is
// positional, so one archive may serve several threads at once.
class OsZipArchive : public OsObject {
public:
    using ExtractOptions = OsZipExtractOptions;

    static OsResult<std::shared_ptr<OsZipArchive>> open(std::string const& path);
    // Whether the file opens as a zip archive (its central directory reads).
    static bool isZipArchiveAtPath(std::string const& path);
    ~OsZipArchive() override;

    std::string const& path() const { return m_path; }
    uint64_t fileSize() const { return m_fileSize; }
    std::vector<OsZipEntry> const& entries() const { return m_entries; }
    // The member with exactly this name (the last one when a name repeats).
    OsZipEntry const* entryNamed(std::string_view name) const;

    // The whole member, CRC-checked. Memory grows with the bytes actually
    // inflated, never from the size the member declares; a member that
    // declares more than maximumSize is refused (TooLarge) before any read.
    OsResult<OsData> dataForEntry(OsZipEntry const&, uint64_t maximumSize = UINT64_MAX) const;
    OsResult<OsData> dataForEntryNamed(std::string_view name, uint64_t maximumSize = UINT64_MAX) const;
    // The member's bytes in order, handed to the sink block by block; the
    // sink answers false to stop (a Cancelled error). The CRC is checked at
    // the end, after the last block was handed over.
    OsStatus readEntry(OsZipEntry const&, std::function<bool(uint8_t const*, size_t)> const& sink) const;
    // Bytes [offset, offset + length) of the member, clipped at its end; an
    // offset past the end is an error. Stored members are read in place;
    // deflated ones inflate from the start, and the last positions reached
    // are kept so that reading a member in consecutive ranges costs one pass.
    // The CRC is checked whenever a read reaches the member's end from its
    // start.
    OsResult<OsData> readRange(OsZipEntry const&, uint64_t offset, uint64_t length) const;

    // Writes one member to a file, replacing it atomically; nothing appears
    // at the path when the member fails its checks.
    OsStatus extractEntryToFile(OsZipEntry const&, std::string const& path) const;

    // Extracts every member under the destination folder. Every member stays
    // inside it: absolute names, ".." steps, backslashes and links that
    // would lead out are refused before anything is written; an archive that
    // would inflate past the caps is refused likewise, and a member that
    // inflates past its declared size stops the extraction. On any error the
    // destination is left as it was: members are extracted into a hidden
    // sibling folder that is renamed into place only when all succeeded.
    OsStatus extractToDirectory(std::string const& destination, ExtractOptions const& = {}) const;
    // Whether the members' declared sizes stay within the caps of an
    // extraction with these options (TooLarge when not); reads no member.
    OsStatus checkExtractionLimits(ExtractOptions const& = {}) const;

    struct Impl;
    struct Location;

private:
    OsZipArchive();
    OsResult<Location> locate(OsZipEntry const&) const;

    std::string m_path;
    int m_fd { -1 };
    uint64_t m_fileSize { 0 };
    uint64_t m_centralDirectoryOffset { 0 };  // where member data must end
    uint64_t m_offsetAdjustment { 0 };        // bytes prepended before the archive
    std::vector<OsZipEntry> m_entries;
    std::unique_ptr<Impl> m_impl;
};
