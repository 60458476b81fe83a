#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QString>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace slipfixture {

// A weighing indicator on a pseudo-terminal. The program opens the terminal's slave as serial
// port n (TOLVANE_COM{n} names it); the test speaks on the master, as the indicator's wire.
class FakeIndicator {
public:
    explicit FakeIndicator(int portNumber = 1)
        : variable_("TOLVANE_COM" + QByteArray::number(portNumber)) {
        connectDevice();
        streamTimer_.callOnTimeout([this] { send(frame_); });
    }
    ~FakeIndicator() {
        streamTimer_.stop();
        vanish();
        qunsetenv(variable_.constData());
    }
    FakeIndicator(const FakeIndicator&) = delete;
    FakeIndicator& operator=(const FakeIndicator&) = delete;

    QString device() const { return device_; }

    // Puts bytes on the wire now. What the line cannot take is lost, as on a real one.
    void send(const QByteArray& bytes) {
        drain();
        if (master_ < 0 || bytes.isEmpty()) return;
        [[maybe_unused]] const ssize_t n =
            ::write(master_, bytes.constData(), size_t(bytes.size()));
    }
    // Sends the frame again and again, like an indicator that streams its display.
    void stream(const QByteArray& frame, int everyMs = 15) {
        frame_ = frame;
        streamTimer_.start(everyMs);
        send(frame_);
    }
    void stall() { streamTimer_.stop(); }

    // The device goes away (cable or adapter pulled): the terminal closes and its node is gone.
    // The port then names a path of this process's own, so that its attempts to open the gone
    // device never touch the lock of a terminal that another test process is given meanwhile.
    void vanish() {
        if (master_ < 0) return;
        ::close(master_);
        master_ = -1;
        qputenv(variable_.constData(),
                "/dev/tolvane-vanished-" + QByteArray::number(QCoreApplication::applicationPid()));
    }
    // A new device under the same port number.
    void reappear() {
        vanish();
        connectDevice();
    }

    // The line speed set on the terminal now, as a termios constant (B9600, B19200, ...).
    speed_t speed() const {
        termios t{};
        if (master_ < 0 || ::tcgetattr(master_, &t) != 0) return 0;
        return ::cfgetispeed(&t);
    }

private:
    void connectDevice() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            qFatal("no pseudo-terminal: %s", strerror(errno));
        device_ = QString::fromLocal8Bit(::ptsname(master_));
        qputenv(variable_.constData(), device_.toLocal8Bit());
    }
    // Between readings the terminal is back in its cooked mode and echoes; nobody wants that.
    void drain() {
        if (master_ < 0) return;
        char buf[4096];
        while (::read(master_, buf, sizeof buf) > 0) {
        }
    }

    QByteArray variable_;
    int master_ = -1;
    QString device_;
    QTimer streamTimer_;
    QByteArray frame_;
};

}  // namespace slipfixture
