#pragma once

#include "OsGeometry.h"
#include "OsValue.h"

#include <optional>

// The on-screen keyboard's notifications (posted on the main thread by the
// default notification centre when a keyboard shows, hides or changes its
// frame) and the keys of their user info.
inline constexpr char const* OsKeyboardWillShowNotification = "OsKeyboardWillShowNotification";
inline constexpr char const* OsKeyboardDidShowNotification = "OsKeyboardDidShowNotification";
inline constexpr char const* OsKeyboardWillHideNotification = "OsKeyboardWillHideNotification";
inline constexpr char const* OsKeyboardDidHideNotification = "OsKeyboardDidHideNotification";
inline constexpr char const* OsKeyboardWillChangeFrameNotification = "OsKeyboardWillChangeFrameNotification";
inline constexpr char const* OsKeyboardDidChangeFrameNotification = "OsKeyboardDidChangeFrameNotification";

// Frames in screen coordinates, boxed by OsValueWithRect.
inline constexpr char const* OsKeyboardFrameBeginUserInfoKey = "OsKeyboardFrameBeginUserInfoKey";
inline constexpr char const* OsKeyboardFrameEndUserInfoKey = "OsKeyboardFrameEndUserInfoKey";
// Seconds, as a single-precision number.
inline constexpr char const* OsKeyboardAnimationDurationUserInfoKey = "OsKeyboardAnimationDurationUserInfoKey";
// The raw value of an OsViewAnimationCurve.
inline constexpr char const* OsKeyboardAnimationCurveUserInfoKey = "OsKeyboardAnimationCurveUserInfoKey";
// Whether the keyboard belongs to this process.
inline constexpr char const* OsKeyboardIsLocalUserInfoKey = "OsKeyboardIsLocalUserInfoKey";

// A rectangle boxed as a value, [[x, y], [width, height]], and back; a
// value of another shape is none.
OsValue OsValueWithRect(OsRect);
std::optional<OsRect> OsRectFromValue(OsValue const&);
