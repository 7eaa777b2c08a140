/*
 * Defines the single shared text where window operations leave their last failure.
 */
#include "common/ui/LastError.h"

QString LastErrorText;
