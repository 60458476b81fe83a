#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

namespace slipfixture {

// A weighing indicator on a pseudo-terminal. The program opens the terminal's slave as serial
// port n (TOLVANE_COM{n} names it); the test speaks on the master, as the indicator's wire.
class FakeIndicator {
public:
    // How a line hands a frame over: in one piece; a byte a millisecond, as at 9,600 baud; or
    // in two pieces 8 ms apart, as some USB adapters do.
    enum class Delivery { Whole, Bytes, Split };

    explicit FakeIndicator(int portNumber = 1)
        : variable_("TOLVANE_COM" + QByteArray::number(portNumber)) {
        connectDevice();
    }
    ~FakeIndicator() {
        stall();
        vanish();
        qunsetenv(variable_.constData());
    }
    FakeIndicator(const FakeIndicator&) = delete;
    FakeIndicator& operator=(const FakeIndicator&) = delete;

    QString device() const { return device_; }

    // Puts bytes on the wire now. What the line cannot take is lost, as on a real one.
    void send(const QByteArray& bytes) {
        const std::lock_guard<std::mutex> lock(wire_);
        drain();
        if (master_ < 0 || bytes.isEmpty()) return;
        [[maybe_unused]] const ssize_t n =
            ::write(master_, bytes.constData(), size_t(bytes.size()));
    }
    // Puts one frame on the wire as the line delivers it. Returns at once; the event loop
    // carries the pieces after the first.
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
    // Sends the frame again and again, like an indicator that streams its display. The
    // indicator keeps its own time: a thread of its own, which no pause of the program's event
    // loop holds up, so a frame may be cut at any point by the port opening.
    void stream(const QByteArray& frame, int everyMs = 15, Delivery how = Delivery::Whole) {
        stall();
        streaming_ = true;
        streamer_ = std::thread([this, frame, everyMs, how] {
            using std::chrono::milliseconds;
            while (streaming_) {
                if (how == Delivery::Whole) {
                    send(frame);
                } else {
                    const qsizetype first = how == Delivery::Split ? 4 : 1;
                    send(frame.left(first));
                    for (qsizetype i = first; i < frame.size() && streaming_;) {
                        std::this_thread::sleep_for(milliseconds(how == Delivery::Split ? 8 : 1));
                        const qsizetype n = how == Delivery::Split ? frame.size() - i : 1;
                        send(frame.mid(i, n));
                        i += n;
                    }
                }
                std::this_thread::sleep_for(milliseconds(everyMs));
            }
        });
    }
    // Stops streaming at the end of the frame being sent.
    void stall() {
        streaming_ = false;
        if (streamer_.joinable()) streamer_.join();
    }

    // The device goes away (cable or adapter pulled): the terminal closes and its node is gone.
    // The port then names a path of this process's own, so that its attempts to open the gone
    // device never touch the lock of a terminal that another test process is given meanwhile.
    void vanish() {
        pieces_.reset(new QObject);
        const std::lock_guard<std::mutex> lock(wire_);
        if (master_ < 0) return;
        ::close(master_);
        master_ = -1;
        qputenv(variable_.constData(),
                "/dev/tolvane-vanished-" + QByteArray::number(QCoreApplication::applicationPid()));
    }
    // A new device under the same port number.
    void reappear() {
        vanish();
        const std::lock_guard<std::mutex> lock(wire_);
        connectDevice();
    }

    // The line speed set on the terminal now, as a termios constant (B9600, B19200, ...).
    speed_t speed() {
        const std::lock_guard<std::mutex> lock(wire_);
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
    std::mutex wire_;  // the master's descriptor, shared with the streaming thread
    int master_ = -1;
    QString device_;
    std::atomic<bool> streaming_{false};
    std::thread streamer_;
    // Owns the timers of pieces still to come; replaced to drop them.
    std::unique_ptr<QObject> pieces_ = std::make_unique<QObject>();
};

}  // namespace slipfixture
