#pragma once

#include "BEBookLayoutMode.h"
#include "OsGeometry.h"
#include "OsLog.h"

#include <cstdint>
#include <optional>
#include <string>

// The content layout in force: page and content sizes, columns, font.
class BookContentLayoutProviding {
public:
    virtual ~BookContentLayoutProviding() = default;
    virtual BEBookLayoutMode layout() const = 0;
    virtual std::optional<OsSize> fixedLayoutSize() const = 0;
    virtual OsSize contentSize() const = 0;
    virtual bool disableSpreadPages() const = 0;
    virtual bool contentWantsSpreadPages() const = 0;
    virtual int64_t columnCount() const = 0;
    // Applied as the web view's text zoom factor.
    virtual double fontSize() const = 0;
    virtual std::optional<std::string> fontFamily() const = 0;
    virtual bool isFontBolded() const = 0;
    virtual double pageLength() const = 0;
    virtual double gutterWidth() const = 0;
    virtual std::string key() const = 0;
    virtual std::string logKey() const = 0;
};

bool BEBookLayoutModeIsScroll(BEBookLayoutMode);

// "YQT.DebugContentLayout": content loaders draw page labels.
bool DebugContentLayout();
// Subsystem "com.kestrane.Folira.YQT", category "BookContentLayoutControllerLog".
OsLog const& ContentLayoutControllerLogger();

// A plain layout value: the content layout controller's layouts and tests
// build one and hand it out.
struct BookContentLayout : BookContentLayoutProviding {
    BEBookLayoutMode layoutMode { BEBookLayoutMode::paged };
    std::optional<OsSize> fixedSize;
    OsSize size { 600, 800 };
    bool spreadsDisabled { false };
    bool wantsSpreads { false };
    int64_t columns { 1 };
    double textSize { 1 };
    std::optional<std::string> family;
    bool bold { false };
    double gutter { 0 };

    BEBookLayoutMode layout() const override { return layoutMode; }
    std::optional<OsSize> fixedLayoutSize() const override { return fixedSize; }
    OsSize contentSize() const override { return size; }
    bool disableSpreadPages() const override { return spreadsDisabled; }
    bool contentWantsSpreadPages() const override { return wantsSpreads; }
    int64_t columnCount() const override { return columns; }
    double fontSize() const override { return textSize; }
    std::optional<std::string> fontFamily() const override { return family; }
    bool isFontBolded() const override { return bold; }
    double pageLength() const override { return layoutMode == BEBookLayoutMode::verticalScroll ? size.height : size.width; }
    double gutterWidth() const override { return gutter; }
    std::string key() const override;
    std::string logKey() const override { return key(); }
};
