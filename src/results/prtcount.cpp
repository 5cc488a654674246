#include "results/prtcount.h"

// The record's properties are plain fields; its operations live in result_ops.cpp.
