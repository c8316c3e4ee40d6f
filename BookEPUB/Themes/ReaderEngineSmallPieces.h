#pragma once

#include "OsGeometry.h"
#include "OsValue.h"

#include <optional>
#include <string>
#include <vector>

// The words of a string, in order, by the platform's language-aware word
// boundaries (spaces and punctuation between words are not part of them).
std::vector<std::string> stringWords(std::string const&);

// The smallest size of the page-footer label, in points.
inline constexpr double PageFooterLabelMinWidth = 54.0;
inline constexpr double PageFooterLabelMinHeight = 28.0;

// The menus the content presenter adds to the text-selection menu.
inline constexpr char const* editMenuIdentifier = "com.kestrane.Folira.ContextMenu.EditMenus";
inline constexpr char const* annotationMenuIdentifier = "com.kestrane.Folira.ContextMenu.AnnotationMenus";
inline constexpr char const* otherMenuIdentifier = "com.kestrane.Folira.ContextMenu.OtherMenus";

// Whether the content presenter builds the text-selection menu itself: the
// feature "dci_text_editing_menus" of the UI toolkit's feature domain.
struct TextEditingMenusFeature {
    static constexpr char const* domain = "UIKit";
    static constexpr char const* feature = "dci_text_editing_menus";
    static bool isEnabled();
    bool operator==(TextEditingMenusFeature const&) const { return true; }
};

// The rectangle of a page-script message: "left", "top", "width", "height",
// each a finite number, the sizes not negative; anything else gives none,
// since a page's script is the book's and may send anything.
std::optional<OsRect> rectFromPageScriptDictionary(OsDictionary const* dictionary);

class OsLog;
// The persistent pagination cache's log and the content layout controller's
// offset messages.
OsLog const& paginationCacheLogger();
OsLog const& layoutOffsetLogger();

// Which margin of the page a tap landed in. With the debug option that
// lets taps toggle the chrome, only taps within the inset and edge margin
// count; otherwise the page splits at three tenths from its leading side.
enum class EdgeTapLocation { none, leading, trailing };
EdgeTapLocation edgeTapLocation(bool isRightToLeft, double x, double contentWidth, double inset, double edgeMargin, bool tapTogglesChrome);
