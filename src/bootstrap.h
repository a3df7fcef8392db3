#pragma once

namespace zarvo {

// Runs the ordered start-up steps and mounts the main window. Returns the process exit code.
int runApplication(int argc, char** argv);

}  // namespace zarvo
