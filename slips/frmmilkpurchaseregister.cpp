/*
 * Builds and drives the slip statement window: a row of filters, a read-only table fed by a
 * StatementModel, nine total boxes and an export bar. The constructor lays out the widgets and
 * then runs Form_Load, which sets both pickers to today. Every rebuild goes through cmdOK_Click,
 * which checks the dates and calls ShowRegister. ShowRegister reads the filter from the widgets,
 * runs the company statement store with a progress callback, and hands the rows to the model and
 * their totals to the boxes. busy_ keeps a rebuild from starting inside another, and
 * refreshOnActivate_ brings one about when the user returns from another window of the program.
 */
#include "slips/frmmilkpurchaseregister.h"

#include "core/clock.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/forms.h"
#include "core/keyfilters.h"
#include "core/listhelpers.h"
#include "core/numbers.h"
#include "core/prompts.h"
#include "core/widgets.h"
#include "slips/documentopener.h"
#include "slips/modifyvoucher.h"
#include "slips/statementexport.h"
#include "slips/statementmodel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using namespace tolvane;

namespace {

// Twips are 1440 to the inch, scaled by the widget's horizontal logical DPI: at 96 dpi, 1440 twips
// give 96 pixels and 12 twips give qRound(0.8) = 1.
int pixelsOfTwips(const QWidget* w, int twips) {
    return qRound(twips * w->logicalDpiX() / 1440.0);
}

}  // namespace

frmMilkPurchaseRegister::frmMilkPurchaseRegister(QWidget* parent)
    : QWidget(parent), model_(new StatementModel(this)) {
    setObjectName(QStringLiteral("frmMilkPurchaseRegister"));
    setWindowTitle(QStringLiteral("STATEMENT"));
    buildLayout();
    EnterAsTab::install(this);
    // Form_Load comes after buildLayout because it sets the pickers and the combo that buildLayout
    // creates.
    Form_Load();
}

frmMilkPurchaseRegister::~frmMilkPurchaseRegister() = default;

// Measured in text lines of the widget's font, so the window grows with the font; at a 16-pixel
// line it asks for 1376 by 736 pixels.
QSize frmMilkPurchaseRegister::sizeHint() const {
    const int line = fontMetrics().height();
    return {line * 86, line * 46};
}

