#pragma once

#include "OsGeometry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class BookContentLayoutProviding;
class BookReaderLayoutProviding;
class DocumentPaginationEntity;
class OsButton;

// One note glyph of a document: its button (frame in the peripheral view)
// and the highlight's rectangle in the content view when the glyph was made.
struct NoteGlyphNote {
    std::shared_ptr<OsButton> button;
    OsRect highlightFrame;
};
using NoteGlyphEntries = std::map<std::string, NoteGlyphNote>;

// Where note glyphs stand in the margins and how they stack.
namespace NoteGlyphGeometry {

inline constexpr double glyphSide = 32;

// The transparent inset around the marker's fill at the main screen's scale.
double glyphPadding();

OsRect noteGlyphFrame(DocumentPaginationEntity const& document, BookReaderLayoutProviding const& readerLayout,
    BookContentLayoutProviding const& contentLayout, bool isEvenPage, OsRect highlightRect, OsRect containerBounds, double peripheralLength);

bool entryPrecedesInReadingOrder(std::string const& a, std::string const& b, NoteGlyphEntries const& entries, DocumentPaginationEntity const& layout);

void stackNoteGlyph(size_t index, std::string const& identifier, NoteGlyphEntries const& entries, std::shared_ptr<OsButton>& previous,
    DocumentPaginationEntity const& layout, std::vector<std::string> const& order, OsRect containerFrame);

}
