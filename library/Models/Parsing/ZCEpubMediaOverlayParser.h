#pragma once

#include "ZCEpubXmlParseHandler.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

extern char const* const ZCEpubMediaOverlayParser_TextSource;       // "text_source"
extern char const* const ZCEpubMediaOverlayParser_TextHref;         // "text_href"
extern char const* const ZCEpubMediaOverlayParser_TextElement;      // "text_element"
extern char const* const ZCEpubMediaOverlayParser_AudioSource;      // "audio_source"
extern char const* const ZCEpubMediaOverlayParser_AudioStart;       // "audio_start"
extern char const* const ZCEpubMediaOverlayParser_AudioEnd;         // "audio_end"
extern char const* const ZCEpubMediaOverlayParser_IndentationLevel; // "indentation_level"
extern char const* const ZCEpubMediaOverlayParser_SequenceSource;   // "sequence_source"
extern char const* const ZCEpubMediaOverlayParser_Category;         // "category"

// Reads one media-overlay (SMIL) document: every "par" of the body with a
// text target becomes a flat element dictionary.
class ZCEpubMediaOverlayParser : public ZCEpubXmlParseHandler {
public:
    explicit ZCEpubMediaOverlayParser(std::string_view overlayPath = {});

    void StartElement(std::string const& name, OsXMLAttributes const& attributes) override;
    void EndElement(std::string const& name) override;

    std::optional<std::string> const& overlayPath() const { return m_overlayPath; }
    std::vector<OsDictionary> const& elements() const { return m_elements; }

    static OsValue const* textHrefForElement(OsDictionary const* element);
    static OsValue const* textElementIdForElement(OsDictionary const* element);
    static OsValue const* audioHrefForElement(OsDictionary const* element);
    static OsValue const* audioStartForElement(OsDictionary const* element);
    static OsValue const* audioEndForElement(OsDictionary const* element);
    static OsValue const* indentationLevelForElement(OsDictionary const* element);
    static OsValue const* sequenceSourceForElement(OsDictionary const* element);
    static OsValue const* categoryForElement(OsDictionary const* element);

    // A SMIL clock value in seconds ("1:02:03.5", "250ms", "1.5min"); 0 when
    // unreadable.
    static double convertTimeString(std::string_view);
    static std::pair<std::optional<std::string>, std::optional<std::string>> splitString(std::string_view, char separator);

    void clearParMemory();
    void clearSeqMemory();
    void clearBodyMemory();

private:
    std::optional<std::string> m_overlayPath;
    bool m_inBody { false };
    bool m_inPar { false };
    std::optional<std::string> m_parId;
    std::optional<std::string> m_parType;
    std::optional<std::string> m_textSource;
    std::optional<std::string> m_audioSource;
    std::optional<std::string> m_clipBegin;
    std::optional<std::string> m_clipEnd;
    std::vector<std::string> m_seqTextrefs;
    std::vector<std::string> m_seqTypes;
    std::vector<OsDictionary> m_elements;
};