void frmMilkPurchaseRegister::buildLayout() {
    // Each text filter takes at most 50 characters.
    auto searchBox = [&](const char* name) {
        auto* b = new QLineEdit(this);
        named(b, name);
        b->setMaxLength(50);
        return b;
    };
    // Enter on a focused button presses it, as on the other windows' buttons.
    auto button = [&](const char* name, const QString& caption, const char* icon) {
        return makeButton(this, name, caption, icon, true);
    };
    auto label = [&](const QString& caption, QWidget* buddy) {
        auto* l = new QLabel(caption, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(buddy);
        return l;
    };

    lblHeader = makeHeader(this, QStringLiteral("STATEMENT"));

    // Both pickers are set up the same way through pointers to their members, so the members
    // themselves hold the new widgets after the loop.
    for (QDateEdit** d : {&dtpFromDate, &dtpToDate}) {
        *d = new DatePicker(this);
        (*d)->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        (*d)->setCalendarPopup(true);
        (*d)->setToolTip(QStringLiteral("Click to Choose End Date"));
    }
    named(dtpFromDate, "dtpFromDate");
    named(dtpToDate, "dtpToDate");

    // The item order matters: Filter maps index 1 to Auto, index 2 to Manual and any other index
    // to Both.
    cboType = new QComboBox(this);
    named(cboType, "cboType");
    cboType->addItems({QStringLiteral("---Both---"), QStringLiteral("Auto Slip"),
                       QStringLiteral("Manual Slip")});

    txtSearch = searchBox("txtSearch");
    txtSearch1 = searchBox("txtSearch1");
    txtSearch2 = searchBox("txtSearch2");
    txtSearch3 = searchBox("txtSearch3");
    txtSearch4 = searchBox("txtSearch4");
    chkPending = new QCheckBox(QStringLiteral("Pending"), this);
    named(chkPending, "chkPending");
    // Both state boxes start checked; Filter hands each box's state to the store as it is.
    chkPending->setChecked(true);
    chkClear = new QCheckBox(QStringLiteral("Clear"), this);
    named(chkClear, "chkClear");
    chkClear->setChecked(true);
    cmdOK = button("cmdOK", QStringLiteral("&O.K."), "dialog-ok");

    auto* filters = new QGridLayout;
    filters->setHorizontalSpacing(8);
    filters->setVerticalSpacing(6);
    filters->addWidget(label(QStringLiteral("From"), dtpFromDate), 0, 0);
    filters->addWidget(dtpFromDate, 0, 1);
    filters->addWidget(label(QStringLiteral("To"), dtpToDate), 0, 2);
    filters->addWidget(dtpToDate, 0, 3);
    filters->addWidget(label(QStringLiteral("Type"), cboType), 0, 4);
    filters->addWidget(cboType, 0, 5);
    filters->addWidget(label(QStringLiteral("Slip No."), txtSearch), 0, 6);
    filters->addWidget(txtSearch, 0, 7);
    {
        auto* states = new QHBoxLayout;
        states->addWidget(chkPending);
        states->addWidget(chkClear);
        states->addStretch();
        filters->addLayout(states, 0, 8);
    }
    filters->addWidget(label(QStringLiteral("Vehicle No."), txtSearch1), 1, 0);
    filters->addWidget(txtSearch1, 1, 1);
    filters->addWidget(label(QStringLiteral("Supplier Name"), txtSearch2), 1, 2);
    filters->addWidget(txtSearch2, 1, 3);
    filters->addWidget(label(QStringLiteral("Item Name"), txtSearch3), 1, 4);
    filters->addWidget(txtSearch3, 1, 5);
    filters->addWidget(label(QStringLiteral("Buyer Name"), txtSearch4), 1, 6);
    filters->addWidget(txtSearch4, 1, 7);
    filters->addWidget(cmdOK, 1, 8, Qt::AlignLeft);
    // Only the columns holding input widgets stretch, so the labels keep their own width and spare
    // room goes to the pickers, the combo and the search boxes.
    for (int c : {1, 3, 5, 7}) filters->setColumnStretch(c, 1);
    for (QLineEdit* box : {txtSearch, txtSearch1, txtSearch2, txtSearch3, txtSearch4})
        box->setMinimumWidth(120);

    lv1 = new QTableView(this);
    named(lv1, "lv1");
    lv1->setModel(model_);
    lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->setShowGrid(false);
    lv1->setWordWrap(false);
    lv1->setTabKeyNavigation(false);
    lv1->verticalHeader()->hide();
    // Rows of one height: the view then never measures rows, however many there are.
    lv1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lv1->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    lv1->horizontalHeader()->setHighlightSections(false);
    lv1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // A number column is at least as wide as the widest number the slip boxes take, with the
    // margins the list draws its text within, so no weight is cut.
    const int textMargins =
        2 * (lv1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, lv1) + 1);
    // A column with a width of zero in its description is hidden rather than sized. For example,
    // 1440 twips at 96 dpi gives 96 pixels, which is then raised to the width of the column's
    // widest sample text plus the margins plus 2 when that is wider.
    for (int c = 0; c < kStatementColumns; ++c) {
        const StatementColumnInfo& column = statementColumn(c);
        if (column.widthTwips == 0) {
            lv1->setColumnHidden(c, true);
            continue;
        }
        int width = pixelsOfTwips(this, column.widthTwips);
        if (column.widest)
            width = std::max(
                width, lv1->fontMetrics().horizontalAdvance(QString::fromLatin1(column.widest)) +
                           textMargins + 2);
        lv1->setColumnWidth(c, width);
    }
    // Key presses on the list reach eventFilter first, where Enter and plain Space open the
    // selected slip.
    lv1->installEventFilter(this);
    // A double-click opens the selected row's slip, as Enter does.
    connect(lv1, &QAbstractItemView::doubleClicked, this, [this] { lv1_DblClick(); });

    const QStringList totalCaptions = {"No. of Slips", "Gross Wt.",     "Tare Wt",
                                       "Bags Wt.",     "Net Wt",        "Total Bags",
                                       "First Charges", "Second Charges", "Total Collection"};
    QLineEdit** totalBoxes[] = {&txtV1, &txtV2, &txtV3, &txtV4, &txtV5,
                                &txtV6, &txtV7, &txtV8, &txtV9};
    auto* totals = new QGridLayout;
    totals->setHorizontalSpacing(6);
    totals->setVerticalSpacing(2);
    // Captions and boxes pair up by index, and the order matches ShowTotals: txtV1 holds the slip
    // count and txtV9 the total collection.
    for (int i = 0; i < 9; ++i) {
        auto* b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("txtV%1").arg(i + 1));
        b->setReadOnly(true);
        b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette p = b->palette();
        p.setColor(QPalette::Base, QColor(224, 224, 224));
        b->setPalette(p);
        *totalBoxes[i] = b;
        auto* l = new QLabel(totalCaptions[i], this);
        l->setBuddy(b);
        totals->addWidget(l, 0, i);
        totals->addWidget(b, 1, i);
        totals->setColumnStretch(i, 1);
    }

    ProgressBar1 = new QProgressBar(this);
    named(ProgressBar1, "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    // Its place is kept while hidden, so showing it during a run needs no new layout.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    ProgressBar1->hide();

    lblExported = new QLabel(this);
    named(lblExported, "lblExported");
    lblExported->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A long path is cut rather than widening the window; its tooltip holds it whole.
    lblExported->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    cmdPrint = button("cmdPrint", QStringLiteral("E&xport"), "x-office-spreadsheet");
    // The close button has no caption, so it falls back to the style's close icon when the theme
    // has no window-close icon, and its tooltip names it.
    cmdClose = button("cmdClose", QString(), "window-close");
    if (cmdClose->icon().isNull()) cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdClose->setToolTip(QStringLiteral("Close"));
    auto* commands = new QHBoxLayout;
    commands->addWidget(ProgressBar1, 1);
    commands->addWidget(lblExported, 1);
    commands->addSpacing(12);
    commands->addWidget(cmdPrint);
    commands->addWidget(cmdClose);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    root->setSpacing(8);
    root->addWidget(lblHeader);
    root->addLayout(filters);
    root->addWidget(lv1, 1);
    root->addLayout(totals);
    root->addLayout(commands);

    // Tab goes through the filter grid row by row, with the state boxes after the slip number,
    // then to the list, the export button and the close button.
    setTabOrder(dtpFromDate, dtpToDate);
    setTabOrder(dtpToDate, cboType);
    setTabOrder(cboType, txtSearch);
    setTabOrder(txtSearch, chkPending);
    setTabOrder(chkPending, chkClear);
    setTabOrder(chkClear, txtSearch1);
    setTabOrder(txtSearch1, txtSearch2);
    setTabOrder(txtSearch2, txtSearch3);
    setTabOrder(txtSearch3, txtSearch4);
    setTabOrder(txtSearch4, cmdOK);
    setTabOrder(cmdOK, lv1);
    setTabOrder(lv1, cmdPrint);
    setTabOrder(cmdPrint, cmdClose);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdPrint, &QPushButton::clicked, this, [this] { cmdPrint_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
}

// Both pickers start at today's date from the program clock and the type at Both; the company
// database is opened here, before the first listing reads it.
void frmMilkPurchaseRegister::Form_Load() {
    Trapped(ErrorBoxForm::First, [&] {
        AltLVBackground(lv1, false);
        dbModule::OpenCompanyDatabase();
        const QDate today = tolvane::clock().now().date();
        dtpFromDate->setDate(today);
        dtpToDate->setDate(today);
        cboType->setCurrentIndex(0);
    });
}

void frmMilkPurchaseRegister::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // placed_ limits placement and the connection to the first show; without it every later show
    // would connect the handler again, and each state change would call Activated more than once.
    if (placed_) return;
    placed_ = true;
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // Outside an MDI sub-window there is nothing to place, and changeEvent tracks activation
    // instead.
    if (!sub) return;
    // At the left edge of the main window's client area, just below its top.
    sub->move(0, pixelsOfTwips(this, 12));
    connect(sub, &QMdiSubWindow::windowStateChanged, this,
            [this](Qt::WindowStates before, Qt::WindowStates now) {
                const bool was = before.testFlag(Qt::WindowActive);
                const bool is = now.testFlag(Qt::WindowActive);
                if (is && !was) Activated();
                if (was && !is) Deactivated();
            });
    // Shown already active: the activation came before the connection.
    if (sub->windowState().testFlag(Qt::WindowActive))
        QMetaObject::invokeMethod(this, [this] { Activated(); }, Qt::QueuedConnection);
}

