#pragma once

#include "BEBookLayoutMode.h"
#include "LocationMovement.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>

class BookLayoutModeManaging;
class OsViewController;

inline constexpr char const* kBETestDriverEpubLayoutPaged = "paged";
inline constexpr char const* kBETestDriverEpubLayoutVerticalScroll = "verticalScroll";
inline constexpr char const* kBETestDriverEpubLayoutHorizontalScroll = "horizontalScroll";

// What the performance tests reach of a reader container.
class RETestDriverTarget {
public:
    virtual ~RETestDriverTarget() = default;
    virtual std::shared_ptr<BookLayoutModeManaging> testDriverLayoutModeManager() const = 0;
    // Moves the current-location controller.
    virtual void testDriverMove(LocationMovement const&) = 0;
    virtual void testDriverMoveToPageNumber(int64_t pageNumber) = 0;
    virtual bool performScrollTest(std::string const& name, int64_t iterations, double delta) = 0;
    virtual bool simulateManualPageTurn(bool rtl, double time) = 0;
};

// The entry the performance-test harness drives open books through. It can
// close books and change layouts, so it exists only under the harness.
class RETestDriver : public OsObject {
public:
    static constexpr char const* className_ = "Folira.RETestDriver";
    // Registers the class by name when the process runs under the test
    // harness; answers whether it did.
    static bool registerIfTestHarness();

    static bool isValidWithViewController(std::shared_ptr<OsViewController> const&);
    static bool closeBookWithViewController(std::shared_ptr<OsViewController> const&);
    static std::optional<std::string> getBookControllerLayoutWithViewController(std::shared_ptr<OsViewController> const&);
    static void setBookControllerLayout(std::string const& layout, std::shared_ptr<OsViewController> const&);
    static bool turnPageWithViewController(std::shared_ptr<OsViewController> const&, bool forward);
    static bool turnToInitialPageWithViewController(std::shared_ptr<OsViewController> const&);
    static bool performScrollTestWithViewController(std::shared_ptr<OsViewController> const&, std::string const& name, int64_t iterations,
        double delta);
    static bool simulateManualPageTurnWithViewController(std::shared_ptr<OsViewController> const&, bool rtl, double time);

    static BEBookLayoutMode layoutModeFromText(std::string const&);
    static std::string textFromLayoutMode(BEBookLayoutMode);
    std::string className() const override { return className_; }
};
