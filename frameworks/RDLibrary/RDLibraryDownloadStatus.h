#pragma once

#include "OsValue.h"

#include <optional>
#include <string>

// Where a book's download stands, as the library's download services report
// it in RDLibraryDownloadStatusNotification (4 downloading, 5 done, 6 failed).
struct RDLibraryDownloadStatus {
    std::string assetID;
    int64_t state { 0 };
    double progressValue { 0 };

    // A status from its notified dictionary ("assetID", "state",
    // "progress"); nothing without an asset identifier.
    static std::optional<RDLibraryDownloadStatus> fromDictionary(OsDictionary const& dictionary)
    {
        auto const* assetID = dictionary.find("assetID");
        if (!assetID || !assetID->isString() || assetID->stringValue().empty())
            return std::nullopt;
        RDLibraryDownloadStatus status;
        status.assetID = assetID->stringValue();
        if (auto const* state = dictionary.find("state"); state && (state->isInteger() || state->isReal()))
            status.state = state->isInteger() ? state->integerValue() : int64_t(state->realValue());
        if (auto const* progress = dictionary.find("progress"); progress && (progress->isInteger() || progress->isReal()))
            status.progressValue = progress->isReal() ? progress->realValue() : double(progress->integerValue());
        return status;
    }
    bool operator==(RDLibraryDownloadStatus const&) const = default;
};
