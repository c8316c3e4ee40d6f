#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

// The remote configuration as this device last received it: the
// configuration values, the experiment treatment data, and values staged
// for the next deployment. Thread-safe.
class HXRCDataContainer : public OsObject {
public:
    static std::shared_ptr<HXRCDataContainer> defaultContainer();
    static std::shared_ptr<HXRCDataContainer> create();

    OsDictionary configs() const;
    // A dotted key path into the configuration; null when absent.
    OsValue valueForKeyPath(std::string const& keyPath) const;
    OsValue treatmentData() const;
    void setTreatmentData(OsValue);

    // New values wait in the staging area until deployed, so that a
    // session never sees its configuration change half-way.
    void stageConfigs(OsDictionary);
    void deployStagedDataIfNeeded();
    bool hasStagedData() const;
    // Whether a configuration was ever deployed; waits up to `seconds` for one.
    bool isLoaded() const;
    bool waitForConfiguration(double seconds);

    std::string className() const override { return "HXRCDataContainer"; }

private:
    HXRCDataContainer() = default;
    mutable std::mutex m_lock;
    std::condition_variable m_loadedChanged;
    OsDictionary m_configs;
    std::optional<OsDictionary> m_staged;
    OsValue m_treatmentData;
    bool m_loaded { false };
};
