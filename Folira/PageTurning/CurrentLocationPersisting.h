#pragma once

#include "OsPublisher.h"
#include "OsValue.h"
#include "PageLocation.h"
#include "PersistedLocationEntity.h"

#include <memory>
#include <optional>
#include <string>

// The saved reading position of the open book.
class CurrentLocationPersisting {
public:
    virtual ~CurrentLocationPersisting() = default;
    virtual std::shared_ptr<PersistedLocationEntity> persistedLocation() const = 0;
    // The current position at once, then every position the store holds.
    virtual OsPublisher<std::shared_ptr<PersistedLocationEntity>> currentPersistedLocationPublisher() const = 0;
    virtual void update(std::string const& cfiLocation, std::optional<float> progress, OsDate date, bool avoidSync) = 0;
    virtual void update(PageLocation const&, std::optional<float> progress, OsDate date) = 0;
    virtual void bookHasClosed() = 0;
};
