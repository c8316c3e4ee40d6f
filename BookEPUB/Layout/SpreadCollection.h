#pragma once

#include "PageLocation.h"
#include "SpreadPaginationEntity.h"

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The book's sequence of spreads for a column count, computed (never stored)
// from each document's page count and book-wide start. Spread 0 holds the
// book's first page alone; every later spread holds `columnCount`
// consecutive pages, possibly from several documents. Spreads and columns
// are in reading order; the page-progression direction plays no part.
class SpreadCollection {
public:
    struct Document {
        int64_t ordinal { 0 };
        int64_t startPageOffset { 0 }; // book-wide offset of the document's first page
        int64_t pageCount { 0 };
        bool operator==(Document const&) const = default;
    };

    // A spread number and the position in `documents` of the document that
    // holds the spread's first page (the number of documents past the end).
    // Ordered by spread number alone; equal only when both fields are.
    struct Index {
        int64_t value { 0 };
        int64_t documentIndex { 0 };
        bool operator==(Index const&) const = default;
        bool operator<(Index const& other) const { return value < other.value; }
        bool operator<=(Index const& other) const { return value <= other.value; }
        bool operator>(Index const& other) const { return value > other.value; }
        bool operator>=(Index const& other) const { return value >= other.value; }
    };

    // Documents in ascending ordinal with gap-free page offsets. A column
    // count below 1 is a programming error (the program stops).
    SpreadCollection(std::vector<Document> documents, int64_t columnCount, std::string configuration);

    std::vector<Document> const& documents() const { return m_documents; }
    // Replaces the entries and rebuilds the ordinal map (a later entry with
    // the same ordinal replaces an earlier one).
    void setDocuments(std::vector<Document>);
    std::unordered_map<int64_t, Document> const& documentsByOrdinal() const { return m_documentsByOrdinal; }
    int64_t columnCount() const { return m_columnCount; }
    std::string const& configuration() const { return m_configuration; }

    int64_t count() const;
    // True exactly when there are no documents.
    bool isEmpty() const { return m_documents.empty(); }
    Index startIndex() const;
    Index endIndex() const;
    SpreadPaginationEntity operator[](Index) const;
    // The spreads from start up to (not including) end.
    std::vector<SpreadPaginationEntity> slice(Index start, Index end) const;

    Index indexAfter(Index) const;
    Index indexBefore(Index) const;
    Index indexOffsetBy(Index, int64_t n) const;
    // Nothing when the limit lies between the index and the result (a move
    // that lands exactly on the limit is allowed).
    std::optional<Index> indexOffsetByLimitedBy(Index, int64_t n, Index limit) const;
    int64_t distance(Index from, Index to) const { return to.value - from.value; }

    // The spread holding a page location; nothing when the book has no such
    // document or the page offset is outside it.
    std::optional<Index> indexFor(PageLocation const&) const;
    std::optional<SpreadPaginationEntity> spreadFor(PageLocation const&) const;
    // The spreads holding any page of the document, in order.
    std::vector<SpreadPaginationEntity> spreadsInDocument(int64_t ordinal) const;

    // Answered by one look-up of the spread's first location, never by a scan.
    bool containsSpread(SpreadPaginationEntity const&) const;
    std::optional<Index> firstIndexOf(SpreadPaginationEntity const&) const;
    std::optional<Index> lastIndexOf(SpreadPaginationEntity const& spread) const { return firstIndexOf(spread); }

    // "[" the spreads' descriptions joined by ", " "]".
    std::string description() const;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SpreadPaginationEntity;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = SpreadPaginationEntity;

        const_iterator() = default;
        const_iterator(SpreadCollection const* collection, Index index) : m_collection(collection), m_index(index) { }
        SpreadPaginationEntity operator*() const { return (*m_collection)[m_index]; }
        const_iterator& operator++()
        {
            m_index = m_collection->indexAfter(m_index);
            return *this;
        }
        const_iterator operator++(int)
        {
            auto copy = *this;
            ++*this;
            return copy;
        }
        bool operator==(const_iterator const& other) const { return m_index.value == other.m_index.value; }
        Index index() const { return m_index; }

    private:
        SpreadCollection const* m_collection { nullptr };
        Index m_index;
    };
    const_iterator begin() const { return { this, startIndex() }; }
    const_iterator end() const { return { this, endIndex() }; }

private:
    int64_t totalPages() const;
    int64_t firstPageOfSpread(int64_t spread) const;
    int64_t spreadOfPage(int64_t page) const;
    int64_t documentIndexForPage(int64_t page, int64_t hint) const;
    Index makeIndex(int64_t spread, int64_t hint) const;

    std::vector<Document> m_documents;
    std::unordered_map<int64_t, Document> m_documentsByOrdinal;
    int64_t m_columnCount;
    std::string m_configuration;
};
