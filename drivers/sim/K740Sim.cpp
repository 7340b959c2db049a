// Placeholder until the driver is written.
#include "drivers/mpusbapi.h"
