#pragma once
// The program's start-up and shutdown, called by main().

// Runs the application; returns the process exit code.
int n8remote_main(int argc, char** argv);

// Routes the lower layers' print hooks to the debug log (texts without trailing line ends).
void n8_install_print_hooks();

// Makes the compiled-in resources of the application library available.
void n8_init_app_resources();
