#pragma once

#include "OsURL.h"

#include <functional>
#include <string>

// How the store reads URLs: store actions of its own schemes and whether a
// URL is a page of the book store. Store pages live on the store's host;
// "qvrx-folira" and "qvrx-foliras" are the store's schemes for the same pages.
class MWUIURL {
public:
    static constexpr char const* storeHost = "books.kestrane.com";

    // The store action ("action" query item, else the host of a store-scheme
    // URL); empty when none.
    static std::string actionString(OsURL const&);
    static bool isStoreURL(OsURL const&);
    // A book or audiobook product page ("/book/..." or "/audiobook/...").
    static bool isStoreProductURL(OsURL const&);
    // A page of the book store itself ("/", "/store/...", "/genre/...").
    static bool isBookStoreURL(OsURL const&);
};

// The asynchronous forms the URL handler asks; each calls back once.
void hx_isStoreProductURLWithCompletion(OsURL const&, std::function<void(bool)>);
void hx_isBookStoreURLWithCompletion(OsURL const&, std::function<void(bool)>);
void hx_isStoreURLWithCompletion(OsURL const&, std::function<void(bool)>);
