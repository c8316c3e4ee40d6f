#pragma once

#include <string>

// The accounts behind a book: who bought it, who downloaded it, and the
// family of a family purchase. Values are decimal texts.
class RDAssetAccountIdentifiers {
public:
    virtual ~RDAssetAccountIdentifiers() = default;
    virtual std::string purchasedUAID() const = 0;
    virtual std::string downloadedUAID() const = 0;
    virtual std::string familyID() const = 0;
};
