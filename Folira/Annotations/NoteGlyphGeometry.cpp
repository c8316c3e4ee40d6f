#include "NoteGlyphGeometry.h"

#include "BookContentLayoutProviding.h"
#include "BookReaderLayoutController.h"
#include "DocumentPaginationEntity.h"
#include "OsButton.h"
#include "OsDevice.h"
#include "OsScreen.h"
#include "PLAnnotationMarker.h"

#include <cmath>

namespace NoteGlyphGeometry {

double glyphPadding()
{
    double h = PLAnnotationMarker::fillSizeForScale(OsScreen::mainScreen()->scale()).height;
    return (glyphSide - h) / 2;
}

OsRect noteGlyphFrame(DocumentPaginationEntity const& document, BookReaderLayoutProviding const& readerLayout,
    BookContentLayoutProviding const& contentLayout, bool isEvenPage, OsRect highlightRect, OsRect containerBounds, double peripheralLength)
{
    double s = glyphSide;
    double h = PLAnnotationMarker::fillSizeForScale(OsScreen::mainScreen()->scale()).height;
    double pad = (s - h) / 2;
    double L = peripheralLength;
    OsRect E = containerBounds.insetBy(L, L);
    OsRect R = highlightRect.offsetBy(L, L);
    bool rtl = document.paginationDirection() == DocumentPaginationDirection::rightToLeft;
    bool scroll = document.paginationMode() == DocumentPaginationMode::scroll;

    double x = rtl ? R.maxX() - s : R.minX();
    double y = R.minY();
    if (!scroll) {
        if (containerBounds.maxY() < y + pad + h)
            y = containerBounds.maxY() - h - pad;
        else
            y = y - pad;
    } else if (document.isVerticalDocument()) {
        x = rtl ? x + pad : x - pad;
    } else {
        y = y - pad;
    }

    if (!readerLayout.isCompactWidth() && !scroll && readerLayout.isPortrait()) {
        x = rtl ? E.maxX() + 3 : E.minX() - 3 - s;
    } else {
        bool vertical = document.paginationDirection() == DocumentPaginationDirection::vertical;
        bool O = scroll && vertical;
        bool P = scroll && !vertical;
        bool V = scroll && document.isVerticalDocument();
        bool a = O || (readerLayout.isCompactWidth() ? rtl : (contentLayout.columnCount() > 1 && (rtl != isEvenPage)));
        if (P) {
            if (V) {
                y = E.minY() - 2 - s;
            } else {
                double W = document.contentSize().width;
                if (W > 0)
                    x = rtl ? std::ceil(x / W) * W - s : std::floor(x / W) * W - pad;
            }
        } else if (!a) {
            x = E.maxX() + 3;
        } else if (O && V) {
            double H = document.contentSize().height;
            if (H > 0)
                y = std::floor(y / H) * H + pad;
        } else if (O) {
            bool appRTL = OsDevice::layoutDirection() == OsUserInterfaceLayoutDirection::RightToLeft;
            x = appRTL ? E.maxX() + 3 : E.minX() - 3 - s;
        } else {
            x = E.minX() - 3 - s;
        }
    }
    return { x, y, s, s };
}

bool entryPrecedesInReadingOrder(std::string const& a, std::string const& b, NoteGlyphEntries const& entries, DocumentPaginationEntity const& layout)
{
    auto ea = entries.find(a);
    auto eb = entries.find(b);
    if (ea == entries.end() || eb == entries.end() || !ea->second.button || !eb->second.button)
        return false;
    bool rtl = layout.paginationDirection() == DocumentPaginationDirection::rightToLeft;
    auto const& fa = ea->second.highlightFrame;
    auto const& fb = eb->second.highlightFrame;
    double Xa = rtl ? fa.maxX() : fa.minX();
    double Xb = rtl ? fb.maxX() : fb.minX();
    double Ya = fa.minY();
    double Yb = fb.minY();
    if (layout.paginationMode() == DocumentPaginationMode::scroll && layout.isVerticalDocument())
        return Xa == Xb ? (rtl ? Ya >= Yb : Ya <= Yb) : Xa < Xb;
    double ba = ea->second.button->frame().minX();
    double bb = eb->second.button->frame().minX();
    if (ba != bb)
        return ba < bb;
    return Ya == Yb ? Xa <= Xb : Ya < Yb;
}

void stackNoteGlyph(size_t index, std::string const& identifier, NoteGlyphEntries const& entries, std::shared_ptr<OsButton>& previous,
    DocumentPaginationEntity const& layout, std::vector<std::string> const& order, OsRect containerFrame)
{
    auto entry = entries.find(identifier);
    if (entry == entries.end() || !entry->second.button)
        return;
    auto const& D = entry->second.button;
    double pad = glyphPadding();
    auto buttonAt = [&](size_t i) -> std::shared_ptr<OsButton> {
        auto found = entries.find(order[i]);
        return found == entries.end() ? nullptr : found->second.button;
    };
    if (previous) {
        auto const& P = previous;
        auto C = containerFrame;
        if (layout.paginationMode() == DocumentPaginationMode::scroll && layout.isVerticalDocument()) {
            // Glyphs in a row.
            if (P->frame().maxX() > D->frame().minX() + pad) {
                auto candidate = D->frame();
                candidate.origin.x = P->frame().maxX() - pad;
                if (candidate.maxX() < C.maxX()) {
                    D->setFrame(candidate);
                } else if (C.width() > (candidate.width() - pad) * double(index + 1)) {
                    D->setFrame(P->frame());
                    for (size_t i = index; i-- > 0;) {
                        auto earlier = buttonAt(i);
                        auto next = buttonAt(i + 1);
                        if (!earlier || !next || !(earlier->frame().maxX() > next->frame().minX() - pad))
                            break;
                        auto moved = next->frame();
                        moved.origin.x = next->frame().minX() - (next->frame().width() - pad);
                        earlier->setFrame(moved);
                    }
                } else {
                    D->setFrame(candidate);
                }
            }
        } else if (P->frame().minX() == D->frame().minX() && P->frame().maxY() > D->frame().minY() + pad) {
            // Glyphs in a column.
            auto candidate = D->frame();
            candidate.origin.y = P->frame().maxY() - pad;
            if (candidate.maxY() < C.maxY()) {
                D->setFrame(candidate);
            } else if (C.height() > (candidate.height() - pad) * double(index + 1)) {
                D->setFrame(P->frame());
                for (size_t i = index; i-- > 0;) {
                    auto earlier = buttonAt(i);
                    auto next = buttonAt(i + 1);
                    if (!earlier || !next || earlier->frame().minX() != next->frame().minX() || !(earlier->frame().maxY() > next->frame().minY() - pad))
                        break;
                    auto moved = next->frame();
                    moved.origin.y = next->frame().minY() - (next->frame().height() - pad);
                    earlier->setFrame(moved);
                }
            } else {
                D->setFrame(P->frame());
            }
        }
    }
    previous = D;
}

}
