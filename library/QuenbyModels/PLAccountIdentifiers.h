#pragma once

#include "OsObject.h"

#include <memory>
#include <optional>
#include <string>

// The purchasing account, downloading account and family of an asset.
class PLAccountIdentifiers : public OsObject {
public:
    static std::shared_ptr<PLAccountIdentifiers> accountIdentifiersFromPurchasedUAID(std::optional<std::string> purchasedUAID,
        std::optional<std::string> downloadedUAID, std::optional<std::string> familyID);

    std::optional<std::string> const& purchasedUAID() const { return m_purchasedUAID; }
    std::optional<std::string> const& downloadedUAID() const { return m_downloadedUAID; }
    std::optional<std::string> const& familyID() const { return m_familyID; }
    std::string className() const override { return "PLAccountIdentifiers"; }

private:
    PLAccountIdentifiers(std::optional<std::string> purchasedUAID, std::optional<std::string> downloadedUAID, std::optional<std::string> familyID)
        : m_purchasedUAID(std::move(purchasedUAID)), m_downloadedUAID(std::move(downloadedUAID)), m_familyID(std::move(familyID)) { }

    // Kept as values: identifiers that vanish once the caller lets go of its
    // strings would make account checks depend on who else holds them.
    std::optional<std::string> m_purchasedUAID;
    std::optional<std::string> m_downloadedUAID;
    std::optional<std::string> m_familyID;
};
