// The weigh-slip window's room: with the pending list open, inside the main window of a small
// screen, every label and box of the slip stays readable and the list shows its filter and all
// of its columns.
#include "core/forms.h"
#include "tests/slips/storedslips.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeWidget>

using namespace slipfixture;

namespace {

// Where the widget lies in the area's view.
QRect inArea(QWidget* w, QMdiArea& area) {
    return QRect(w->mapTo(area.viewport(), QPoint(0, 0)), w->size());
}

}  // namespace

class tst_SlipLayout : public QObject {
    Q_OBJECT
private slots:
    void pendingListHasRoom_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("screenWidth");
        // The main window leaves its windows 598 pixels of a 768-pixel screen's height.
        for (const QString& w : {kAuto, kManual})
            for (int width : {1366, 1024})
                QTest::addRow("%s at %dx768", qPrintable(w), width) << w << width;
    }
    void pendingListHasRoom() {
        QFETCH(QString, window);
        QFETCH(int, screenWidth);
        Env env;
        for (qint64 id = 1; id <= 3; ++id) {
            Fields slip = storedSlip(id, slipTypeOf(window), 1280 + id);
            setField(slip, "GrossTare", "Tare");  // weighed empty first: the gross is missing
            setField(slip, "GrossWt", 0.0);
            setField(slip, "TareWt", 11250.0 + id);
            setField(slip, "VehicleNo", id == 1 ? "HR26DK3030" : "HR55X1010");
            setField(slip, "SupplierName", "Maharashtra Cotton Company Limited");
            addVoucher(env.db(), slip);
        }
        QMdiArea area;
        area.resize(screenWidth, 598);
        area.show();
        SetMdiArea(&area);
        auto guard = qScopeGuard([] { SetMdiArea(nullptr); });
        SlipForm* w = window == kAuto ? static_cast<SlipForm*>(new frmMilkPurchase)
                                      : static_cast<SlipForm*>(new frmManual);
        ShowForm(w);
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const QRect normal = w->parentWidget()->geometry();

        // The operator opens the list from the slip number box, with Space.
        QLineEdit* vchNo = box(w, "txtVchNo");
        vchNo->setFocus();
        QTest::keyClick(vchNo, Qt::Key_Space);
        auto* list = child<QTreeWidget>(w, "lv1");
        QVERIFY(child<QGroupBox>(w, "fraSearch")->isVisible());
        QCOMPARE(list->topLevelItemCount(), 3);
        QCoreApplication::processEvents();

        const QRect view = area.viewport()->rect();
        for (QLabel* label : w->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty()) continue;
            QVERIFY2(
                label->width() >= label->sizeHint().width() && view.contains(inArea(label, area)),
                qPrintable(label->text()));
        }
        for (QWidget* entry : w->findChildren<QWidget*>()) {
            if (!entry->isVisible() ||
                !(qobject_cast<QLineEdit*>(entry) || qobject_cast<QComboBox*>(entry) ||
                  qobject_cast<QDateEdit*>(entry)))
                continue;
            // A box that is a part of another (a date's text) is measured with its owner.
            if (qobject_cast<QDateEdit*>(entry->parentWidget()) ||
                qobject_cast<QComboBox*>(entry->parentWidget()))
                continue;
            // The least width the window's design allows it, or else its own.
            const int least = entry->minimumWidth() > 0 ? entry->minimumWidth()
                                                        : entry->minimumSizeHint().width();
            QVERIFY2(entry->width() >= least && view.contains(inArea(entry, area)),
                     qPrintable(entry->objectName()));
        }
        // The dates whole.
        for (const char* date : {"dtpFromDate", "dtpToDate"}) {
            auto* d = child<QDateEdit>(w, date);
            QVERIFY2(d->width() >= d->sizeHint().width(), date);
        }
        // The filter boxes and every column of the list in view, each as wide as its contents
        // but the supplier's, which takes what is left.
        for (const char* filter : {"txtSearch", "txtSearch1"})
            QVERIFY2(view.contains(inArea(box(w, filter), area)), filter);
        QVERIFY(view.contains(inArea(list, area)));
        const QHeaderView* header = list->header();
        for (int column = 0; column < 6; ++column) {
            QVERIFY(!list->isColumnHidden(column));
            const int left = header->sectionViewportPosition(column);
            QVERIFY2(left >= 0 && left + header->sectionSize(column) <= list->viewport()->width(),
                     qPrintable(QString::number(column)));
            if (column == 2) continue;
            QVERIFY2(header->sectionSize(column) >= header->sectionSizeHint(column),
                     qPrintable(QString::number(column)));
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                const QString text = list->topLevelItem(row)->text(column);
                QVERIFY2(list->fontMetrics().horizontalAdvance(text) < header->sectionSize(column),
                         qPrintable(text));
            }
        }

        // Closing the list gives the room back.
        click(button(w, "cmdClose"));
        QVERIFY(!child<QGroupBox>(w, "fraSearch")->isVisible());
        QCOMPARE(w->parentWidget()->geometry(), normal);
        CloseForm(w);
    }
};

QTEST_MAIN(tst_SlipLayout)
#include "tst_sliplayout.moc"
