#include "BookReaderExternalLinks.h"

#include "OsLog.h"
#include "PLAssetViewController.h"

namespace BookReaderExternalLinksDetail {
OsLog const& linksLog()
{
    static OsLog const log("com.kestrane.Folira", "Folira/BookReaderPresenter");
    return log;
}
}

bool bookReaderMayOpenExternalURL(OsURL const& url, bool likelyUserInitiated)
{
    auto scheme = url.scheme();
    bool allowedScheme = scheme == "http" || scheme == "https" || scheme == "mailto";
    return allowedScheme && likelyUserInitiated;
}

bool bookReaderRequestOpenURL(PLAssetViewControllerDelegate* delegate, PLAssetViewController& reader, OsURL const& url, bool likelyUserInitiated)
{
    if (!bookReaderMayOpenExternalURL(url, likelyUserInitiated)) {
        BookReaderExternalLinksDetail::linksLog().error("Refusing to open a book link outside the reader: scheme {}, user initiated {}",
            OsPublic(url.scheme()), likelyUserInitiated);
        return false;
    }
    if (!delegate)
        return false;
    delegate->assetViewControllerOpenURL(reader, url, true);
    return true;
}
