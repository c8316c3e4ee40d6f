#pragma once

#include "BEBookLayoutMode.h"
#include "OsError.h"
#include "OsGeometry.h"
#include "PageLocation.h"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class OsImage;

// The page images that the content layout takes of the book.
struct BookContent {
    // A rendered page with the named rectangles that accompany it.
    struct Snapshot {
        std::shared_ptr<OsImage> image;
        PageLocation location;
        std::map<std::string, OsRect> zoomRects;
    };

    // An image and the page it shows.
    struct PageImage {
        std::shared_ptr<OsImage> image;
        PageLocation location;
    };

    // The snapshots of one spread: one page, two pages side by side, or one
    // combined image.
    struct SpreadSnapshots {
        struct Location {
            PageImage snapshot;
        };
        struct TwoPages {
            PageImage leadingSnapshot;
            PageImage trailingSnapshot;
        };
        struct Combined {
            PageImage snapshot;
        };
        std::variant<Location, TwoPages, Combined> value;
    };

    // Why a snapshot could not be made. Each case names the missing,
    // unsupported or broken piece.
    struct SnapshotError {
        struct SnapshotFailed {
            std::vector<OsError> errors;
        };
        struct UnsupportedLayout {
            BEBookLayoutMode layoutMode;
        };
        struct UnsupportedContent {
            std::string className; // the type of the content that cannot be snapshotted
        };
        struct UnsupportedColumnCount {
            int64_t columnCount;
        };
        enum class Case {
            snapshotFailed,
            unsupportedLayout,
            unsupportedContent,
            unsupportedColumnCount,
            contentNotLoaded,
            contentCorrupted,
            missingLayout,
            missingContent,
            missingCurrentDocument,
            missingNextDocument,
            missingPreviousDocument,
            imageCompositionFailed,
            corruptSpread,
            unknown,
        };

        Case kind { Case::unknown };
        std::variant<std::monostate, SnapshotFailed, UnsupportedLayout, UnsupportedContent, UnsupportedColumnCount> payload;

        static SnapshotError snapshotFailed(std::vector<OsError> errors) { return { Case::snapshotFailed, SnapshotFailed { std::move(errors) } }; }
        static SnapshotError unsupportedLayout(BEBookLayoutMode mode) { return { Case::unsupportedLayout, UnsupportedLayout { mode } }; }
        static SnapshotError unsupportedContent(std::string className) { return { Case::unsupportedContent, UnsupportedContent { std::move(className) } }; }
        static SnapshotError unsupportedColumnCount(int64_t count) { return { Case::unsupportedColumnCount, UnsupportedColumnCount { count } }; }
        static SnapshotError of(Case kind) { return { kind, std::monostate {} }; }

        // The platform error: domain "BookEPUB.BookContent.SnapshotError",
        // code the case's position; a failed snapshot carries its first
        // underlying error.
        OsError error() const;
    };
};
