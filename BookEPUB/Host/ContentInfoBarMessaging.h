#pragma once

// The reader's information bar, as the content module is handed it.
class ContentInfoBarMessaging {
public:
    virtual ~ContentInfoBarMessaging() = default;
};
