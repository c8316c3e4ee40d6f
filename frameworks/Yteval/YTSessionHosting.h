#pragma once

#include <cstdint>
#include <memory>
#include <string>

// An analytics session host: what keeps one analytics session of a scene.
class YTSessionHosting {
public:
    virtual ~YTSessionHosting() = default;
};

// A view controller (or other object of the tree) that offers its session host.
class YTSessionHostProviding {
public:
    virtual ~YTSessionHostProviding() = default;
    virtual std::shared_ptr<YTSessionHosting> analyticsSessionHost() const = 0;
};

// The kind of view an analytics event happened in.
enum class YTViewTypeEnum : int64_t {
    unknown = 0,
    book = 1,
    annotationEditor = 2,
    annotationList = 3,
    contextMenu = 4,
};
// "unknown", "book", "annotationEditor", "annotationList", "contextMenu";
// "viewType(N)" for another raw value.
std::string YTViewTypeEnumName(YTViewTypeEnum);
