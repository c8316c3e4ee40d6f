#pragma once

#include "OsDeclGraph.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Drives a declarative tree the way a person would, for tests and scripts:
// finds views by accessibility identifier, label or text, taps, toggles,
// drags sliders, picks, chooses menu items and dismisses presentations,
// then brings the tree up to date and lays it out again in the same size.
// Every action answers false when its view is missing or does nothing.
class OsDeclDriver {
public:
    explicit OsDeclDriver(std::shared_ptr<OsDeclGraph> graph, OsSize size = { 1180, 820 });

    OsDeclGraph& graph() const { return *m_graph; }
    void setSize(OsSize);
    // Update and layout, as a host's layout pass does.
    void settle();

    // The first shown element whose accessibility identifier, label or
    // text is this, in tree order.
    OsDeclElement* find(std::string const& identifierOrLabel) const;
    std::vector<OsDeclElement*> findAll(std::string const& identifierOrLabel) const;
    std::optional<OsRect> frame(std::string const& identifierOrLabel) const;

    // Runs the primary action of the view or of its nearest ancestor that
    // has one (a text inside a button taps the button).
    bool tap(std::string const& identifierOrLabel);
    bool toggle(std::string const& identifierOrLabel);
    bool drag(std::string const& sliderIdentifierOrLabel, double value);
    bool pick(std::string const& pickerIdentifierOrLabel, std::string const& tagOrTitle);
    bool chooseMenuItem(std::string const& menuIdentifierOrLabel, std::vector<std::string> const& path);
    // Presses and releases a button's pressed state (for button styles).
    bool press(std::string const& identifierOrLabel, bool down);
    bool dismissPresentation(std::string const& presenterIdentifierOrLabel);
    bool scroll(std::string const& identifierOrLabel, OsPoint offset);
    // Performs a named accessibility action.
    bool performAccessibilityAction(std::string const& identifierOrLabel, std::string const& action);

    // The tree, one element a line, with frames.
    std::string dump() const;

private:
    template<class Node> Node const* nearest(OsDeclElement*, OsDeclElement** found = nullptr) const;

    std::shared_ptr<OsDeclGraph> m_graph;
    OsSize m_size;
};
