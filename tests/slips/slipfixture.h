#pragma once

#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/modvouchermodify.h"
#include "core/numbers.h"
#include "slips/frmmanual.h"
#include "slips/frmmilkpurchase.h"
#include "slips/slipstore.h"
#include "tests/support/testsupport.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace slipfixture {

using namespace tolvane;

// Colours that tell a highlighted box from a normal one at a glance.
inline const QColor kFocus(255, 255, 190);
inline const QColor kNormal(237, 243, 243);

// The logged-in account, the delivered ADMIN (number 1), holds the position from now on, as
// it is stored: the slip store's saves and deletes check the account as stored.
inline void holdPosition(Database& db, const QString& position) {
    db.execute(QStringLiteral("UPDATE Users SET UserPosition = ? WHERE UserID = 1"), {position});
    test::logInAs(1, &db);
}

// A fresh program folder, scripted prompts, a clock standing at a known time, and the
// logged-in super user (the delivered ADMIN), as the main window leaves them before a slip
// window opens.
struct Env {
    test::TestHome home;
    test::ScriptedPrompter prompts;
    FixedClock clock{QDateTime(QDate(2024, 3, 5), QTime(9, 5, 30))};

    Env() {
        setClock(&clock);
        modVoucherModify::FocusBackColor = kFocus;
        modVoucherModify::NormalBackColor = QStringLiteral("15987693");
        dbModule::OpenCompanyDatabase();
        test::logInAs(1, &db());
        // Slips print straight to a PDF file, not into preview windows.
        qputenv("TOLVANE_PRINT_PDF", printedPdf().toUtf8());
        setOption(QStringLiteral("OT4"), QStringLiteral("Y"));
    }
    ~Env() {
        qunsetenv("TOLVANE_PRINT_PDF");
        setClock(nullptr);
        modVoucherModify::LogOut();
    }
    Database& db() { return dbModule::Company(); }
    QString printedPdf() const { return home.file(QStringLiteral("printed.pdf")); }
    void setOption(const QString& field, const QVariant& value) {
        db().execute(QStringLiteral("UPDATE Options SET %1 = ?").arg(field), {value});
    }
    // A position of its own with the given flags for one entry.
    void setRights(const QString& entry, const QVariant& add, const QVariant& modify,
                   const QVariant& del) {
        db().addRow(QStringLiteral("UserProfile"),
                    {{QStringLiteral("Position"), QStringLiteral("CLERK")},
                     {QStringLiteral("Entry"), entry},
                     {QStringLiteral("Add"), add},
                     {QStringLiteral("Modify"), modify},
                     {QStringLiteral("Delete"), del},
                     {QStringLiteral("View"), QStringLiteral("Y")},
                     {QStringLiteral("Print"), QStringLiteral("Y")}});
        holdPosition(db(), QStringLiteral("CLERK"));
    }
    qint64 count(const QString& where = QStringLiteral("1")) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM Voucher WHERE ") + where)
            .toLongLong();
    }
    Row row(qint64 voucherId) {
        const auto r = db().firstRow(QStringLiteral("SELECT * FROM Voucher WHERE VoucherID = ?"),
                                     {voucherId});
        if (!r) qFatal("no voucher %lld", voucherId);
        return *r;
    }
    Row onlyRow() {
        const auto r = db().firstRow(QStringLiteral("SELECT * FROM Voucher"));
        if (!r) qFatal("no voucher");
        return *r;
    }
};

// The two kinds of weigh-slip window, as test tables name them.
inline const QString kAuto = QStringLiteral("auto");
inline const QString kManual = QStringLiteral("manual");
// The rights entry and the stored slip type of each kind.
inline QString entryOf(const QString& kind) { return kind == kAuto ? QStringLiteral("Sales") : QStringLiteral("Purchase"); }
inline QString slipTypeOf(const QString& kind) { return kind == kAuto ? QStringLiteral("Auto") : QStringLiteral("Manual"); }

// "auto" or "manual": a new window of that kind, loaded and shown.
inline std::unique_ptr<SlipForm> openWindow(const QString& kind) {
    std::unique_ptr<SlipForm> w;
    if (kind == QLatin1String("auto"))
        w = std::make_unique<frmMilkPurchase>();
    else
        w = std::make_unique<frmManual>();
    w->show();
    w->activateWindow();
    if (!QTest::qWaitForWindowActive(w.get())) qFatal("window not active");
    return w;
}

using tolvane::test::child;
inline QLineEdit* box(QWidget* w, const char* name) { return child<QLineEdit>(w, name); }
inline QComboBox* combo(QWidget* w, const char* name) { return child<QComboBox>(w, name); }
inline QPushButton* button(QWidget* w, const char* name) { return child<QPushButton>(w, name); }

inline void click(QPushButton* b) { QTest::mouseClick(b, Qt::LeftButton); }

// Replaces a box's text by keys, as the operator would.
inline void typeInto(QLineEdit* b, const QString& text) {
    b->setFocus();
    b->selectAll();
    QTest::keyClick(b, Qt::Key_Backspace);
    QTest::keyClicks(b, text);
}

// Chooses Gross or Tare and presses Enter there: the next slip number and the time.
inline void beginSlip(QWidget* w, const QString& kind = QStringLiteral("Gross")) {
    QComboBox* c = combo(w, "cboGrossTare");
    c->setCurrentText(kind);
    c->setFocus();
    QTest::keyClick(c, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Chooses the kind now weighed, types a slip number and presses Enter: the pending slip's
// lookup, which picks the slip for its second weighing.
inline void lookUpPending(QWidget* w, const QString& kind, const QString& vchNo) {
    combo(w, "cboGrossTare")->setCurrentText(kind);
    QLineEdit* no = box(w, "txtVchNo");
    typeInto(no, vchNo);
    QTest::keyClick(no, Qt::Key_Return);
    QCoreApplication::processEvents();
}

inline void save(QWidget* w) {
    click(button(w, "cmdSave"));
    QCoreApplication::processEvents();
}

// Loads a stored slip into the window as opening it does.
inline void showStored(SlipForm* w, qint64 voucherId) {
    Recordset rs = SlipStore::company().slipById(double(voucherId));
    w->ShowSlip(rs.current());
}

inline qint64 addVoucher(Database& db, const Fields& fields) {
    return db.addRow(QStringLiteral("Voucher"), fields);
}

}  // namespace slipfixture
