#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Positions in a book are EPUB canonical fragment identifiers (CFIs) held in
// plain strings. A CFI here is any string that begins with "epubcfi(" and
// ends with ")"; its path pieces are the text between those, split at "/"
// with empty pieces dropped. In epubcfi(/6/4[chap01ref]!/4[body01]/10[para05]/3:10)
// the second piece, 4[chap01ref]!, names the spine item.
struct CFI { };

// The marker of annotations that have no usable position. It is not a CFI.
inline constexpr std::string_view CFIUnknownLocation = "epubcfi_unknownlocation";

bool isCFI(std::string_view);
bool isUnknownLocation(std::string_view);

// The string unchanged when it is not a CFI; otherwise every bracketed
// assertion made only of word characters (Unicode letters, digits, marks and
// connector punctuation), such as the id assertions of the steps, becomes
// "[redacted]". Paths, offsets and assertions with other characters stay.
std::string redactedCFI(std::string_view);

// The zero-based spine index named by the second path piece: its leading
// even step number divided by two, minus one. Nothing for a string that is
// no CFI, with fewer than two pieces, without a leading number there, with an
// odd step or with a number that does not fit 64 bits.
std::optional<int64_t> cfiSpineIndex(std::string_view);

// The id assertion of the second path piece (the text between its first
// "[" and the following "]", with every "[" removed). Nothing when there is
// none or it is empty.
std::optional<std::string> cfiManifestID(std::string_view);

// How the engine interpolates a string into descriptions, logs and script
// calls: CFIs always appear redacted.
std::string redactedDescription(std::string_view);
void appendRedactedCFI(std::string& out, std::string_view);
