#pragma once

#include "OsLog.h"

#include <string_view>

// The pagination log of the reader engine: subsystem
// "com.kestrane.Folira.YQT", category "Pagination". Created on the first
// call and shared.
OsLog const& PaginationLogger();

// Signposts on the pagination log, with the one identifier of intervals
// that never overlap: a begin and the next end of the same name form one.
void PaginationLogSignPostBegin(std::string_view name);
void PaginationLogSignPostEvent(std::string_view name);
void PaginationLogSignPostEnd(std::string_view name);
