/*
 * Accepts a format and arguments like printf and discards them unread.
 */
#include "app/log.h"

void Log(const char*, ...) {}