void frmMilkPurchaseRegister::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // As an MDI child the sub-window's state says it; on its own the window's activation does.
    if (event->type() != QEvent::ActivationChange || !isWindow()) return;
    if (isActiveWindow())
        Activated();
    else
        Deactivated();
}

void frmMilkPurchaseRegister::Activated() {
    // A return rebuilds once: the flag is cleared before Form_Activate, and a run already in
    // progress is not entered again. As the flag starts true, the first activation lists the day's
    // slips.
    if (busy_ || !refreshOnActivate_) return;
    refreshOnActivate_ = false;
    Form_Activate();
}

void frmMilkPurchaseRegister::Deactivated() {
    // Rebuild on return only when the user went to another window of the program: not for a
    // modal box (the refresh's own error box would bring it back at once, again and again),
    // nor for another application.
    refreshOnActivate_ = !busy_ && !QApplication::activeModalWidget() && QApplication::activeWindow();
}

void frmMilkPurchaseRegister::Form_Activate() { cmdOK_Click(); }

void frmMilkPurchaseRegister::cmdOK_Click() {
    // If either picker holds an unfinished date, the refusal is shown and the current list stays
    // as it is.
    if (UnfinishedDateRefused(QStringLiteral("The list is not shown again."))) return;
    // ShowRegister handles its own errors.
    ShowRegister();
}

