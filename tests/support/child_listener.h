#pragma once

#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zarvo::test {

// A socket listening on 127.0.0.1 that only a child process holds: the listener of another program.
class ChildListener {
public:
    ChildListener() {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 8) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe(_ask) != 0 || ::pipe(_answer) != 0)
            return;
        _pid = ::fork();
        if (_pid == 0) {
            // Waits to be asked (or for the test to end), then tells whether a connection is
            // waiting to be accepted.
            ::close(_ask[1]);
            ::close(_answer[0]);
            char asked = 0;
            (void)!::read(_ask[0], &asked, 1);
            pollfd waiting{listener, POLLIN, 0};
            const char answer = ::poll(&waiting, 1, 0) > 0 ? '1' : '0';
            (void)!::write(_answer[1], &answer, 1);
            ::_exit(0);
        }
        ::close(listener);
        ::close(_ask[0]);
        ::close(_answer[1]);
        if (_pid > 0) _port = ntohs(address.sin_port);
    }
    ~ChildListener() {
        if (_pid <= 0) return;
        ::close(_ask[1]);
        ::close(_answer[0]);
        ::waitpid(_pid, nullptr, 0);
    }
    quint16 port() const { return _port; }
    bool connectionWaits() {
        char answer = 0;
        return ::write(_ask[1], "?", 1) == 1 && ::read(_answer[0], &answer, 1) == 1 && answer == '1';
    }

private:
    pid_t _pid = -1;
    quint16 _port = 0;
    int _ask[2] = {-1, -1};
    int _answer[2] = {-1, -1};
};

}  // namespace zarvo::test
