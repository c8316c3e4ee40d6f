#pragma once

// Metadata keys a reader plug-in's helper answers for a book file, and the
// values some of them take.
inline constexpr char const* PLHelperStringMetadataAssetIDKey = "PLHelperStringMetadataAssetID";
inline constexpr char const* PLHelperStringMetadataAuthorKey = "PLHelperStringMetadataAuthor";
inline constexpr char const* PLHelperStringMetadataTitleKey = "PLHelperStringMetadataTitle";
inline constexpr char const* PLHelperStringMetadataGenreKey = "PLHelperStringMetadataGenre";
inline constexpr char const* PLHelperStringMetadataLanguageKey = "PLHelperStringMetadataLanguage";
inline constexpr char const* PLHelperStringMetadataDefaultCollectionNameKey = "PLHelperStringMetadataDefaultCollectionName";
inline constexpr char const* PLHelperStringMetadataCoverArtEffectKey = "PLHelperStringMetadataCoverArtEffect";
inline constexpr char const* PLHelperStringMetadataBookIdUrlIdentifierKey = "PLHelperStringMetadataBookIdUrlIdentifier";
inline constexpr char const* PLHelperStringMetadataPageProgressionKey = "PLHelperStringMetadataPageProgression";
inline constexpr char const* PLHelperStringMetadataCoverWritingModeKey = "PLHelperStringMetadataCoverWritingMode";
inline constexpr char const* PLHelperStringMetadataCoverArtEffectEdgeKey = "PLHelperStringMetadataCoverArtEffectEdge";

inline constexpr char const* PLHelperStringMetadataCoverArtEffectEdgeBookCreaseValue = "EdgeBookCrease";
inline constexpr char const* PLHelperStringMetadataCoverArtEffectEdgeLeftValue = "Left";
inline constexpr char const* PLHelperStringMetadataCoverArtEffectEdgeRightValue = "Right";
inline constexpr char const* PLHelperStringMetadataPageProgressionRightToLeftValue = "rtl";
