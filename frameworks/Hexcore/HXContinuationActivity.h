#pragma once

// The book-core framework's user activity of reading a book, and the keys
// that windows keep about the book they show.
inline constexpr char const* HXContinuationActivityReadBookType = "com.kestrane.Folira.readBook";
inline constexpr char const* HXContinuationActivityAssetIDKey = "HXContinuationActivityAssetIDKey";
inline constexpr char const* HXBookDisplayTitle = "HXBookDisplayTitle";