// RefuseUnfinishedDate receives each picker with its caption, the window title for its message,
// and the text that says what was not done.
bool frmMilkPurchaseRegister::UnfinishedDateRefused(const QString& notDone) {
    return RefuseUnfinishedDate(
        {{dtpFromDate, QStringLiteral("From")}, {dtpToDate, QStringLiteral("To")}}, windowTitle(),
        notDone);
}

// Read anew on each call, so a rebuild filters on exactly what the widgets show at that moment;
// search texts pass through unchanged, empty ones included.
StatementFilter frmMilkPurchaseRegister::Filter() const {
    StatementFilter f;
    f.fromDate = dtpFromDate->date();
    f.toDate = dtpToDate->date();
    switch (cboType->currentIndex()) {
    case 1: f.type = SlipTypeChoice::Auto; break;
    case 2: f.type = SlipTypeChoice::Manual; break;
    default: f.type = SlipTypeChoice::Both;
    }
    f.slipNo = txtSearch->text();
    f.vehicleNo = txtSearch1->text();
    f.supplierName = txtSearch2->text();
    f.itemName = txtSearch3->text();
    f.buyerName = txtSearch4->text();
    f.pending = chkPending->isChecked();
    f.clear = chkClear->isChecked();
    return f;
}

void frmMilkPurchaseRegister::ShowRegister() {
    // A call during a run returns at once, since the progress repaint and error boxes can let
    // another request arrive before the run ends.
    if (busy_) return;
    busy_ = true;
    // Cleared before the run, so a failed run leaves an empty list instead of old rows beside zero
    // totals.
    model_->clear();
    try {
        BusyCursor wait;
        // The store calls ShowProgress while it reads; the finished rows go to the model, and
        // their totals go to the boxes.
        auto rows = std::make_shared<StatementRows>(StatementStore::company().run(
            Filter(), [this](qint64 done, qint64 expected) { ShowProgress(done, expected); }));
        ProgressBar1->hide();
        model_->setRows(rows);
        ShowTotals(rows->totals());
        lv1->viewport()->update();
    } catch (const std::exception& e) {
        // The list stays empty, and the totals say so.
        ProgressBar1->hide();
        ShowTotals({});
        ShowErrorBox(AsRuntimeError(e), ErrorBoxForm::Second);
    }
    // Reset on both the success and the failure path, so the next O.K. or activation can run.
    busy_ = false;
}

void frmMilkPurchaseRegister::ShowProgress(qint64 done, qint64 expected) {
    // With no known count no bar is shown. The range is fixed at the first report and capped at
    // INT_MAX, because the bar takes an int: an expected 5,000,000,000 gives 0 to 2147483647, and
    // later done values are clamped to that.
    if (expected <= 0) return;
    const bool starting = ProgressBar1->isHidden();
    if (starting) {
        ProgressBar1->show();
        ProgressBar1->setRange(0, int(std::min<qint64>(expected, INT_MAX)));
        ProgressBar1->setValue(0);
    }
    ProgressBar1->setValue(int(std::min<qint64>(done, ProgressBar1->maximum())));
    // The run takes no input until it ends, so the bar is painted at once rather than by the
    // event loop; a few times a second is smooth enough and costs the run next to nothing.
    if (starting || progressPainted_.hasExpired(50)) {
        ProgressBar1->repaint();
        progressPainted_.start();
    }
}

