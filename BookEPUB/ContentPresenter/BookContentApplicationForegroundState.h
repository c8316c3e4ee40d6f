#pragma once

// The application's foreground state as the reader passes it on.
enum class BookContentApplicationForegroundState { unknown, foreground, background };
