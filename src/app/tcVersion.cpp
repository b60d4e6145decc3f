/*
 * Returns the stamp of this source's own last compilation, not the program's link.
 */
#include "tcVersion.h"

const char* n8_build_date() {
    return __DATE__;
}
const char* n8_build_time() {
    return __TIME__;
}
