/*
 * Passes the command line on and returns n8remote_main()'s result as exit code.
 */
#include "tcAppMain.h"

int main(int argc, char** argv) {
    return n8remote_main(argc, argv);
}
