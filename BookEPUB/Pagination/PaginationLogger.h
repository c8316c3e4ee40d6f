#pragma once

#include "OsLog.h"

// The pagination log of the reader engine: subsystem
// "com.kestrane.Folira.YQT", category "Pagination". Created on the first
// call and shared.
OsLog const& PaginationLogger();
