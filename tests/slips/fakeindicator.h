#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace slipfixture {

// A weighing indicator on a pseudo-terminal. The program opens the terminal's slave as serial
// port n (TOLVANE_COM{n} names it); the test speaks on the master, as the indicator's wire.
class FakeIndicator {
public:
    explicit FakeIndicator(int portNumber = 1)
        : variable_("TOLVANE_COM" + QByteArray::number(portNumber)) {
        connectDevice();
        streamTimer_.callOnTimeout([this] { deliver(frame_, delivery_); });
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
    // How a line hands a frame over: in one piece; a byte a millisecond, as at 9,600 baud; or
    // in two pieces 8 ms apart, as some USB adapters do.
    enum class Delivery { Whole, Bytes, Split };
    // Puts a frame on the wire as the line delivers it. Returns at once; the event loop carries
    // the pieces after the first.
    void deliver(const QByteArray& frame, Delivery how) {
        if (how == Delivery::Whole) {
            send(frame);
        } else if (how == Delivery::Split) {
            send(frame.left(4));
            later(8, frame.mid(4));
        } else {
            send(frame.left(1));
            for (qsizetype i = 1; i < frame.size(); ++i) later(int(i), frame.mid(i, 1));
        }
    }
    // Sends the frame again and again, like an indicator that streams its display.
    void stream(const QByteArray& frame, int everyMs = 15, Delivery how = Delivery::Whole) {
        frame_ = frame;
        delivery_ = how;
        streamTimer_.start(everyMs);
        deliver(frame_, delivery_);
    }
    // Stops streaming; pieces of a frame already begun still follow.
    void stall() { streamTimer_.stop(); }

    // The device goes away (cable or adapter pulled): the terminal closes and its node is gone.
    // The port then names a path of this process's own, so that its attempts to open the gone
    // device never touch the lock of a terminal that another test process is given meanwhile.
    void vanish() {
        pieces_.reset(new QObject);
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
    void later(int ms, const QByteArray& piece) {
        QTimer::singleShot(ms, Qt::PreciseTimer, pieces_.get(), [this, piece] { send(piece); });
    }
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
    Delivery delivery_ = Delivery::Whole;
    // Owns the timers of pieces still to come; replaced to drop them.
    std::unique_ptr<QObject> pieces_ = std::make_unique<QObject>();
};

}  // namespace slipfixture
