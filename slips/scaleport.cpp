#include "slips/scaleport.h"

#include "core/database.h"
#include "core/options.h"
#include "core/settings.h"
#include "slips/weighing.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <QSerialPort>
#include <QSet>
#include <QTimer>

#include <sys/ioctl.h>

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

// Devices held open by a reading of some window of this program, by the port that holds them.
QHash<QString, ScalePort*>& heldDevices() {
    static QHash<QString, ScalePort*> held;
    return held;
}

// Port numbers whose failure streak has been reported.
QSet<int>& failingPorts() {
    static QSet<int> failing;
    return failing;
}

// Every port of the program, so that a streak ends with the last one reading its port number.
QSet<const ScalePort*>& livePorts() {
    static QSet<const ScalePort*> live;
    return live;
}

QString deviceKey(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

[[noreturn]] void invalidPropertyValue() {
    throw RuntimeError(380, QStringLiteral("Invalid property value"));
}

RuntimeError openError(const QSerialPort& port, const QString& device) {
    const QString detail = QStringLiteral(": %1 (%2)").arg(device, port.errorString());
    switch (port.error()) {
        case QSerialPort::DeviceNotFoundError:
            return RuntimeError(8002, QStringLiteral("Invalid port number") + detail);
        case QSerialPort::UnsupportedOperationError:
            return RuntimeError(8015, QStringLiteral("Could not set comm state") + detail);
        default:
            return RuntimeError(8010, QStringLiteral("The hardware is not available") + detail);
    }
}

bool isFrameEnd(char c) {
    return c == '\r' || c == '\n';
}

}  // namespace

ScalePort::ScalePort(QObject* parent)
    : QObject(parent),
      port_(new QSerialPort(this)),
      bound_(new QTimer(this)),
      quiet_(new QTimer(this)) {
    bound_->setSingleShot(true);
    quiet_->setSingleShot(true);
    quiet_->setTimerType(Qt::PreciseTimer);
    connect(quiet_, &QTimer::timeout, this, &ScalePort::onQuietBound);
    connect(port_, &QSerialPort::readyRead, this, &ScalePort::onReadyRead);
    connect(port_, &QSerialPort::errorOccurred, this,
            [this](QSerialPort::SerialPortError e) { onError(int(e)); });
    connect(bound_, &QTimer::timeout, this, &ScalePort::onWaitBound);
    livePorts().insert(this);
}

ScalePort::~ScalePort() {
    // A window may go without closing first; no other port may keep pointing here.
    Close();
    livePorts().remove(this);
    for (const ScalePort* p : std::as_const(livePorts()))
        if (p->commPort_ == commPort_) return;
    failingPorts().remove(commPort_);
}

int ScalePort::PortNumberOf(const QVariant& setting) {
    if (isNull(setting)) throw RuntimeError(94, QStringLiteral("Invalid use of Null"));
    bool ok = false;
    const double n = QLocale::c().toDouble(setting.toString().trimmed(), &ok);
    if (!ok) throw RuntimeError(13, QStringLiteral("Type mismatch"));
    if (!(n >= 1 && n <= HighestPort) || n != std::floor(n)) invalidPropertyValue();
    return int(n);
}

void ScalePort::SetSettings(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 4) invalidPropertyValue();
    const std::optional<qint32> rate = BaudRateOf(parts.at(0).trimmed());
    if (!rate) invalidPropertyValue();
    const int baud = *rate;

    const QString p = parts.at(1).trimmed().toLower();
    QSerialPort::Parity parity;
    if (p == QLatin1String("n"))
        parity = QSerialPort::NoParity;
    else if (p == QLatin1String("e"))
        parity = QSerialPort::EvenParity;
    else if (p == QLatin1String("o"))
        parity = QSerialPort::OddParity;
    else if (p == QLatin1String("m"))
        parity = QSerialPort::MarkParity;
    else if (p == QLatin1String("s"))
        parity = QSerialPort::SpaceParity;
    else
        invalidPropertyValue();

    bool ok = false;
    const int bits = parts.at(2).trimmed().toInt(&ok);
    if (!ok || bits < 5 || bits > 8) invalidPropertyValue();

    const QString s = parts.at(3).trimmed();
    QSerialPort::StopBits stop;
    if (s == QLatin1String("1"))
        stop = QSerialPort::OneStop;
    else if (s == QLatin1String("1.5"))
        stop = QSerialPort::OneAndHalfStop;
    else if (s == QLatin1String("2"))
        stop = QSerialPort::TwoStop;
    else
        invalidPropertyValue();

    settings_ = text;
    baud_ = baud;
    parity_ = int(parity);
    dataBits_ = bits;
    stopBits_ = int(stop);
}

void ScalePort::SetCommPort(int number) {
    if (number < 1) throw RuntimeError(8002, QStringLiteral("Invalid port number"));
    commPort_ = number;
}

bool ScalePort::PortOpen() const {
    return port_->isOpen() || sharedFrom_;
}

