#pragma once

#include "OsURL.h"

class PLAssetViewController;
class PLAssetViewControllerDelegate;

// Links in a book that lead outside it. Only web and mail addresses leave the
// reader, and only when a person's gesture followed them: a book's own script
// cannot make the shell open anything, and the program's own addresses and
// local files are never handed on.
bool bookReaderMayOpenExternalURL(OsURL const&, bool likelyUserInitiated);

// Asks the shell to open the link when it may leave the reader; answers
// whether the shell was asked.
bool bookReaderRequestOpenURL(PLAssetViewControllerDelegate*, PLAssetViewController&, OsURL const&, bool likelyUserInitiated);
