#pragma once

#include "OsResult.h"
#include "OsValue.h"

#include <string>
#include <string_view>
#include <sys/types.h>

// Writes a whole file so that a crash or a failed write leaves either the old
// file or the new one, never half of one: the bytes go to a temporary file in
// the same folder, which is flushed to disk, renamed over the destination, and
// then the folder itself is flushed so the rename survives a power loss. On
// any failure the temporary file is removed and the old file is untouched.
// The folder must exist. A symbolic link at path is replaced by the file, not
// written through. Errors are of OsPOSIXErrorDomain (code = errno) and name
// the path.
OsStatus OsAtomicWriteFile(std::string const& path, OsData const& bytes, mode_t mode = 0644);
OsStatus OsAtomicWriteFile(std::string const& path, std::string_view bytes, mode_t mode = 0644);
inline OsStatus OsAtomicWriteFile(std::string const& path, char const* bytes, mode_t mode = 0644)
{
    return OsAtomicWriteFile(path, std::string_view(bytes), mode);
}

// Reads a whole regular file. A missing file gives OsPOSIXErrorDomain/ENOENT,
// a folder EISDIR, an unreadable one EACCES; the error names the path.
OsResult<OsData> OsReadFile(std::string const& path);
