#pragma once

#include <QString>

#include <thread>

namespace zarvo {

// Work of the start that does not depend on its steps, begun on worker threads so that it overlaps
// the toolkit's set-up and the start-up steps instead of adding to them. Each piece lands where its
// later user on the main thread finds it, and that user does the work itself when it is not done
// yet (waiting for it when it is under way), so nothing waits for the warm-up by name and a piece
// that fails changes nothing but the time:
// - the font configuration, which the first text drawn reads (made before the toolkit starts);
// - the gRPC runtime with its one-time channel set-up, which the core's first probe needs;
// - the core library, loaded (not set up) from its place beside the executable;
// - the English text data, which every language reads.
// The destructor waits for the workers, so the warm-up outlives none of what it touches.
class StartupWarmUp {
public:
    // Starts reading the font configuration.
    StartupWarmUp();
    ~StartupWarmUp();

    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // Starts the core's and the texts' part; `coreLibraryPath` is the library the core's set-up
    // loads. Called once, with the application made.
    void startCore(const QString& coreLibraryPath);

private:
    void warmCore(const QString& coreLibraryPath);

    std::thread _fonts;
    std::thread _core;
    bool _grpcHeld = false;  // a reference on the gRPC runtime, given back by the destructor
};

}  // namespace zarvo
