#pragma once

#include "OsAnyCancellable.h"
#include "OsCurrentValueSubject.h"
#include "OsLog.h"
#include "SelectionInfo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class Location;
class LocationProviding;

// Holds the ranges shown as selected, one per identifier.
class SelectionHighlighting {
public:
    virtual ~SelectionHighlighting() = default;
    // The whole dictionary: the current one at once, then every change.
    virtual OsPublisher<std::map<std::string, SelectionInfo>> currentSelectionsPublisher() const = 0;
    // Stores or replaces the entry under the selection's identifier.
    virtual void add(SelectionInfo const& selection) = 0;
    virtual void removeSelection(std::string const& identifier) = 0;
};

// The content module's selection highlights. Transient entries go once a
// location without a pending request shows none of their pages; client
// entries stay until their client removes them. Main thread only.
class BookContentSelectionHighlightController : public SelectionHighlighting,
                                                public std::enable_shared_from_this<BookContentSelectionHighlightController> {
public:
    static std::shared_ptr<BookContentSelectionHighlightController> create(std::shared_ptr<LocationProviding> const& currentLocationProvider);

    std::map<std::string, SelectionInfo> currentSelections() const { return m_currentSelections->value(); }
    void setCurrentSelections(std::map<std::string, SelectionInfo> selections) { m_currentSelections->send(selections); }
    OsPublisher<std::map<std::string, SelectionInfo>> currentSelectionsPublisher() const override
    {
        return m_currentSelections->eraseToAnyPublisher();
    }
    void add(SelectionInfo const& selection) override;
    void removeSelection(std::string const& identifier) override;
    void handleUpdatedCurrentLocation(Location const&);

private:
    explicit BookContentSelectionHighlightController(std::shared_ptr<LocationProviding> const&);

    std::shared_ptr<OsCurrentValueSubject<std::map<std::string, SelectionInfo>>> m_currentSelections;
    std::weak_ptr<LocationProviding> m_currentLocationProvider;
    std::vector<OsAnyCancellable> m_cancellables;
    OsLog m_log;
};
