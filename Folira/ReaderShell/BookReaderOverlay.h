#pragma once

#include <optional>
#include <string>
#include <variant>

// The tab of the bookmarks-and-notes screen; bookmarks is the fallback.
enum class BookmarkNotesContentType { bookmarks, notes };
std::string descriptionOf(BookmarkNotesContentType);

// What the reader shows over the book, apart from its chrome: a modal sheet
// or the reading-settings half sheet. The reader's view model publishes it
// as an optional value (absent: nothing is shown). Changing the sheet kind or
// the bookmarks tab replaces the whole value.
struct BookReaderOverlay {
    struct Sheet {
        struct BookmarkNotes {
            BookmarkNotesContentType contentType { BookmarkNotesContentType::bookmarks };
            bool operator==(BookmarkNotes const&) const = default;
        };
        struct Search { bool operator==(Search const&) const = default; };
        struct Share { bool operator==(Share const&) const = default; };
        struct TOC { bool operator==(TOC const&) const = default; };
        std::variant<BookmarkNotes, Search, Share, TOC> kind;

        static Sheet bookmarkNotes(BookmarkNotesContentType type) { return { BookmarkNotes { type } }; }
        static Sheet search() { return { Search {} }; }
        static Sheet share() { return { Share {} }; }
        static Sheet toc() { return { TOC {} }; }
        bool isBookmarkNotes() const { return std::holds_alternative<BookmarkNotes>(kind); }
        std::optional<BookmarkNotesContentType> bookmarkNotesContentType() const
        {
            if (auto notes = std::get_if<BookmarkNotes>(&kind))
                return notes->contentType;
            return std::nullopt;
        }
        bool operator==(Sheet const&) const = default;
        std::string description() const;
    };
    struct ReadingSettings { bool operator==(ReadingSettings const&) const = default; };
    std::variant<Sheet, ReadingSettings> value;

    static BookReaderOverlay sheet(Sheet sheet) { return { std::move(sheet) }; }
    static BookReaderOverlay readingSettings() { return { ReadingSettings {} }; }
    bool isReadingSettings() const { return std::holds_alternative<ReadingSettings>(value); }
    std::optional<Sheet> presentedSheet() const
    {
        if (auto sheet = std::get_if<Sheet>(&value))
            return *sheet;
        return std::nullopt;
    }
    bool operator==(BookReaderOverlay const&) const = default;
    std::string description() const;
};

// "nil" for no overlay.
std::string descriptionOf(std::optional<BookReaderOverlay> const&);
