#include "ReaderDefaults.h"

#include "OsUserDefaults.h"
#include "PageTurnStyle.h"

namespace ReaderDefaults {

std::string RDPageTurnStyle(OsUserDefaults const& defaults)
{
    auto stored = defaults.objectForKey(pageTurnStyleKey);
    if (auto text = stored.ifString())
        return *text;
    return std::string(PageTurnStyles::rawValue(PageTurnStyles::fallback));
}

void setRDPageTurnStyle(OsUserDefaults& defaults, std::string const& value)
{
    defaults.setObject(OsValue(value), pageTurnStyleKey);
}

bool RDLeftTapTurnToNext(OsUserDefaults const& defaults)
{
    return defaults.boolForKey(leftTapTurnToNextKey);
}

void setRDLeftTapTurnToNext(OsUserDefaults& defaults, bool value)
{
    defaults.setBool(value, leftTapTurnToNextKey);
}

bool RDUserDidFirstSwipeToClose(OsUserDefaults const& defaults)
{
    return defaults.boolForKey(userDidFirstSwipeToCloseKey);
}

void setRDUserDidFirstSwipeToClose(OsUserDefaults& defaults, bool value)
{
    defaults.setBool(value, userDidFirstSwipeToCloseKey);
}

bool BEDocumentExternalLoadApprovalCacheDidReset(OsUserDefaults const& defaults)
{
    return defaults.boolForKey(externalLoadApprovalCacheDidResetKey);
}

}
