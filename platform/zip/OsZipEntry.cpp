#include "OsZipEntry.h"

#include <sys/stat.h>

namespace OsZipEntryDetail {

bool madeOnUnix(uint16_t versionMadeBy)
{
    uint8_t host = uint8_t(versionMadeBy >> 8);
    return host == 3 || host == 19;
}

} // namespace OsZipEntryDetail

uint32_t OsZipEntry::unixMode() const
{
    return OsZipEntryDetail::madeOnUnix(versionMadeBy) ? (externalAttributes >> 16) : 0;
}

bool OsZipEntry::isSymbolicLink() const
{
    return S_ISLNK(unixMode());
}

bool OsZipEntry::isDirectory() const
{
    if (!name.empty() && name.back() == '/')
        return true;
    uint32_t mode = unixMode();
    if (mode)
        return S_ISDIR(mode);
    return (externalAttributes & 0x10) != 0; // MS-DOS directory attribute
}
