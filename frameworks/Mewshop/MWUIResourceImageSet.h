#pragma once

#include "OsObject.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class OsBundle;

enum class MWUIImageRenderingMode : int64_t { Automatic = 0, AlwaysOriginal = 1, AlwaysTemplate = 2 };

// Images the store interface names, each mapped to an image of a bundle.
class MWUIResourceImageSet : public OsObject {
public:
    static std::shared_ptr<MWUIResourceImageSet> imageSetWithBundle(std::shared_ptr<OsBundle> bundle,
        std::map<std::string, std::string> imageNames, MWUIImageRenderingMode renderingMode);

    std::shared_ptr<OsBundle> const& bundle() const { return m_bundle; }
    std::map<std::string, std::string> const& imageNames() const { return m_imageNames; }
    MWUIImageRenderingMode renderingMode() const { return m_renderingMode; }
    std::string className() const override { return "MWUIResourceImageSet"; }

private:
    MWUIResourceImageSet() = default;
    std::shared_ptr<OsBundle> m_bundle;
    std::map<std::string, std::string> m_imageNames;
    MWUIImageRenderingMode m_renderingMode { MWUIImageRenderingMode::Automatic };
};

// The store interface's resources: image sets registered by the program
// answer for the store's image names; a later set overrides an earlier one.
class MWUIResources {
public:
    static void registerResourceImageSet(std::shared_ptr<MWUIResourceImageSet> set);
    struct ResolvedImage {
        std::shared_ptr<OsBundle> bundle;
        std::string imageName;
        MWUIImageRenderingMode renderingMode;
    };
    static std::optional<ResolvedImage> resolveImageNamed(std::string const& storeImageName);
};
