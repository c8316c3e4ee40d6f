#pragma once

// How a type takes part in coded forms. A type is codable when it has
//     void encode(OsEncoder&) const;
//     static OsResult<T> decode(OsDecoder&);
// (a class held by shared_ptr may instead answer OsResult<std::shared_ptr<T>>
// from decode, and is then codable as std::shared_ptr<T>), or when
// OsCodableTraits is specialised for it with
//     static void encode(T const&, OsEncoder&);
//     static OsResult<T> decode(OsDecoder&);
// OsCodable.h gives the ready codings of the platform's own types.
template<class T, class Enable = void> struct OsCodableTraits;

// Enumerations are coded by raw value. An enumeration takes part by
// specialising OsEnumRawValues with a table of its cases, each with a raw
// value that is a string or an integer:
//     template<> struct OsEnumRawValues<DocumentPaginationMode> {
//         static constexpr OsEnumCase<DocumentPaginationMode, char const*> cases[] = {
//             { DocumentPaginationMode::scroll, "scroll" }, { DocumentPaginationMode::paginated, "paginated" } };
//     };
// Decoding a raw value that is not in the table fails.
template<class E, class Raw> struct OsEnumCase {
    E value;
    Raw raw;
};
template<class E> struct OsEnumRawValues;

// How dates and data are written. Native keeps them as date and data values
// (property lists); JSON writes a date as the number of seconds since the
// reference date and data as base64 text, and reads either those or the
// platform JSON writer's ISO 8601 dates back.
enum class OsCodingRepresentation { Native, JSON };
