#pragma once

#include "BookEPUBBundle.h"

#include <string>

// The holders of the engine's page scripts: each answers its file name and
// its text, read from the engine's bundle once and kept.
#define BE_CONTENT_SCRIPT_HOLDER(holder) \
    class holder { \
    public: \
        static std::string sourceName() { return #holder ".js"; } \
        static std::string const& source() { return BookEPUBScriptSource(sourceName()); } \
    };

BE_CONTENT_SCRIPT_HOLDER(content_support)
BE_CONTENT_SCRIPT_HOLDER(cfi_utilities)
BE_CONTENT_SCRIPT_HOLDER(content_cleanup)
BE_CONTENT_SCRIPT_HOLDER(content_layout_info)
BE_CONTENT_SCRIPT_HOLDER(folira_object)
BE_CONTENT_SCRIPT_HOLDER(reading_system)
BE_CONTENT_SCRIPT_HOLDER(folira)
BE_CONTENT_SCRIPT_HOLDER(content_load)
BE_CONTENT_SCRIPT_HOLDER(epub_trigger)
BE_CONTENT_SCRIPT_HOLDER(read_aloud)
BE_CONTENT_SCRIPT_HOLDER(textfield_disabling)
BE_CONTENT_SCRIPT_HOLDER(external_iframe)

#undef BE_CONTENT_SCRIPT_HOLDER
