#pragma once
// Quenlow's whole run, from the application object to the last window closed.
#include <functional>

class TabMain;

// Runs the program and answers its exit code. `started`, when set, is called once the main window
// shows (tests drive the program's real start and exit with it).
int RunQuenlow(int argc, char* argv[], const std::function<void(TabMain&)>& started = {});
