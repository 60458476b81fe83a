/*
 * Shows one month at a time in a fixed grid of 42 day cells, Sunday first, driven by a month list
 * and a year list that hold their numbers as item data. The arrow buttons and the lists only
 * change the lists' current items; each change reaches MonthList_Click, which rebuilds ShownDate
 * from both lists, recaptions, refills the grid and re-marks the chosen day. The chosen day is
 * kept as a cell caption, not a date, so the same day number stays boxed when the month changes.
 * Today is read from the program's clock each time it is needed.
 */
#include "utilities/frmcalendar.h"

#include "core/clock.h"
#include "core/forms.h"
#include "core/widgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace tolvane;

namespace {

// Bounds of the year list; the arrow handlers stop at these years instead of wrapping.
constexpr int kFirstYear = 1899;
constexpr int kLastYear = 2101;
const QColor kToday(255, 224, 192);
const QColor kSunday(192, 0, 0);

QDate today() {
    return tolvane::clock().now().date();
}

}  // namespace

// buildLayout must run first: Form_Load fills the lists and cells it creates.
frmCalendar::frmCalendar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));
    setWindowIcon(ThemeIcon(QStringLiteral("view-calendar-month")));
    buildLayout();
    Form_Load();
}

QString frmCalendar::DayCaption(int d) {
    // Padding to the same three characters, so captions compare equal across months and line up in
    // the cells.
    return (d < 10 ? QStringLiteral("  ") : QStringLiteral(" ")) + QString::number(d);
}

