#include "FixedClipped.h"

OsDeclView FixedClipped::body(OsDeclContext&) const
{
    auto visible = content.fixedSize(true, false);
    return content.hidden().layoutPriority(1).overlay(visible, OsDeclAlignment::leading()).clipped();
}

OsDeclView fixedClipped(OsDeclView content)
{
    FixedClipped modifier;
    modifier.content = std::move(content);
    return OsDeclView(std::make_shared<FixedClipped const>(std::move(modifier)));
}
