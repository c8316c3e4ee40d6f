#include "PLAccountIdentifiers.h"

std::shared_ptr<PLAccountIdentifiers> PLAccountIdentifiers::accountIdentifiersFromPurchasedUAID(std::optional<std::string> purchasedUAID,
    std::optional<std::string> downloadedUAID, std::optional<std::string> familyID)
{
    return std::shared_ptr<PLAccountIdentifiers>(new PLAccountIdentifiers(std::move(purchasedUAID), std::move(downloadedUAID), std::move(familyID)));
}
