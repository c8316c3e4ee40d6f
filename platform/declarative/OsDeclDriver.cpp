#include "OsDeclDriver.h"

#include "OsDeclNodes.h"

namespace {

bool declMatches(OsDeclElement& e, std::string const& wanted)
{
    auto const& node = e.node();
    if (auto* a = dynamic_cast<OsDeclAccessibilityNode const*>(&node)) {
        if ((a->identifier && *a->identifier == wanted) || (a->label && *a->label == wanted))
            return true;
        return false;
    }
    if (auto* t = dynamic_cast<OsDeclTextNode const*>(&node))
        return t->text == wanted;
    if (dynamic_cast<OsDeclToggleNode const*>(&node) || dynamic_cast<OsDeclPickerNode const*>(&node))
        return node.accessibilityText(e) == wanted;
    return false;
}

} // namespace

OsDeclDriver::OsDeclDriver(std::shared_ptr<OsDeclGraph> graph, OsSize size)
    : m_graph(std::move(graph))
    , m_size(size)
{
    settle();
}

void OsDeclDriver::setSize(OsSize size)
{
    m_size = size;
    settle();
}

void OsDeclDriver::settle()
{
    m_graph->update();
    m_graph->layout(m_size);
}

std::vector<OsDeclElement*> OsDeclDriver::findAll(std::string const& wanted) const
{
    std::vector<OsDeclElement*> found;
    if (auto* root = m_graph->root()) {
        root->forEach([&](OsDeclElement& e) {
            if (declMatches(e, wanted) && OsDeclElementIsShown(e))
                found.push_back(&e);
        });
    }
    return found;
}

OsDeclElement* OsDeclDriver::find(std::string const& wanted) const
{
    auto all = findAll(wanted);
    return all.empty() ? nullptr : all.front();
}

std::optional<OsRect> OsDeclDriver::frame(std::string const& wanted) const
{
    auto* e = find(wanted);
    if (!e)
        return std::nullopt;
    return e->frame();
}

template<class Node> Node const* OsDeclDriver::nearest(OsDeclElement* e, OsDeclElement** found) const
{
    for (; e; e = e->parent()) {
        if (auto* node = dynamic_cast<Node const*>(&e->node())) {
            if (found)
                *found = e;
            return node;
        }
    }
    // Accessibility groups name what is inside them.
    return nullptr;
}

namespace {

// An element named by an accessibility group stands for the first control
// inside it.
template<class Node> OsDeclElement* declControlAtOrBelow(OsDeclElement* e)
{
    if (!e)
        return nullptr;
    return e->find([](OsDeclElement& d) { return dynamic_cast<Node const*>(&d.node()) != nullptr; });
}

} // namespace

bool OsDeclDriver::tap(std::string const& wanted)
{
    auto* e = find(wanted);
    if (!e)
        return false;
    for (auto* a = e; a; a = a->parent()) {
        if (a->node().performPrimaryAction(*a)) {
            settle();
            return true;
        }
    }
    // A group named by its identifier taps the first control inside.
    bool done = false;
    e->find([&](OsDeclElement& d) {
        if (&d != e && d.node().performPrimaryAction(d))
            done = true;
        return done;
    });
    if (done)
        settle();
    return done;
}

bool OsDeclDriver::toggle(std::string const& wanted)
{
    OsDeclElement* e = find(wanted);
    OsDeclElement* toggleElement = nullptr;
    if (!nearest<OsDeclToggleNode>(e, &toggleElement))
        toggleElement = declControlAtOrBelow<OsDeclToggleNode>(e);
    if (!toggleElement || !toggleElement->node().performPrimaryAction(*toggleElement))
        return false;
    settle();
    return true;
}

bool OsDeclDriver::drag(std::string const& wanted, double value)
{
    auto* slider = declControlAtOrBelow<OsDeclSliderNode>(find(wanted));
    if (!slider || !slider->environment().get(OsDeclEnvIsEnabled))
        return false;
    static_cast<OsDeclSliderNode const&>(slider->node()).drag(value);
    settle();
    return true;
}

bool OsDeclDriver::pick(std::string const& wanted, std::string const& tag)
{
    OsDeclElement* e = find(wanted);
    OsDeclElement* pickerElement = nullptr;
    if (!nearest<OsDeclPickerNode>(e, &pickerElement))
        pickerElement = declControlAtOrBelow<OsDeclPickerNode>(e);
    if (!pickerElement || !pickerElement->environment().get(OsDeclEnvIsEnabled))
        return false;
    if (!static_cast<OsDeclPickerNode const&>(pickerElement->node()).pick(tag))
        return false;
    settle();
    return true;
}

bool OsDeclDriver::chooseMenuItem(std::string const& wanted, std::vector<std::string> const& path)
{
    OsDeclElement* e = find(wanted);
    OsDeclElement* menuElement = nullptr;
    if (!nearest<OsDeclMenuNode>(e, &menuElement))
        menuElement = declControlAtOrBelow<OsDeclMenuNode>(e);
    if (!menuElement || !static_cast<OsDeclMenuNode const&>(menuElement->node()).choose(path))
        return false;
    settle();
    return true;
}

bool OsDeclDriver::press(std::string const& wanted, bool down)
{
    OsDeclElement* buttonElement = nullptr;
    if (!nearest<OsDeclButtonNode>(find(wanted), &buttonElement))
        return false;
    OsDeclButtonNode::setPressed(*buttonElement, down);
    settle();
    return true;
}

bool OsDeclDriver::dismissPresentation(std::string const& wanted)
{
    OsDeclElement* presentationElement = nullptr;
    if (!nearest<OsDeclPresentationNode>(find(wanted), &presentationElement))
        return false;
    auto const& node = static_cast<OsDeclPresentationNode const&>(presentationElement->node());
    if (!node.isPresented || !node.isPresented.value())
        return false;
    node.dismiss();
    settle();
    return true;
}

bool OsDeclDriver::scroll(std::string const& wanted, OsPoint offset)
{
    OsDeclElement* scrollElement = nullptr;
    if (!nearest<OsDeclScrollNode>(find(wanted), &scrollElement))
        scrollElement = declControlAtOrBelow<OsDeclScrollNode>(find(wanted));
    if (!scrollElement)
        return false;
    OsDeclScrollNode::scrollTo(*scrollElement, offset);
    m_graph->layout(m_size);
    return true;
}

bool OsDeclDriver::performAccessibilityAction(std::string const& wanted, std::string const& action)
{
    for (auto* e = find(wanted); e; e = e->parent()) {
        if (auto* a = dynamic_cast<OsDeclAccessibilityNode const*>(&e->node())) {
            for (auto const& [name, run] : a->actions) {
                if (name == action && run) {
                    run();
                    settle();
                    return true;
                }
            }
        }
    }
    return false;
}

std::string OsDeclDriver::dump() const
{
    return m_graph->dump();
}
