#include "cashbook/DUMAHelper.h"
