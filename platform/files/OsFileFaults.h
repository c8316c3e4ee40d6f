#pragma once

#include <string>

// A seam for tests: makes chosen file-system calls fail with a chosen error,
// as the system would for a folder that cannot be read or a write that is
// refused, so that the failure paths run the same for every user (the
// superuser ignores permissions). Nothing is injected outside tests.
enum class OsFileOperation {
    ReadFolder,     // listing a folder's names
    WriteFile,      // writing a whole file (OsAtomicWriteFile)
};

// From now on the operation fails with the errno value for the path and for
// everything inside it (when it is a folder).
void OsFileFaultsInject(OsFileOperation, std::string path, int error);
void OsFileFaultsClear();
// The errno value injected for this operation and path; 0 when none.
int OsFileFaultFor(OsFileOperation, std::string const& path);
