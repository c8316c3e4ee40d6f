#pragma once

// The reader's router and the shell it closes the book through.
#include "BookAssetPresenter.h"
#include "BookReaderRouter.h"
