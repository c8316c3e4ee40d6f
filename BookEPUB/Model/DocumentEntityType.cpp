#include "DocumentEntityType.h"

#include "CFI.h"

std::string DocumentEntityType::description() const
{
    std::string text = "DocumentEntityType ordinal:" + std::to_string(ordinal()) + " href:";
    appendRedactedCFI(text, href());
    text += " mime:";
    appendRedactedCFI(text, mime());
    text += isLinear() ? " isLinear:true" : " isLinear:false";
    return text;
}
