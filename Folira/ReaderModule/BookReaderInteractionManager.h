#pragma once

#include "BookReaderIntents.h"
#include "OsContextMenuInteraction.h"
#include "OsLog.h"
#include "OsObject.h"
#include "OsResponder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OsView;

// An app-intent interaction on a view: the intent type it answers and what
// happens when the system performs such an intent.
class BookReaderIntentInteraction : public OsInteraction {
public:
    using Perform = std::function<void(std::shared_ptr<OsObject> const& intent)>;
    static std::shared_ptr<BookReaderIntentInteraction> create(std::string intentType, Perform perform);
    std::string const& intentType() const { return m_intentType; }
    // Runs the perform action; the intent always finishes with an empty result.
    void perform(std::shared_ptr<OsObject> const& intent) const;

private:
    BookReaderIntentInteraction() = default;
    std::string m_intentType;
    Perform m_perform;
};

// Lets the system's intents act on the reader on screen: turns each intent
// into an action sent along the presented reader's responder chain.
// Main thread only.
class BookReaderInteractionManager : public OsObject {
public:
    struct State {
        std::optional<BookAppEntity> bookEntity;
        bool isThemingSupported { false };
        bool operator==(State const&) const = default;
    };

    static std::shared_ptr<BookReaderInteractionManager> create(std::weak_ptr<OsResponder> responder, std::shared_ptr<OsView> view, State state);
    ~BookReaderInteractionManager() override;

    std::shared_ptr<OsResponder> responder() const { return m_responder.lock(); }
    void setResponder(std::weak_ptr<OsResponder> responder) { m_responder = std::move(responder); }
    std::shared_ptr<OsView> const& view() const { return m_view; }
    void setView(std::shared_ptr<OsView>);
    State const& state() const { return m_state; }
    void setState(State);
    std::vector<std::shared_ptr<BookReaderIntentInteraction>> const& interactions() const { return m_interactionsStorage; }

    void sendAction(std::optional<std::string> const& action, std::shared_ptr<OsResponder> const& from, std::shared_ptr<OsObject> const& sender) const;
    std::string className() const override { return "BookReaderInteractionManager"; }

private:
    BookReaderInteractionManager() = default;
    void updateInteractions();
    void move(std::shared_ptr<OsView> const& previousView, std::vector<std::shared_ptr<BookReaderIntentInteraction>> const& previous);
    void perform(std::shared_ptr<OsObject> const& intent);

    std::weak_ptr<OsResponder> m_responder;
    std::shared_ptr<OsView> m_view;
    std::vector<std::shared_ptr<BookReaderIntentInteraction>> m_interactionsStorage;
    State m_state;
    OsLog m_log { "com.kestrane.Folira", "Folira/BookReaderInteractionManager" };
};
