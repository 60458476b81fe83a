/*
 * Tests frmCalendar's month view of 42 day labels, its month and year lists, its arrow buttons and
 * its caption. A FixedClock pins today to 31 March 2026, and the default locale is US English, so
 * names and the Sunday-first week are fixed. init opens and activates a fresh window for each
 * test, and cleanup closes it and flushes deferred deletes so none outlives its test. Helpers read
 * back which cells are visible, which carry today's colour and which carry the box frame of the
 * chosen day, then compare them with lists that daysFrom builds.
 */
#include "core/clock.h"
#include "core/forms.h"
#include "tests/support/testsupport.h"
#include "utilities/frmcalendar.h"

#include <QComboBox>
#include <QLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace tolvane;

namespace {

// The background the tests expect behind today's cell.
const QColor kToday(255, 224, 192);

using test::child;

QLabel* cell(QWidget* w, int i) {
    return child<QLabel>(w, QStringLiteral("dateLabel(%1)").arg(i));
}
QString caption(QWidget* w) {
    return child<QLabel>(w, "MonthYearLabel")->text();
}

// Month and year as the two lists show them, for example 3/2026.
QString shown(QWidget* w) {
    return child<QComboBox>(w, "MonthList")->currentText() + "/" +
           child<QComboBox>(w, "YearList")->currentText();
}

// Chooses an item of a list from the keyboard: Home, then Down to it.
void pick(QWidget* w, const char* list, int value) {
    auto* combo = child<QComboBox>(w, list);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Home);
    const int index = combo->findText(QString::number(value));
    for (int i = 0; i < index; ++i) QTest::keyClick(combo, Qt::Key_Down);
}

void showMonth(QWidget* w, int year, int month) {
    pick(w, "YearList", year);
    pick(w, "MonthList", month);
}

void click(QWidget* w, const QString& control) {
    QTest::mouseClick(child(w, control), Qt::LeftButton);
}

// The shown cells as "index:caption", and which of them are coloured as today or bordered.
QStringList shownCells(QWidget* w) {
    QStringList list;
    for (int i = 0; i < 42; ++i)
        if (cell(w, i)->isVisibleTo(w))
            list << QStringLiteral("%1:%2").arg(i).arg(cell(w, i)->text());
    return list;
}
QList<int> todayCells(QWidget* w) {
    QList<int> list;
    for (int i = 0; i < 42; ++i)
        if (cell(w, i)->isVisibleTo(w) && cell(w, i)->palette().color(QPalette::Window) == kToday)
            list << i;
    return list;
}
QList<int> borderedCells(QWidget* w) {
    QList<int> list;
    for (int i = 0; i < 42; ++i)
        if (cell(w, i)->isVisibleTo(w) && cell(w, i)->frameShape() == QFrame::Box) list << i;
    return list;
}

// The expected cells for a month whose first day sits in cell first. For example, (0, 31) gives 0
// through 30, with captions taken from DayCaption.
QStringList daysFrom(int first, int days) {
    QStringList list;
    for (int d = 1; d <= days; ++d)
        list << QStringLiteral("%1:%2").arg(first + d - 1).arg(frmCalendar::DayCaption(d));
    return list;
}

}  // namespace

