#include "cashbook/CashCodes.h"
