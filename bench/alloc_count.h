// The number of heap allocations the process has made so far.
#pragma once

long AllocationCount();
