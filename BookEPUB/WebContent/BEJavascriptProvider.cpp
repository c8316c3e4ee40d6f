#include "BEJavascriptProvider.h"

#include "BEURLHandlerAssetInfo.h"
#include "OsDevice.h"
#include "OsJSON.h"

OsContentWorld BEEngineContentWorld()
{
    return OsContentWorld::world("com.kestrane.Folira.BookEPUB");
}

std::string BEJavascriptProviderUniqueURLForFilename(std::string const& fileName)
{
    return std::string(BEURLSchemeFoliraScript) + ":" + fileName;
}

void BEInstallJavascriptProviders(OsUserContentController& controller, std::vector<std::shared_ptr<BEJavascriptProvider>> const& providers)
{
    struct Pass {
        BEJavascriptInjectionTime time;
        bool mainFrameOnly;
    };
    Pass const passes[] = { { BEJavascriptInjectionTime::AtDocumentStart, false }, { BEJavascriptInjectionTime::AtDocumentStart, true },
        { BEJavascriptInjectionTime::AtDocumentEnd, false }, { BEJavascriptInjectionTime::AtDocumentEnd, true } };
    for (auto const& pass : passes) {
        for (auto const& provider : providers) {
            if (!provider)
                continue;
            auto text = pass.mainFrameOnly ? provider->mainFrameOnlyJavascript(pass.time) : provider->anyFrameJavascript(pass.time);
            if (!text || text->empty())
                continue;
            auto name = pass.mainFrameOnly ? provider->mainFrameJavascriptURL(pass.time) : provider->anyFrameJavascriptURL(pass.time);
            std::string source = *text;
            if (name && !name->empty())
                source += "\n//# sourceURL=" + *name + "\n";
            for (auto const& world : provider->contentWorlds()) {
                OsUserScript script;
                script.source = source;
                script.injectionTime = pass.time == BEJavascriptInjectionTime::AtDocumentStart ? OsUserScriptInjectionTime::AtDocumentStart
                                                                                              : OsUserScriptInjectionTime::AtDocumentEnd;
                script.forMainFrameOnly = pass.mainFrameOnly;
                script.world = world;
                script.allowList = BEURLIncludePatternsForFolira();
                controller.addUserScript(std::move(script));
            }
        }
    }
}

std::string const& BESimpleTemplate::_appVersionNumber()
{
    // The program's short version: the platform layer's build version.
    static std::string const version = OsDevice::buildVersion();
    return version;
}

std::string BESimpleTemplate::javascriptStringFromJavascriptSource(std::string const& source, std::optional<OsDictionary> replacements)
{
    OsDictionary values = replacements.value_or(OsDictionary {});
    if (!values.contains("version"))
        values.set("version", OsValue(_appVersionNumber()));
    std::string out;
    out.reserve(source.size());
    size_t position = 0;
    while (position < source.size()) {
        auto open = source.find("[[__", position);
        if (open == std::string::npos)
            break;
        auto close = source.find("__]]", open + 4);
        if (close == std::string::npos)
            break;
        auto key = source.substr(open + 4, close - open - 4);
        auto const* value = key.find("[[__") == std::string::npos ? values.find(key) : nullptr;
        if (!value) {
            // Not a known placeholder: keep its first character and look again after it.
            out.append(source, position, open + 1 - position);
            position = open + 1;
            continue;
        }
        out.append(source, position, open - position);
        if (value->isString()) {
            out += value->stringValue();
        } else {
            auto json = OsJSONSerialize(*value);
            if (json)
                out += *json;
        }
        position = close + 4;
    }
    out.append(source, position, std::string::npos);
    return out;
}
