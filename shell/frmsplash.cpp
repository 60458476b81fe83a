/*
 * Shows the start-up window, a fixed 520 by 320 frameless splash whose picture comes from the
 * delivered package database's first develop row, else from a picture file in the program folder,
 * else from a picture painted in code. Two seconds after it is built, its timer fires once. That
 * starts the login window behind the splash and ties the login's backup coder progress to a thin
 * bar along the bottom. The splash closes itself through the callback the login runs when its load
 * is over. Main creates and shows it inside Trapped.
 */
#include "shell/frmsplash.h"

#include "core/database.h"
#include "core/errorbox.h"
#include "core/settings.h"
#include "datacare/coderjob.h"
#include "shell/frmlogin.h"
#include "shell/shellstore.h"

#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvane {

namespace {
constexpr int kWidth = 520;
constexpr int kHeight = 320;
}

// With WA_DeleteOnClose, closing the splash from the login's callback also deletes it; the
// QPointer in Timer1_Timer is what notices that.
frmSplash::frmSplash() : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("frmSplash"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture"));
    picture->setAlignment(Qt::AlignCenter);
    picture->setScaledContents(true);
    // The painted picture goes in first, so the label is never empty when the package row holds
    // Null or no picture file exists.
    picture->setPixmap(BuiltInPicture());
    layout->addWidget(picture);
    setFixedSize(kWidth, kHeight);
    backupProgress = new QProgressBar(this);
    backupProgress->setObjectName(QStringLiteral("backupProgress"));
    backupProgress->setRange(0, 100);
    backupProgress->setTextVisible(false);
    // At 520 by 320 the bar runs from x 24 to 384 and from y 292 to 304, leaving the right side
    // free for the "Loading..." caption.
    backupProgress->setGeometry(24, kHeight - 28, kWidth - 160, 12);
    // It stays hidden until the first progress report below 100.
    backupProgress->hide();
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &frmSplash::Timer1_Timer);
    // The picture is loaded before the timer starts, so the two seconds count from after the load.
    Form_Load();
    Timer1->start();
}

void frmSplash::Form_Load() {
    // A RuntimeError from the picture load, such as an undecodable picture file, goes to Trapped,
    // so the constructor still finishes and the timer still starts.
    Trapped([this] { LoadSplashPicture(); });
}

void frmSplash::LoadSplashPicture() {
    const QString package = ProgramPath(QString::fromLatin1(kPackageDbFile));
    if (QFileInfo::exists(package)) {
        // Only read: the delivered file stays as it is.
        auto db = Database::openReadOnly(package);
        // A package without a develop row falls through to the picture file below.
        if (const auto row = shellstore::FirstDevelopRow(*db)) {
            // A stored Null keeps the built-in picture; the picture file is not tried.
            if (!isNull(row->value(QStringLiteral("SplashPicture"))))
                LoadPictureFromField(picture, *row, QStringLiteral("SplashPicture"));
            // A found row ends the search even when its field is Null or will not decode; the
            // picture file is tried only when the package is missing or has no row.
            return;
        }
    }
    const QString file = ProgramPath(QStringLiteral("2.jpg"));
    if (QFileInfo::exists(file)) {
        QPixmap pm;
        // A picture file that exists but cannot be decoded is an error here, while a bad stored
        // field only makes LoadPictureFromField return false.
        if (!pm.load(file)) throw RuntimeError(481, QStringLiteral("Invalid picture"));
        picture->setPixmap(pm);
    }
}

bool LoadPictureFromField(QLabel* target, const Row& row, const QString& fieldName) {
    try {
        const QByteArray bytes = row.value(fieldName).toByteArray();
        QPixmap pm;
        // Both an empty field and undecodable bytes return false and leave the label's current
        // pixmap in place.
        if (bytes.isEmpty() || !pm.loadFromData(bytes)) return false;
        target->setPixmap(pm);
        return true;
    } catch (const RuntimeError&) {
        return false;
    }
}

void frmSplash::Timer1_Timer() {
    // Stopping first makes the tick single use; a second tick would connect the progress signal
    // again.
    Timer1->stop();
    // The login loads behind the splash, its daily backup off the window thread; the splash
    // keeps painting, shows how far the backup is, and goes once the load is over.
    const QPointer<frmSplash> self(this);
    frmLogin* login = frmLogin::ShowLogin(this, [self] {
        if (self) self->close();
    });
    connect(login->Huffman, &CoderJob::Progress, this, &frmSplash::ShowBackupProgress);
}

void frmSplash::ShowBackupProgress(int procent) {
    backupProgress->setValue(procent);
    // The bar shows while work remains and hides at completion: a report of 40 shows it at 40
    // percent, and a report of 100 hides it again.
    backupProgress->setVisible(procent < 100);
}

QPixmap frmSplash::BuiltInPicture() {
    // The picture is painted at the window's own size, so the scaled label does not stretch it.
    QPixmap pm(kWidth, kHeight);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(28, 74, 140));
    sky.setColorAt(1, QColor(12, 36, 78));
    p.fillRect(pm.rect(), sky);

    // The weighbridge deck with a lorry standing on it.
    const int deckY = 228;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 130, 145));
    p.drawRect(40, deckY, 440, 14);
    p.setBrush(QColor(80, 88, 100));
    p.drawRect(30, deckY + 14, 460, 8);
    p.setBrush(QColor(240, 170, 40));
    p.drawRoundedRect(QRectF(110, 150, 200, 70), 4, 4);        // load body
    p.setBrush(QColor(225, 232, 240));
    p.drawRoundedRect(QRectF(316, 168, 74, 52), 6, 6);          // cab
    p.setBrush(QColor(150, 200, 240));
    p.drawRoundedRect(QRectF(346, 176, 36, 20), 3, 3);          // window
    p.setBrush(QColor(30, 30, 34));
    // The tyres have radius 15 and are centred 2 px above the deck top, at y 226, so they overlap
    // the deck; the hubs of radius 6 are painted afterwards at the same centres.
    for (int x : {150, 200, 350}) p.drawEllipse(QPointF(x, deckY - 2), 15, 15);
    p.setBrush(QColor(170, 170, 175));
    for (int x : {150, 200, 350}) p.drawEllipse(QPointF(x, deckY - 2), 6, 6);

    // The indicator showing a weight.
    p.setBrush(QColor(20, 24, 28));
    p.drawRoundedRect(QRectF(400, 60, 100, 40), 5, 5);
    p.setPen(QColor(90, 255, 120));
    QFont digits(QStringLiteral("DejaVu Sans Mono"), 16, QFont::Bold);
    p.setFont(digits);
    p.drawText(QRectF(400, 60, 100, 40), Qt::AlignCenter, QStringLiteral("14820"));

    p.setPen(Qt::white);
    QFont title(QStringLiteral("DejaVu Sans"), 34, QFont::Bold);
    p.setFont(title);
    p.drawText(QRect(36, 34, 360, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tolvane"));
    QFont sub(QStringLiteral("DejaVu Sans"), 12);
    p.setFont(sub);
    p.setPen(QColor(200, 215, 235));
    p.drawText(QRect(38, 90, 360, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Weighbridge slips, statements and backups"));
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    p.drawText(QRect(0, kHeight - 34, kWidth - 16, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("Loading..."));
    return pm;
}

bool Main() {
    // The result is Trapped's: false when building or showing the splash throws. The splash is
    // freed by its own close, not here.
    return Trapped([] {
        auto* splash = new frmSplash;
        splash->show();
        splash->repaint();
    });
}

}  // namespace tolvane
