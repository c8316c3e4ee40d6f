#pragma once

#include "OsValue.h"

#include <cstdint>
#include <memory>
#include <string>

class OsZipArchive;

// Where the package parsers read a package's own files from. Paths are the
// absolute paths the parsers work with (the package folder and a path inside
// it). Without one, files are read from disk.
class ZCPackageFiles {
public:
    virtual ~ZCPackageFiles() = default;
    // 0 with the bytes; −1 when the file is not there or cannot be read;
    // ZCEpubParseFileTooLarge when it holds more than `limit` bytes (nothing
    // is read then).
    virtual int32_t read(std::string const& path, OsData& out, uint64_t limit) const = 0;
    virtual bool isFile(std::string const& path) const = 0;
    // Whether paths may pass through symbolic links (files on disk do; the
    // members of an archive do not).
    virtual bool mayHoldLinks() const = 0;
};

// The files of a package still in its archive, as if it were unpacked at
// `packageFolder`: the member "OEBPS/content.opf" answers for
// packageFolder + "/OEBPS/content.opf". Nothing outside the folder is read.
class ZCPackageArchiveFiles : public ZCPackageFiles {
public:
    ZCPackageArchiveFiles(std::shared_ptr<OsZipArchive const> archive, std::string packageFolder);
    int32_t read(std::string const& path, OsData& out, uint64_t limit) const override;
    bool isFile(std::string const& path) const override;
    bool mayHoldLinks() const override { return false; }
    std::shared_ptr<OsZipArchive const> const& archive() const { return m_archive; }

private:
    // The member name of a path inside the folder; empty for any other path.
    std::string memberName(std::string const& path) const;

    std::shared_ptr<OsZipArchive const> m_archive;
    std::string m_folder;
};
