#pragma once
// Program version and build stamp.

#define N8_VERSION_MAJOR 1
#define N8_VERSION_MINOR 2
#define N8_VERSION_BUILD 0

// Build date and time of the application library, as the compiler saw them.
const char* n8_build_date();
const char* n8_build_time();