bool ScalePort::BeginReading() {
    Close();
    const QString device = SerialDevicePath(commPort_);
    const QString key = deviceKey(device);
    if (ScalePort* holder = heldDevices().value(key); holder && holder != this) {
        // Another window is reading this indicator: its reading serves both, where opening the
        // device again would only fail on its lock.
        if (!holder->waiting_) return false;
        sharedFrom_ = holder;
        holder->sharers_.append(this);
        waiting_ = true;
        bound_->start(WaitBoundMs);
        return true;
    }

    port_->setPortName(device);
    port_->setBaudRate(baud_);
    port_->setParity(QSerialPort::Parity(parity_));
    port_->setDataBits(QSerialPort::DataBits(dataBits_));
    port_->setStopBits(QSerialPort::StopBits(stopBits_));
    port_->setFlowControl(QSerialPort::NoFlowControl);
    port_->setReadBufferSize(InBufferSize);
    // Nothing is ever sent to the indicator.
    if (!port_->open(QIODevice::ReadOnly)) throw openError(*port_, device);
    heldDevices().insert(key, this);
    heldDevice_ = key;
    // What the indicator sent while the port was closed is old; only what comes now is a weight.
    port_->clear(QSerialPort::Input);
    partial_.clear();
    atFrameStart_ = false;
    waiting_ = true;
    bound_->start(WaitBoundMs);
    // Ten bits a character: start, eight data bits, stop.
    quiet_->start(std::max(QuietMs, int(40000 / std::max(baud_, 1)) + 1));
    return true;
}

void ScalePort::Close() {
    waiting_ = false;
    bound_->stop();
    quiet_->stop();
    partial_.clear();
    if (sharedFrom_) sharedFrom_->sharers_.removeAll(this);
    sharedFrom_ = nullptr;
    // Those sharing this reading stop waiting with it; their next tick reads for itself.
    for (ScalePort* s : std::exchange(sharers_, {})) s->endSharing();
    if (port_->isOpen()) port_->close();
    release();
}

bool ScalePort::ClaimFailureReport() {
    if (failingPorts().contains(commPort_)) return false;
    failingPorts().insert(commPort_);
    return true;
}

void ScalePort::endSharing() {
    sharedFrom_ = nullptr;
    waiting_ = false;
    bound_->stop();
    quiet_->stop();
}

void ScalePort::release() {
    if (heldDevice_.isEmpty()) return;
    auto& held = heldDevices();
    if (held.value(heldDevice_) == this) held.remove(heldDevice_);
    heldDevice_.clear();
}

qint64 ScalePort::pendingCharacters() const {
    int queued = 0;
    if (port_->isOpen() && ::ioctl(int(port_->handle()), FIONREAD, &queued) != 0) queued = 0;
    return port_->bytesAvailable() + queued;
}

void ScalePort::onQuietBound() {
    // Nothing came since the open: the next character begins a frame.
    if (waiting_ && partial_.isEmpty() && pendingCharacters() == 0) atFrameStart_ = true;
}

void ScalePort::onReadyRead() {
    if (!waiting_) return;
    // Characters before the quiet bound may be the rest of a frame begun before the open.
    quiet_->stop();
    partial_ += port_->readAll();
    QByteArray frame, noWeight;
    bool whole = false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < partial_.size(); ++i) {
        if (!isFrameEnd(partial_.at(i))) continue;
        // A CR LF pair ends one frame, not two; an empty frame is none.
        if (i > start && atFrameStart_) {
            const QByteArray f = partial_.mid(start, i - start);
            if (WeightInFrame(QString::fromLatin1(f))) {
                frame = f;
                whole = true;
            } else {
                noWeight = f;
            }
        }
        start = i + 1;
        atFrameStart_ = true;
    }
    partial_.remove(0, start);
    if (partial_.size() > InBufferSize) {
        // No frame is this long: what follows the next frame end is the first one to count.
        partial_.clear();
        atFrameStart_ = false;
    }
    if (!whole) {
        if (!noWeight.isEmpty()) tellNoWeight(QString::fromLatin1(noWeight));
        return;
    }
    waiting_ = false;
    bound_->stop();
    partial_.clear();
    const QString text = QString::fromLatin1(frame);
    failingPorts().remove(commPort_);
    QList<QPointer<ScalePort>> sharing;
    for (ScalePort* s : std::exchange(sharers_, {})) {
        s->endSharing();
        failingPorts().remove(s->commPort_);
        sharing << s;
    }
    QPointer<ScalePort> self(this);
    // A receiver may close a window, and with it a port, before the others have theirs.
    for (const QPointer<ScalePort>& s : std::as_const(sharing))
        if (s) emit s->inputArrived(text);
    if (self) emit inputArrived(text);
}

void ScalePort::tellNoWeight(const QString& text) {
    QList<QPointer<ScalePort>> told;
    for (ScalePort* s : std::as_const(sharers_)) told << s;
    told << this;
    for (const QPointer<ScalePort>& s : std::as_const(told))
        if (s) emit s->noWeightArrived(text);
}

void ScalePort::onWaitBound() {
    if (!waiting_) return;
    // The port opened and stayed quiet: an indicator switched off, not a failing port.
    failingPorts().remove(commPort_);
    // Those sharing this reading waited for the same indicator: it is silent for them too.
    QList<QPointer<ScalePort>> sharing;
    for (ScalePort* s : std::as_const(sharers_)) sharing << s;
    Close();
    QPointer<ScalePort> self(this);
    for (const QPointer<ScalePort>& s : std::as_const(sharing))
        if (s) emit s->waitExpired();
    if (self) emit waitExpired();
}

void ScalePort::onError(int error) {
    // Errors of an open attempt are reported by BeginReading itself.
    if (error == QSerialPort::NoError || !port_->isOpen()) return;
    // A hung-up device keeps signalling; the port goes at once whatever the reading's state.
    const bool wasWaiting = waiting_;
    const RuntimeError failure(8020, QStringLiteral("Error reading comm device: ") + heldDevice_);
    Close();
    // Reported from the event loop, not from inside the port's own notification.
    if (wasWaiting)
        QMetaObject::invokeMethod(
            this, [this, failure] { emit readingFailed(failure); }, Qt::QueuedConnection);
}

}  // namespace tolvane