// Weights and bags are shown with two decimals and money from whole cents through CentsText; an
// empty StatementTotals, as after a failure, shows its default values.
void frmMilkPurchaseRegister::ShowTotals(const StatementTotals& t) {
    txtV1->setText(QString::number(t.slips));
    txtV2->setText(TwoDecimals(t.grossWt));
    txtV3->setText(TwoDecimals(t.tareWt));
    txtV4->setText(TwoDecimals(t.bagsWt));
    txtV5->setText(TwoDecimals(t.netWt));
    txtV6->setText(TwoDecimals(t.bags));
    txtV7->setText(CentsText(t.firstCents));
    txtV8->setText(CentsText(t.secondCents));
    txtV9->setText(CentsText(t.collectionCents));
}

void frmMilkPurchaseRegister::cmdPrint_Click() {
    Trapped(ErrorBoxForm::Second, [&] {
        // An empty list exports nothing and shows no message.
        if (model_->rowCount() == 0) return;
        if (UnfinishedDateRefused(QStringLiteral("Nothing is exported."))) return;
        // The period as the pickers show it now, the rows as the list shows them.
        const QDate from = dtpFromDate->date(), to = dtpToDate->date();
        QString path;
        {
            BusyCursor wait;
            // The workbook path is derived from the period, and the file is written from the
            // model's rows while the busy cursor is shown.
            path = NewStatementWorkbookPath(from, to);
            WriteStatementWorkbook(path, model_->rows(), from, to);
        }
        // Said at once and kept in view: a program that took the file may show nothing of it.
        const QString shown = QDir::toNativeSeparators(path);
        lblExported->setText(QStringLiteral("Exported to ") + shown);
        lblExported->setToolTip(shown);
        // The file stays where it is told to be; the window may be gone when the answer comes.
        const QString title = windowTitle();
        documentOpener().open(path, [path, title](bool opened) {
            if (!opened)
                MsgBox(QStringLiteral("No program to open spreadsheets was found. The statement "
                                      "was saved as:\r") +
                           QDir::toNativeSeparators(path),
                       Buttons::Ok, Icon::Information, title);
        });
    });
}

void frmMilkPurchaseRegister::cmdClose_Click() { CloseForm(this); }

void frmMilkPurchaseRegister::OpenSelectedSlip() {
    // With no rows or no selection model, nothing opens.
    if (model_->rowCount() == 0 || !lv1->selectionModel()) return;
    const QModelIndexList selected = lv1->selectionModel()->selectedRows();
    if (selected.isEmpty()) return;
    // Only the first selected row counts, and its voucher id comes from the rows the model holds,
    // so the slip opened is the one listed.
    const double voucherId = model_->rows().voucherId(selected.first().row());
    // Opening traps its own errors; nothing may leave the handler regardless.
    Trapped([&] { ModifyVoucher(voucherId); });
}

void frmMilkPurchaseRegister::lv1_DblClick() { OpenSelectedSlip(); }

void frmMilkPurchaseRegister::lv1_KeyDown(int keyCode) {
    // 13 and 32 are the Enter and Space codes that eventFilter maps keys to.
    if (keyCode == 13 || keyCode == 32) OpenSelectedSlip();
}

bool frmMilkPurchaseRegister::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lv1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Return and keypad Enter both map to 13 and Space maps to 32; every other key maps to 0
        // and passes through to the list.
        const int code = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) ? 13
                         : key->key() == Qt::Key_Space                                 ? 32
                                                                                        : 0;
        // Space with a modifier keeps its list meaning (Ctrl+Space toggles the selection).
        if (code == 13 || (code == 32 && key->modifiers() == Qt::NoModifier)) {
            lv1_KeyDown(code);
            return true;  // Space would otherwise also search the list for a blank
        }
    }
    // Keys not taken above, and events of other objects, go on to the default handling.
    return QWidget::eventFilter(watched, event);
}
