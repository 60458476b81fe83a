#pragma once

#include <QDate>
#include <QString>
#include <QWidget>
#include <array>

class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

// The month calendar: one month as six rows of seven day cells under the weekday names,
// Sunday first, chosen with the month and year lists or the arrow buttons (1899 to 2101).
// Today's cell is coloured while its month is shown; the chosen day number carries a border in
// every month that has it. A view only: it hands no date to anyone.
class frmCalendar : public QWidget {
    Q_OBJECT
public:
    explicit frmCalendar(QWidget* parent = nullptr);

    void MonthUp_Click();

    // The caption of day d's cell: right-aligned by blanks, "  5" and " 25".
    static QString DayCaption(int d);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildLayout();
    void Form_Load();
    void MonthList_Click();
    void YearList_Click() { MonthList_Click(); }
    void MonthDn_Click();
    void YearDn_Click();
    void YearUp_Click();
    void dateLabel_Click(int index);
    void cmdClose_Click();
    void FillMonthGrid();
    void MarkToday();
    void MarkSelectedDay(const QString& caption);
    static QString MonthCaption(const QDate& date);
    void ShowMonthCaption();
    int shownMonth() const;
    int shownYear() const;
    void setBackground(QLabel* cell, const QColor& colour);

    QLabel* MonthYearLabel;
    QComboBox* MonthList;
    QComboBox* YearList;
    QWidget* Picture1;
    QWidget* Picture2;
    QToolButton* Monthup;
    QToolButton* MonthDn;
    QToolButton* YearUp;
    QToolButton* YearDn;
    std::array<QLabel*, 7> weekdayLabels_{};  // Label1 to Label7
    std::array<QLabel*, 42> dateLabel{};
    QPushButton* cmdClose;

    QDate ShownDate;
    bool IsLoading = false;
    QString SelectedDay;
    int FirstWeekday = 1;
};
