#pragma once

#include "OsDeclView.h"
#include "OsImage.h"
#include "OsLog.h"

#include <memory>
#include <optional>
#include <string>

class ChromeStyle;

// One page's snapshot while the reader scrubs by chapter: a placeholder in
// the page colour with a spinner until the picture is there, then the
// picture fitted into the page size. Placeholder, picture and spinner are
// always present and only change opacity, never animated.
struct SnapshotImageView : OsDeclComponentOf<SnapshotImageView> {
    OsDeclBinding<std::optional<OsImage>> image;
    int64_t pageIndex { 0 };
    // Read, not observed: a new theme shows at the next evaluation.
    std::shared_ptr<ChromeStyle> chromeStyle;
    OsSize size {};
    OsLog logger { "com.kestrane.Folira", "Folira/SnapshotImageView" };

    // "390.0 x 844.0", or "Not loaded".
    static std::string loadedDescription(std::optional<OsImage> const&);
    // A double as its plain decimal form, always with a fraction ("390.0").
    static std::string plainDecimal(double);

    OsDeclView body(OsDeclContext&) const override;
};
