#pragma once

#include "core/runtimeerror.h"

#include <QList>
#include <QObject>
#include <QString>

class QSerialPort;
class QTimer;
class QVariant;

namespace tolvane {

// The weighing indicator's serial port as the automatic slip window uses it: a settings text and
// a port number, opened for one reading and closed after it. A reading is one whole frame: the
// characters up to a carriage return or line feed, however the line hands them over, that
// carries a weight (WeightInFrame); any other frame is no reading, and the wait goes on. It never
// blocks: it collects through the event loop, at most WaitBoundMs.
class ScalePort : public QObject {
    Q_OBJECT
public:
    // How long a reading waits for a whole frame before it gives up.
    static constexpr int WaitBoundMs = 2000;
    // Receive buffer, in characters; a flooding indicator cannot grow memory past it, and a
    // frame longer than this is none.
    static constexpr int InBufferSize = 1024;
    // A port may open in the middle of a frame. What arrives before the first frame end counts
    // as a frame only when the line was quiet this long after the open (or four characters'
    // time at a slow rate, if longer): the indicator then began it after the open.
    static constexpr int QuietMs = 30;

    explicit ScalePort(QObject* parent = nullptr);
    ~ScalePort() override;

    // The ports the settings offer: COM1 to COM12.
    static constexpr int HighestPort = 12;
    // A port number setting as the port it names: Null raises 94, a text that is no number 13,
    // a number that is not a whole one from 1 to HighestPort 380. Never rounded: a port that
    // the settings cannot name is none.
    static int PortNumberOf(const QVariant& setting);

    // "baud,parity,data bits,stop bits", e.g. "9600,n,8,1". A text that is not of that form, or
    // a rate a port cannot use (see BaudRateOf), raises 380 and leaves the settings as they were.
    void SetSettings(const QString& text);
    QString Settings() const { return settings_; }
    // 1 for COM1 and so on; below 1 raises 8002. Applies at the next open.
    void SetCommPort(int number);
    int CommPort() const { return commPort_; }

    // Open for a reading: on its own, or sharing the reading of another port of this program
    // that has the same device open.
    bool PortOpen() const;
    // Opens the port, drops whatever arrived while it was closed, and starts collecting a whole
    // frame; raises a run-time error when the device cannot be opened. When another
    // port of this program is waiting on the same device, waits for that port's reading instead
    // of opening it again. Returns false, doing nothing, when that port is busy with a reading.
    bool BeginReading();
    // A reading is waiting for a whole frame.
    bool Waiting() const { return waiting_; }
    // Closes the port; a waiting reading ends with no signal.
    void Close();

    // Failures of a port are reported once per streak across the program, however many windows
    // read it: true for the first failure of a streak on this port number, false while it lasts.
    // A reading on the port ends the streak, and so do a wait that ran out on an open port and
    // the going of the last port of the program with that number.
    bool ClaimFailureReport();

signals:
    // A whole frame that carries a weight has arrived: text is the latest such one received by
    // now, without its end, one character per byte. The port stays open for the receiver to close.
    void inputArrived(const QString& text);
    // Whole frames that carry no weight arrived, and none that does: text is the latest. The
    // reading goes on waiting.
    void noWeightArrived(const QString& text);
    // The wait passed its bound without a whole frame, for this port or the one whose reading
    // it shared; the port is closed.
    void waitExpired();
    // The device failed while a reading waited (unplugged, hung up); the port is closed.
    void readingFailed(const tolvane::RuntimeError& error);

private:
    void onReadyRead();
    void onError(int error);
    void onWaitBound();
    // Frames without a weight arrived: told to this port and those sharing its reading.
    void tellNoWeight(const QString& text);
    void onQuietBound();
    // Characters received but not yet taken by this port, its own buffer's and the system's.
    qint64 pendingCharacters() const;
    void release();
    void endSharing();

    QSerialPort* port_;
    QTimer* bound_;
    QTimer* quiet_;
    QByteArray partial_;         // what came after the last frame end of this reading
    bool atFrameStart_ = false;  // partial_ begins a frame
    QString settings_ = QStringLiteral("9600,n,8,1");
    qint32 baud_ = 9600;
    int parity_ = 0;    // QSerialPort::Parity
    int dataBits_ = 8;  // QSerialPort::DataBits
    int stopBits_ = 1;  // QSerialPort::StopBits
    int commPort_ = 1;
    bool waiting_ = false;
    QString heldDevice_;               // the device this port holds in the program-wide register
    ScalePort* sharedFrom_ = nullptr;  // the port whose reading this one waits for
    QList<ScalePort*> sharers_;        // the ports waiting for this one's reading
};

}  // namespace tolvane
