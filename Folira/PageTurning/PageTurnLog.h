#pragma once

#include "OsLog.h"

#include <atomic>
#include <string_view>

// The page-turn log: every message of the page-turn controller, its drags
// and its view model, under the "PageTurn" category.
OsLog const& _PageTurnLog();
OsLog const& PageTurnLogger();
// The page-curl log, under the "PageCurl" category.
OsLog const& PageCurlLogger();
extern std::atomic<bool> PAGETURNLOG_ENABLED;
void PageTurnLogSignPostBegin(std::string_view name);
void PageTurnLogSignPostEvent(std::string_view name);
void PageTurnLogSignPostEnd(std::string_view name);
