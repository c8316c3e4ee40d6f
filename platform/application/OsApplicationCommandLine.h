#pragma once

#include "OsResult.h"
#include "OsURL.h"

#include <string>
#include <utility>
#include <vector>

// The application host's command line: options, then files and URLs to open.
//
//   --stay           keep running until interrupted (SIGINT, SIGTERM)
//   --dump-screen    print the key window's view tree before the program ends
//   --headless       no window, even with a display; end once quiescent
//   --tap X,Y        tap the key window at the point
//   --drag X1,Y1:X2,Y2   drag from one point to the other
//   --press KEY      press a key ("Right", "Escape", "cmd+f")
//   --screenshot FILE.png   write a picture of the key window
// The last four (also written --tap=X,Y) act in the order given, each once
// the application has settled after the previous one.
//   --help, -h       print the usage
//   --NAME[=VALUE]   an option registered by the program
//   --               what follows is files and URLs, even when it starts with "-"
//
// Any other argument names an existing file or folder (opened as a file URL)
// or is a URL with a scheme ("folira://assetid/123"). An unknown option, or
// an argument that is neither, is an error.
struct OsApplicationCommandLine {
    struct Item {
        std::string argument;
        OsURL url;
        bool isFile { false };
    };

    // One step of the driver.
    struct Action {
        enum class Kind { Tap, Drag, Press, Screenshot } kind;
        std::string value;
        bool operator==(Action const&) const = default;
    };

    bool stay { false };
    bool headless { false };
    std::vector<Action> actions;
    bool dumpScreen { false };
    bool help { false };
    // Registered options given, in order, with their values ("" when none).
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<Item> items;

    // The arguments after the program name; knownOptions are the registered
    // option names without "--". Errors are OsPlatformError::InvalidArgument
    // with a message for the user.
    // "X,Y" as two finite numbers.
    static bool parsePointText(std::string const& text, double& x, double& y);
    static OsResult<OsApplicationCommandLine> parse(std::vector<std::string> const& arguments,
        std::vector<std::string> const& knownOptions);
};
