#pragma once

#include "OsObject.h"
#include "OsValue.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// What the book web view asks of the code that runs beside its web content
// process: registering a font family there and the accessibility messages.
class BEWebProcessControllerProtocol {
public:
    virtual ~BEWebProcessControllerProtocol() = default;
    // The reply tells whether the family can be used by the page.
    virtual void registerFontFamily(std::string const& family, std::function<void(bool)> completion) = 0;
    virtual void enableAXWithIdentifier(std::string const& identifier) = 0;
    virtual void updateAXCurrentReadingStateWithMessage(std::string const& message, OsDictionary const& value) = 0;
};

// The engine's own implementation. Web content processes draw with the
// device's installed fonts, so a family is registered when it is installed;
// the answer comes on the main queue, as a reply from another process would.
// Accessibility messages are kept for the screen reader bridge to read.
class BEWebProcessController : public OsObject, public BEWebProcessControllerProtocol {
public:
    static std::shared_ptr<BEWebProcessController> create();

    void registerFontFamily(std::string const& family, std::function<void(bool)> completion) override;
    void enableAXWithIdentifier(std::string const& identifier) override;
    void updateAXCurrentReadingStateWithMessage(std::string const& message, OsDictionary const& value) override;

    std::vector<std::string> const& enabledAXIdentifiers() const { return m_enabledAXIdentifiers; }
    std::vector<std::pair<std::string, OsDictionary>> const& readingStateMessages() const { return m_readingStateMessages; }

private:
    BEWebProcessController() = default;
    std::vector<std::string> m_enabledAXIdentifiers;
    std::vector<std::pair<std::string, OsDictionary>> m_readingStateMessages;
};
