#pragma once

#include "RDAssetAccountIdentifiers.h"

#include "OsObject.h"

// The accounts behind a book of a property list.
class RDDataSourcePlistAccountIdentifiers : public OsObject, public RDAssetAccountIdentifiers {
public:
    static std::shared_ptr<RDDataSourcePlistAccountIdentifiers> create()
    {
        return std::shared_ptr<RDDataSourcePlistAccountIdentifiers>(new RDDataSourcePlistAccountIdentifiers);
    }

    std::string purchasedUAID() const override { return m_purchasedUAID; }
    std::string downloadedUAID() const override { return m_downloadedUAID; }
    std::string familyID() const override { return m_familyID; }
    void setPurchasedUAID(std::string value) { m_purchasedUAID = std::move(value); }
    void setDownloadedUAID(std::string value) { m_downloadedUAID = std::move(value); }
    void setFamilyID(std::string value) { m_familyID = std::move(value); }

    std::string className() const override { return "RDDataSourcePlistAccountIdentifiers"; }

private:
    RDDataSourcePlistAccountIdentifiers() = default;
    std::string m_purchasedUAID;
    std::string m_downloadedUAID;
    std::string m_familyID;
};