class tst_frmCalendar : public QObject {
    Q_OBJECT
    // The last day of March 2026, a month that begins on a Sunday.
    FixedClock clock_{QDateTime(QDate(2026, 3, 31), QTime(16, 45))};
    // Becomes null once the window is deleted; cleanup and closes rely on this.
    QPointer<QWidget> w_;

private slots:
    // The default locale sets the header names, month names and Sunday-first order. The clock
    // installed here is removed in cleanupTestCase.
    void initTestCase() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        setClock(&clock_);
    }
    void cleanupTestCase() { setClock(nullptr); }
    void init() {
        w_ = new frmCalendar;
        ShowForm(w_);
        w_->activateWindow();
        // The window must be active before key clicks, or pick's keys would not reach its lists.
        QVERIFY(QTest::qWaitForWindowActive(w_));
    }
    void cleanup() {
        if (w_) w_->close();
        // Runs the window's pending deleteLater now, so the next init starts without an earlier
        // window still present.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensOnToday() {
        QCOMPARE(w_->windowTitle(), QString("Calendar"));
        QCOMPARE(caption(w_), QString("March  2026"));
        QCOMPARE(shown(w_), QString("3/2026"));
        // 203 years run from 1899 to 2101. Month items carry their month number as data.
        QCOMPARE(child<QComboBox>(w_, "YearList")->count(), 203);
        QCOMPARE(child<QComboBox>(w_, "YearList")->itemText(0), QString("1899"));
        QCOMPARE(child<QComboBox>(w_, "MonthList")->itemData(11).toInt(), 12);
        // March 2026 starts on a Sunday, in cell 0, so the 31st is cell 30. Today starts out as
        // both the coloured cell and the boxed chosen day.
        QCOMPARE(shownCells(w_), daysFrom(0, 31));
        QCOMPARE(todayCells(w_), QList<int>{30});
        QCOMPARE(borderedCells(w_), QList<int>{30});
        QStringList header;
        for (int i = 1; i <= 7; ++i)
            header << child<QLabel>(w_, QStringLiteral("Label%1").arg(i))->text();
        QCOMPARE(header,
                 QStringList({"  Sun", "  Mon", "  Tue", "  Wed", "  Thu", "  Fri", "  Sat"}));
        // Sundays in dark red.
        QCOMPARE(cell(w_, 7)->palette().color(QPalette::WindowText), QColor(192, 0, 0));
        QVERIFY(cell(w_, 8)->palette().color(QPalette::WindowText) != QColor(192, 0, 0));
    }

    void placement_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title");
        // first is the column of day 1, counted from Sunday. For example, 1 February 1900 falls on
        // a Thursday, column 4.
        QTest::newRow("common February from a Sunday") << 2015 << 2 << 0 << 28 << "February  2015";
        QTest::newRow("31 days from a Saturday") << 2015 << 8 << 6 << 31 << "August  2015";
        QTest::newRow("1900 is no leap year") << 1900 << 2 << 4 << 28 << "February  1900";
        QTest::newRow("2000 is one") << 2000 << 2 << 2 << 29 << "February  2000";
        QTest::newRow("2100 is not") << 2100 << 2 << 1 << 28 << "February  2100";
        QTest::newRow("2012 is") << 2012 << 2 << 3 << 29 << "February  2012";
        QTest::newRow("2011 is not") << 2011 << 2 << 2 << 28 << "February  2011";
        QTest::newRow("the first month") << 1899 << 1 << 0 << 31 << "January  1899";
        QTest::newRow("the last month") << 2101 << 12 << 4 << 31 << "December  2101";
    }
    void placement() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(int, first);
        QFETCH(int, days);
        QFETCH(QString, title);
        showMonth(w_, year, month);
        QCOMPARE(caption(w_), title);
        QCOMPARE(shownCells(w_), daysFrom(first, days));
        // None of these months is March 2026, so no cell has today's colour.
        QVERIFY(todayCells(w_).isEmpty());
    }

    // The month arrows cross year ends and stop at January 1899 and December 2101. The year arrows
    // stop at those years. Each arrow leaves focus on the list it changed.
    void steps_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("focus");
        QTest::newRow("next month") << 2020 << 5 << "Monthup"
                                    << "6/2020"
                                    << "MonthList";
        QTest::newRow("December to January") << 2020 << 12 << "Monthup"
                                             << "1/2021"
                                             << "MonthList";
        QTest::newRow("January to December") << 2020 << 1 << "MonthDn"
                                             << "12/2019"
                                             << "MonthList";
        QTest::newRow("not before January 1899") << 1899 << 1 << "MonthDn"
                                                 << "1/1899"
                                                 << "MonthList";
        QTest::newRow("not past December 2101") << 2101 << 12 << "Monthup"
                                                << "12/2101"
                                                << "MonthList";
        QTest::newRow("next year") << 2020 << 7 << "YearUp"
                                   << "7/2021"
                                   << "YearList";
        QTest::newRow("previous year") << 2020 << 7 << "YearDn"
                                       << "7/2019"
                                       << "YearList";
        QTest::newRow("not before 1899") << 1899 << 7 << "YearDn"
                                         << "7/1899"
                                         << "YearList";
        QTest::newRow("not past 2101") << 2101 << 7 << "YearUp"
                                       << "7/2101"
                                       << "YearList";
    }
    void steps() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QString, button);
        QFETCH(QString, after);
        QFETCH(QString, focus);
        showMonth(w_, year, month);
        click(w_, button);
        QCOMPARE(shown(w_), after);
        const QStringList my = after.split('/');
        // The caption is the locale's standalone month name, two spaces, then the year.
        QCOMPARE(caption(w_), QLocale().standaloneMonthName(my[0].toInt()) + "  " + my[1]);
        QCOMPARE(QApplication::focusWidget(), child(w_, focus));
    }

    // Today's colour only in today's month; the chosen day's border on the same number in every
    // month that has it.
    void todayAndTheChosenDay() {
        click(w_, "Monthup");
        QCOMPARE(caption(w_), QString("April  2026"));
        QVERIFY(todayCells(w_).isEmpty());
        QVERIFY(borderedCells(w_).isEmpty());  // April has no 31st
        click(w_, "Monthup");
        // May 1 2026 is in column 5, so the chosen 31st lands in cell 5 + 30 = 35.
        QCOMPARE(borderedCells(w_), QList<int>{35});  // May 2026 begins on a Friday
        click(w_, "MonthDn");
        click(w_, "MonthDn");
        QCOMPARE(todayCells(w_), QList<int>{30});
        QCOMPARE(borderedCells(w_), QList<int>{30});

        // Clicking 5 March makes it the chosen day, while today's colour stays on cell 30. April
        // 2026 starts on a Wednesday (column 3), so the 5th is cell 7.
        QTest::mouseClick(cell(w_, 4), Qt::LeftButton);
        QCOMPARE(borderedCells(w_), QList<int>{4});
        QCOMPARE(todayCells(w_), QList<int>{30});
        click(w_, "Monthup");
        QCOMPARE(borderedCells(w_), QList<int>{7});  // the 5th of April
    }

    // The window keeps its size, and its arrows their places, whatever the month: clicks at
    // one spot keep pressing "next month" through all twelve months.
    void keepsItsShape() {
        // The walk starts from February 2012, a 29-day month, and steps through twelve months of
        // differing lengths and start days.
        showMonth(w_, 2012, 2);
        const auto arrows = [this] {
            // Forces pending geometry changes before positions are read, so a resize from the last
            // click shows.
            w_->layout()->activate();
            QList<QRect> places;
            for (const char* name : {"Monthup", "MonthDn", "YearUp", "YearDn"}) {
                QWidget* arrow = child(w_, name);
                places << QRect(arrow->mapTo(w_, QPoint(0, 0)), arrow->size());
            }
            return places;
        };
        const QList<QRect> places = arrows();
        const QSize size = w_->size();
        // The centre of Monthup as first laid out. childAt must still find Monthup there after
        // every month.
        const QPoint spot = places[0].center();
        for (int step = 1; step <= 12; ++step) {
            QWidget* under = w_->childAt(spot);
            QCOMPARE(under, child(w_, "Monthup"));
            QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(w_, spot));
            const int month = 2 + step;
            // For example, step 11 gives month 13, shown as 1/2013.
            QCOMPARE(shown(w_), QStringLiteral("%1/%2").arg((month - 1) % 12 + 1).arg(2012 + (month - 1) / 12));
            QCOMPARE(arrows(), places);
            QCOMPARE(w_->size(), size);
        }
    }

    void closes() {
        QTest::mouseClick(child<QPushButton>(w_, "cmdClose"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A null QPointer shows that cmdClose led to the window being deleted, not merely hidden.
        QVERIFY(w_.isNull());
    }
};

QTEST_MAIN(tst_frmCalendar)
#include "tst_frmcalendar.moc"