void frmCalendar::buildLayout() {
    MonthYearLabel = named(new QLabel(this), "MonthYearLabel");
    MonthYearLabel->setStyleSheet(QStringLiteral(
        "QLabel { background: black; color: #00ff00; font-weight: bold; padding: 3px 6px; }"));
    // As wide as the widest month's caption, so that the lists and arrows beside it stay put
    // whatever the month.
    MonthYearLabel->ensurePolished();
    int widest = 0;
    for (int m = 1; m <= 12; ++m) {
        // Each caption is measured with the last year, so only the month's name changes the width;
        // the label's text is replaced later by ShowMonthCaption.
        MonthYearLabel->setText(MonthCaption(QDate(kLastYear, m, 1)));
        widest = std::max(widest, MonthYearLabel->sizeHint().width());
    }
    MonthYearLabel->setMinimumWidth(widest);

    // Builds a borderless column of an up and a down arrow; the buttons never take focus, so their
    // handlers hand it to the matching list.
    auto arrows = [this](const char* box, const char* upName, const char* downName,
                         QToolButton*& up, QToolButton*& down) {
        auto* holder = named(new QWidget(this), box);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (auto [button, name, arrow] :
             {std::tuple{&up, upName, Qt::UpArrow}, std::tuple{&down, downName, Qt::DownArrow}}) {
            *button = named(new QToolButton(holder), name);
            (*button)->setArrowType(arrow);
            (*button)->setFixedSize(18, 12);
            (*button)->setFocusPolicy(Qt::NoFocus);
            column->addWidget(*button);
        }
        return holder;
    };
    MonthList = named(new QComboBox(this), "MonthList");
    YearList = named(new QComboBox(this), "YearList");
    YearList->setMaxVisibleItems(15);
    Picture1 = arrows("Picture1", "Monthup", "MonthDn", Monthup, MonthDn);
    Picture2 = arrows("Picture2", "YearUp", "YearDn", YearUp, YearDn);

    auto* top = new QHBoxLayout;
    top->addWidget(MonthYearLabel, 1);
    top->addSpacing(6);
    top->addWidget(MonthList);
    top->addWidget(Picture1);
    top->addSpacing(4);
    top->addWidget(YearList);
    top->addWidget(Picture2);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    const QStringList weekdays = {"  Sun", "  Mon", "  Tue", "  Wed", "  Thu", "  Fri", "  Sat"};
    for (int c = 0; c < 7; ++c) {
        auto* l = new QLabel(weekdays[c], this);
        l->setObjectName(QStringLiteral("Label%1").arg(c + 1));
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(
            QStringLiteral("QLabel { background: rgb(0, 192, 192); color: red; padding: 2px; }"));
        grid->addWidget(l, 0, c);
        weekdayLabels_[size_t(c)] = l;
    }
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    // Room for the widest two-digit bold caption plus padding, so every cell is the same size
    // whatever it shows.
    const QSize cellSize(fm.horizontalAdvance(QStringLiteral(" 88")) + 16, fm.height() + 10);
    for (int i = 0; i < 42; ++i) {
        auto* cell = new QLabel(this);
        cell->setObjectName(QStringLiteral("dateLabel(%1)").arg(i));
        cell->setFont(bold);
        cell->setAlignment(Qt::AlignCenter);
        cell->setMinimumSize(cellSize);
        cell->setAutoFillBackground(true);
        cell->setFrameShape(QFrame::NoFrame);
        QPalette p = cell->palette();
        // Column 0 is Sunday; its cells keep red text in every month.
        if (i % 7 == 0) p.setColor(QPalette::WindowText, kSunday);
        cell->setPalette(p);
        // A hidden cell keeps its place, so the grid does not shift between months.
        QSizePolicy keep = cell->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        cell->setSizePolicy(keep);
        cell->installEventFilter(this);
        grid->addWidget(cell, 1 + i / 7, i % 7);
        dateLabel[size_t(i)] = cell;
    }

    cmdClose = makeButton(this, "cmdClose", QStringLiteral("&Close"), "window-close", true);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdClose);

    auto* root = new QVBoxLayout(this);
    root->addLayout(top);
    root->addLayout(grid);
    root->addLayout(bottom);
    root->setSizeConstraint(QLayout::SetFixedSize);

    // These fire while Form_Load fills and sets the lists, which is why the handlers check
    // IsLoading.
    connect(MonthList, &QComboBox::currentIndexChanged, this, [this] { MonthList_Click(); });
    connect(YearList, &QComboBox::currentIndexChanged, this, [this] { YearList_Click(); });
    connect(Monthup, &QToolButton::clicked, this, [this] { MonthUp_Click(); });
    connect(MonthDn, &QToolButton::clicked, this, [this] { MonthDn_Click(); });
    connect(YearUp, &QToolButton::clicked, this, [this] { YearUp_Click(); });
    connect(YearDn, &QToolButton::clicked, this, [this] { YearDn_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

bool frmCalendar::eventFilter(QObject* watched, QEvent* event) {
    // A click counts only when the left button is released inside the cell it was pressed on; the
    // event is not consumed.
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* e = static_cast<QMouseEvent*>(event);
        for (int i = 0; i < 42; ++i)
            if (dateLabel[size_t(i)] == watched && e->button() == Qt::LeftButton &&
                dateLabel[size_t(i)]->rect().contains(e->position().toPoint()))
                dateLabel_Click(i);
    }
    return QWidget::eventFilter(watched, event);
}

void frmCalendar::Form_Load() {
    // Adding the first item to an empty list changes its current index, which would otherwise
    // rebuild ShownDate from a half-filled pair of lists, e.g. a month of 0.
    IsLoading = true;
    for (int y = kFirstYear; y <= kLastYear; ++y) YearList->addItem(QString::number(y), y);
    for (int m = 1; m <= 12; ++m) MonthList->addItem(QString::number(m), m);
    // Keeps today's day, unlike later changes that use day 1; only the month and year are read
    // from it.
    ShownDate = today();
    MonthList->setCurrentIndex(MonthList->findData(ShownDate.month()));
    YearList->setCurrentIndex(YearList->findData(ShownDate.year()));
    IsLoading = false;
    ShowMonthCaption();
    FillMonthGrid();
    SelectedDay = DayCaption(today().day());
    MarkSelectedDay(SelectedDay);
}

int frmCalendar::shownMonth() const {
    return MonthList->currentData().toInt();
}
int frmCalendar::shownYear() const {
    return YearList->currentData().toInt();
}

QString frmCalendar::MonthCaption(const QDate& date) {
    // Two blanks between the month's name and the year.
    return QLocale().standaloneMonthName(date.month()) + QStringLiteral("  ") +
           QString::number(date.year());
}

void frmCalendar::ShowMonthCaption() {
    MonthYearLabel->setText(MonthCaption(ShownDate));
}

void frmCalendar::MonthList_Click() {
    if (IsLoading) return;
    // Day 1 is enough: the grid needs only the month, year and days in the month.
    ShownDate = QDate(shownYear(), shownMonth(), 1);
    ShowMonthCaption();
    FillMonthGrid();
    MarkSelectedDay(SelectedDay);
}

void frmCalendar::setBackground(QLabel* cell, const QColor& colour) {
    QPalette p = cell->palette();
    p.setColor(QPalette::Window, colour);
    cell->setPalette(p);
}

void frmCalendar::FillMonthGrid() {
    const int days = ShownDate.daysInMonth();
    // Qt numbers Monday 1 to Sunday 7; this makes Sunday 1 and Saturday 7, the 1-based column of
    // day 1. A month starting on Wednesday (3) gives 4, so cells 0 to 2 are hidden and day 1 is
    // cell 3.
    FirstWeekday = QDate(ShownDate.year(), ShownDate.month(), 1).dayOfWeek() % 7 + 1;
    for (int i = 0; i < FirstWeekday - 1; ++i) dateLabel[size_t(i)]->hide();
    int d = 1;
    // At most 6 leading blanks plus 31 days, so the last day falls at cell 36 or earlier.
    for (int i = FirstWeekday - 1; i < 42; ++i, ++d) {
        QLabel* cell = dateLabel[size_t(i)];
        if (d > days) {
            cell->hide();
            continue;
        }
        cell->setText(DayCaption(d));
        // Resets every shown cell, clearing the today colour left from another month.
        setBackground(cell, palette().color(QPalette::Midlight));
        cell->show();
    }
    MarkToday();
}

void frmCalendar::MarkToday() {
    const QDate now = today();
    if (now.month() != ShownDate.month() || now.year() != ShownDate.year()) return;
    // Cell of day n is FirstWeekday - 1 + n - 1; with FirstWeekday 4, the 10th is cell 12.
    setBackground(dateLabel[size_t(FirstWeekday + now.day() - 2)], kToday);
}

void frmCalendar::MarkSelectedDay(const QString& caption) {
    // Hidden cells keep stale captions and are skipped so they cannot match; they get their frame
    // again when shown and re-marked.
    for (QLabel* cell : dateLabel)
        if (!cell->isHidden())
            cell->setFrameShape(cell->text() == caption ? QFrame::Box : QFrame::NoFrame);
}

void frmCalendar::MonthDn_Click() {
    // January of the first year stays put; otherwise January wraps to December of the year before.
    if (shownMonth() == 1) {
        if (shownYear() != kFirstYear) {
            // Each list change redraws the grid on its own, so a wrap draws twice, first December
            // of the current year, then of the year before.
            MonthList->setCurrentIndex(MonthList->findData(12));
            YearList->setCurrentIndex(YearList->findData(shownYear() - 1));
        }
    } else {
        MonthList->setCurrentIndex(MonthList->findData(shownMonth() - 1));
    }
    // The arrow buttons take no focus, so focus goes to the list they step.
    MonthList->setFocus();
}

void frmCalendar::MonthUp_Click() {
    if (shownMonth() < 12) {
        MonthList->setCurrentIndex(MonthList->findData(shownMonth() + 1));
    } else if (shownYear() != kLastYear) {
        MonthList->setCurrentIndex(MonthList->findData(1));
        YearList->setCurrentIndex(YearList->findData(shownYear() + 1));
    }
    MonthList->setFocus();
}

void frmCalendar::YearDn_Click() {
    if (shownYear() != kFirstYear) YearList->setCurrentIndex(YearList->findData(shownYear() - 1));
    YearList->setFocus();
}

void frmCalendar::YearUp_Click() {
    if (shownYear() != kLastYear) YearList->setCurrentIndex(YearList->findData(shownYear() + 1));
    YearList->setFocus();
}

void frmCalendar::dateLabel_Click(int index) {
    // Stores the caption, not a date, so the border follows the day number into other months that
    // have it.
    SelectedDay = dateLabel[size_t(index)]->text();
    MarkSelectedDay(SelectedDay);
}

void frmCalendar::cmdClose_Click() {
    CloseForm(this);
}
