#pragma once

#include <string>

class OsUserDefaults;

// The reader engine's settings kept in the standard defaults. Each key equals
// the property's name, so observing the key follows the property.
namespace ReaderDefaults {
inline constexpr char const* pageTurnStyleKey = "RDPageTurnStyle";
inline constexpr char const* leftTapTurnToNextKey = "RDLeftTapTurnToNext";
inline constexpr char const* userDidFirstSwipeToCloseKey = "RDUserDidFirstSwipeToClose";
inline constexpr char const* externalLoadApprovalCacheDidResetKey = "_HXWWebRepExternalLoadApprovalCacheClear";

// The stored raw value of the page-turn style; without one, the same style
// that PageTurnStyles::current() falls back to.
std::string RDPageTurnStyle(OsUserDefaults const&);
void setRDPageTurnStyle(OsUserDefaults&, std::string const&);
// A tap in either margin turns to the next page; false when unset.
bool RDLeftTapTurnToNext(OsUserDefaults const&);
void setRDLeftTapTurnToNext(OsUserDefaults&, bool);
bool RDUserDidFirstSwipeToClose(OsUserDefaults const&);
void setRDUserDidFirstSwipeToClose(OsUserDefaults&, bool);
bool BEDocumentExternalLoadApprovalCacheDidReset(OsUserDefaults const&);
}
