#pragma once

#include "HXIntaroThemeIDProvider.h"
#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>

// The system's entity for a book.
struct BookAppEntity {
    std::string id;
    std::optional<std::string> title;
    std::optional<std::string> author;
    bool operator==(BookAppEntity const&) const = default;
};

// Turns the open book's page.
class BookReaderNavigatePagesIntent : public OsObject {
public:
    enum class Direction { next, previous };
    explicit BookReaderNavigatePagesIntent(Direction direction) : direction(direction) { }
    Direction direction;
    std::string className() const override { return "BookReaderNavigatePagesIntent"; }
};

// Switches the open book's continuous scrolling on, off or over.
class BookReaderChangePageNavigationIntent : public OsObject {
public:
    enum class Operation { enable, disable, toggle };
    explicit BookReaderChangePageNavigationIntent(Operation operation) : operation(operation) { }
    Operation operation;
    std::string action() const;
    std::string className() const override { return "BookReaderChangePageNavigationIntent"; }
};

// Changes the open book's theme.
class BookReaderChangeThemeIntent : public OsObject {
public:
    enum class Operation { enable, disable, toggle };
    BookReaderChangeThemeIntent(Operation operation, std::optional<std::string> themeID) : operation(operation), themeID(std::move(themeID)) { }
    Operation operation;
    std::optional<std::string> themeID;
    // The responder action of the operation.
    std::optional<std::string> actionSelector() const;
    // The sender that names the theme.
    std::shared_ptr<OsObject> themeIDProvider() const;
    std::string className() const override { return "BookReaderChangeThemeIntent"; }
};
