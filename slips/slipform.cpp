#include "slips/slipform.h"

#include "core/clock.h"
#include "core/datepicker.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/forms.h"
#include "core/keyfilters.h"
#include "core/listhelpers.h"
#include "core/modcombo.h"
#include "core/modvouchermodify.h"
#include "core/numbers.h"
#include "core/prompts.h"
#include "core/widgets.h"
#include "slips/weighing.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <limits>
#include <tuple>

using namespace tolvane;

namespace {

// Colours as the main window sets them; a window opened before it (or on its own) uses the
// same values rather than failing on every focus change.
constexpr qint64 kDefaultNormalBackColor = 15987693;

QColor focusBackColor() {
    const QColor c = modVoucherModify::FocusBackColor;
    return c.isValid() ? c : QColor(Qt::white);
}

QColor normalBackColor() {
    const QString text = modVoucherModify::NormalBackColor;
    if (text.isEmpty()) return modVoucherModify::ColorFromNumber(kDefaultNormalBackColor);
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    if (!ok) throw RuntimeError(13, QStringLiteral("Type mismatch"));
    return modVoucherModify::ColorFromNumber(n);
}

void setBackColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    if (p.color(QPalette::Base) == c) return;
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

[[noreturn]] void invalidUseOfNull() {
    throw RuntimeError(94, QStringLiteral("Invalid use of Null"));
}

// A stored value as a box shows it: numbers in plain decimal digits, texts as they are.
QString storedText(const QVariant& v) {
    if (isNull(v)) invalidUseOfNull();
    return SlipStore::valueText(v);
}

QString storedTextOrEmpty(const QVariant& v) { return isNull(v) ? QString() : v.toString(); }

// A stored date as the picker can take it.
QDate storedDate(const QVariant& v, const QDateEdit* picker) {
    if (isNull(v)) invalidUseOfNull();
    const QDateTime dt = storedToDateTime(v);
    if (!dt.isValid()) throw RuntimeError(13, QStringLiteral("Type mismatch"));
    const QDate d = dt.date();
    if (d < picker->minimumDate() || d > picker->maximumDate())
        throw RuntimeError(380, QStringLiteral("Invalid property value"));
    return d;
}

// A weight box's numeric value; NaN for a number beyond any double, so that what is computed
// from it shows nothing.
double boxValue(const QLineEdit* box) {
    try {
        return Val(box->text());
    } catch (const RuntimeError&) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

// A computed weight in number form; nothing for one beyond any double. Typing goes on without
// a box at every key, and Save names the box at fault.
QString resultText(double value) {
    return std::isfinite(value) ? NumberForm(value) : QString();
}

int keyCodeOf(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) ? 13 : e->key();
}

}  // namespace

SlipForm::SlipForm(SlipKind kind, QWidget* parent)
    : QWidget(parent), kind_(std::move(kind)), weighing_(kind_.weights) {
    setWindowTitle(kind_.caption);
    buildLayout();
    EnterAsTab::install(this);
    for (QLineEdit* filter : {txtSearch, txtSearch1}) filter->installEventFilter(this);
    // A number the operator typed is stored as typed, and only such a number is looked up.
    connect(txtVchNo, &QLineEdit::textEdited, this, [this] { weighing_.slipNoTyped(); });
    connect(cboGrossTare, &QComboBox::currentIndexChanged, this, &SlipForm::cboGrossTare_Click);
}

SlipForm::~SlipForm() = default;

// ---- Load, focus and keys ----

void SlipForm::Form_Load() {
    Trapped(ErrorBoxForm::Second, [this] {
        AltLVBackground(lv1, false);
        // The rights lookup reads the company database, so it is opened first.
        dbModule::OpenCompanyDatabase();
        if (!modVoucherModify::Allowed(SlipStore::rightsEntryOf(kind_.slipType),
                                       QStringLiteral("Add")))
            cmdSave->hide();
        dbModule::SlipFormLoadHook();
        modVoucherModify::CallingFormId = 11;
        ResetBackColors();
        cboGrossTare->setCurrentIndex(0);
        UnlockEntry();
        const QDate today = tolvane::clock().now().date();
        dtpFromDate->setDate(today);
        dtpToDate->setDate(today);
        cmdPrint->setEnabled(false);
        cmdDelete->setEnabled(false);
        ClearSlipForm();
        LoadPortStep();
    });
}

void SlipForm::closeEvent(QCloseEvent* event) {
    // However the window goes (Close, the title bar, an MDI close), the polling ends with it.
    ClosePortStep();
    dbModule::SlipFormUnloadHook();
    QWidget::closeEvent(event);
}

bool SlipForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == cmdSave)
            cmdSave_GotFocus();
        else if (auto* w = qobject_cast<QWidget*>(watched))
            EntryBox_GotFocus(w);
    } else if (event->type() == QEvent::KeyPress) {
        const int code = keyCodeOf(static_cast<QKeyEvent*>(event));
        if (watched == cboGrossTare)
            cboGrossTare_KeyDown(code);
        else if (watched == cboVehicleNo)
            cboVehicleNo_KeyDown(code);
        else if (watched == txtVchNo)
            txtVchNo_KeyDown(code);
        else if (watched == txtSearch || watched == txtSearch1)
            SearchBox_KeyDown(code);
        else if (watched == lv1 && code == 13) {
            // The pick rebuilds the list; the list's own handling of the key must not follow.
            lv1_KeyDown(code);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonDblClick && watched == lv1->viewport()) {
        lv1_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void SlipForm::EntryBox_GotFocus(QWidget* box) {
    if (colouredOnFocus_.contains(box)) {
        ResetBackColors();
        setBackColor(box, focusBackColor());
    }
    auto* edit = qobject_cast<QLineEdit*>(box);
    if (edit && selectedOnFocus_.contains(edit)) {
        // After the focus event, so that a mouse click placing the caret does not undo it.
        QMetaObject::invokeMethod(edit, [edit] { edit->selectAll(); }, Qt::QueuedConnection);
    }
}

void SlipForm::cmdSave_GotFocus() { ResetBackColors(); }

void SlipForm::ResetBackColors() {
    Trapped(ErrorBoxForm::First, [this] {
        const QColor normal = normalBackColor();
        for (QLineEdit* b : std::as_const(textBoxes_)) setBackColor(b, normal);
        for (QComboBox* c : std::as_const(comboBoxes_)) setBackColor(c, normal);
    });
}

void SlipForm::cboGrossTare_KeyDown(int keyCode) {
    if (keyCode == 13) BeginSlip();
}

void SlipForm::cboGrossTare_Click() {
    const std::optional<WeightKind> kind = KindNamed(cboGrossTare->currentText());
    if (!kind) return;
    switch (weighing_.kindChosen(*kind)) {
        case Weighing::KindChange::MoveWeighing:
            // The reading taken belongs to the kind no longer weighed.
            OtherWeightBox()->clear();
            break;
        case Weighing::KindChange::EndPick:
            BeginSlip();
            break;
        case Weighing::KindChange::Nothing:
            break;
    }
}

void SlipForm::BeginSlip() {
    // A new slip never takes over the saved one on show, which stays as stored.
    if (Val(txtVoucherID->text()) != 0) {
        ClearSlipForm();
        cmdPrint->setEnabled(false);
        cmdDelete->setEnabled(false);
    }
    const std::optional<qint64> proposed = NewSlipNo();
    // Dated the moment it is begun, also in a window opened the day before.
    const QDateTime now = tolvane::clock().now();
    dtpFromDate->setDate(now.date());
    dtpToDate->setDate(now.date());
    SetFromTimeText(QLocale::c().toString(now.time(), kind_.timeFormat));
    // A first weighing takes the chosen weight only; the other is 0 until the second.
    OtherWeightBox()->clear();
    weighing_.begun(proposed);
    WeighingStarted();
    TakeEntriesAsShown();
}

QLineEdit* SlipForm::WeightBox(WeightKind kind) const {
    return kind == WeightKind::Gross ? txtGrossWt : txtTareWt;
}

QLineEdit* SlipForm::OtherWeightBox() const {
    return WeightBox(weighing_.chosen() == WeightKind::Gross ? WeightKind::Tare
                                                             : WeightKind::Gross);
}

QLineEdit* SlipForm::WeighedBox() const {
    const std::optional<WeightKind> kind = weighing_.readingGoesTo();
    return kind ? WeightBox(*kind) : nullptr;
}

QString SlipForm::TimeNowText() const {
    return QLocale::c().toString(tolvane::clock().now().time(), kind_.timeFormat);
}

void SlipForm::cboVehicleNo_KeyDown(int keyCode) {
    if (keyCode != 13) return;
    // A returning vehicle gets its last known tare; the vehicle number is a bound value.
    Trapped(ErrorBoxForm::First, [this] {
        const QString vehicle = cboVehicleNo->currentText();
        if (Val(txtTareWt->text()) != 0 || vehicle.isEmpty()) return;
        if (!weighing_.takesPickedUpTare()) return;
        SlipStore store = SlipStore::company();
        OptionsSet = store.options();
        if (!OptionsSet.pickTare) return;
        if (const auto tare = store.latestTare(vehicle)) txtTareWt->setText(NumberForm(*tare));
    });
}

// ---- Clearing and the slip area's states ----

void SlipForm::ClearSlipForm() {
    weighing_.cleared();
    shownRow_.reset();
    Trapped(ErrorBoxForm::Second, [this] {
        // Set, not cleared: a box keeps what clear() removed for its undo, which would grow
        // with every slip of a window left open all day.
        for (QLineEdit* b : std::as_const(textBoxes_)) b->setText(QString());
        // The time labels of the automatic window are not boxes.
        SetFromTimeText(QString());
        SetToTimeText(QString());
        for (QComboBox* c : {cboSupplierName, cboBuyerName, cboItemName, cboVehicleNo})
            c->setEditText(QString());
        // A new slip is weighed today, whatever day the slip shown before was.
        const QDate today = tolvane::clock().now().date();
        dtpFromDate->setDate(today);
        dtpToDate->setDate(today);
        using L = SlipStore::NameList;
        modCombo::FillCombo(cboSupplierName, SlipStore::nameListQuery(L::Supplier), false);
        modCombo::FillCombo(cboBuyerName, SlipStore::nameListQuery(L::Buyer), false);
        modCombo::FillCombo(cboVehicleNo, SlipStore::nameListQuery(L::Vehicle), false);
        modCombo::FillCombo(cboItemName, SlipStore::nameListQuery(L::Item), false);
    });
    TakeEntriesAsShown();
}

void SlipForm::LockEntry() {
    fraParty->setEnabled(false);
    fraSearch->hide();
}

void SlipForm::UnlockEntry() {
    fraParty->setEnabled(true);
    fraSearch->hide();
}

void SlipForm::EnableNavigation() {
    for (QPushButton* b : {cmdFirst, cmdPrev, cmdNext, cmdLast}) b->setEnabled(true);
}

// ---- The record ----

std::optional<qint64> SlipForm::NewSlipNo() {
    std::optional<qint64> proposed;
    Trapped(ErrorBoxForm::Second, [&] {
        const SlipStore::NextSlipNo next = SlipStore::company().nextSlipNo();
        if (next.number) {
            txtVchNo->setText(QString::number(*next.number));
            proposed = next.number;
            return;
        }
        // The operator can still type a number; what is stored stays as it is.
        txtVchNo->clear();
        const QString highest = std::isfinite(next.highest) ? NumberForm(next.highest)
                                                            : QStringLiteral("beyond any number");
        MsgBox(
            QStringLiteral("The highest Slip No. stored is %1, so the next one would lie outside "
                           "0 to %2.\rType the Slip No. of this slip.")
                .arg(highest)
                .arg(kMaxSlipNo),
            Buttons::Ok, Icon::Exclamation, windowTitle());
    });
    return proposed;
}

void SlipForm::txtBags_Change() {
    CalculateWeights();
}
void SlipForm::txtBagsWt_Change() {
    CalculateWeights();
}
void SlipForm::txtGrossWt_Change() {
    CalculateWeights();
}
void SlipForm::txtTareWt_Change() {
    CalculateWeights();
}
void SlipForm::txtWPB_Change() {
    CalculateWeights();
}

void SlipForm::CalculateWeights() {
    const double w = boxValue(txtWPB);
    const double b = boxValue(txtBags);
    // Writing the bags weight changes that box, which recomputes once more with the same texts;
    // a box given the text it holds raises no change, so it ends there.
    txtBagsWt->setText(resultText(BagsWeight(b, w)));
    const double t = boxValue(txtTareWt);
    const double bw = boxValue(txtBagsWt);
    const double g = boxValue(txtGrossWt);
    const std::optional<double> net = NetWeight(g, t, bw);
    txtNetWt->setText(net ? resultText(*net) : QString());
}

void SlipForm::netWtTyped() {
    if (!IsPending(boxValue(txtGrossWt), boxValue(txtTareWt))) CalculateWeights();
}

SlipRecord SlipForm::SlipFromControls() const {
    SlipRecord s;
    s.voucherId = Val(txtVoucherID->text());
    s.slipType = kind_.slipType;
    s.grossTare = weighing_.kindToStore();
    s.vchNo = Val(txtVchNo->text());
    s.fromDate = dtpFromDate->date();
    s.toDate = dtpToDate->date();
    s.fromTime = FromTimeText();
    s.toTime = ToTimeText();
    s.grossWt = Val(txtGrossWt->text());
    s.tareWt = Val(txtTareWt->text());
    s.bagsWt = Val(txtBagsWt->text());
    // A slip with both weights has the net they give, whatever the box holds; one waiting for a
    // weight has the net typed for it, if any.
    s.netWt = NetWeight(s.grossWt, s.tareWt, s.bagsWt).value_or(Val(txtNetWt->text()));
    s.vehicleNo = cboVehicleNo->currentText();
    s.supplierName = cboSupplierName->currentText();
    s.bags = Val(txtBags->text());
    s.wpb = Val(txtWPB->text());
    s.itemName = cboItemName->currentText();
    s.buyerName = cboBuyerName->currentText();
    s.firstCharges = Val(txtFirstCharges->text());
    s.secondCharges = Val(txtSecondCharges->text());
    s.challanNo = txtChallanNo->text();
    s.gatePassNo = txtGatePassNo->text();
    return s;
}

bool SlipForm::RefuseOutOfRange() {
    const auto refuse = [this](QLineEdit* box, const QString& message) {
        MsgBox(message + QStringLiteral("\rThe slip is not saved."), Buttons::Ok, Icon::Exclamation,
               windowTitle());
        box->setFocus();
        return true;
    };
    if (!SlipNoFits(txtVchNo->text()))
        return refuse(
            txtVchNo,
            QStringLiteral("Slip No. must be a whole number from 0 to %1.").arg(kMaxSlipNo));
    // What is typed or read comes before what is computed from it, so the box named is the one
    // to change.
    // Charges are money: a third decimal would be printed and totalled as a cent it is not.
    const std::tuple<QLineEdit*, const char*, int> amounts[] = {
        {txtGrossWt, "Gross Wt.", kAmountDecimals},
        {txtTareWt, "Tare Wt.", kAmountDecimals},
        {txtBags, "No. of Bags", kAmountDecimals},
        {txtWPB, "Wt. Per Bag", kAmountDecimals},
        {txtFirstCharges, "First Charges", kChargeDecimals},
        {txtSecondCharges, "Second Charges", kChargeDecimals},
        {txtBagsWt, "Bags Wt.", kAmountDecimals},
        {txtNetWt, "Net Wt.", kAmountDecimals}};
    for (const auto& [box, caption, decimals] : amounts)
        if (!AmountFits(box->text(), decimals))
            return refuse(box, QStringLiteral("%1 takes at most %2 digits before the decimal point "
                                              "and %3 after it.")
                                   .arg(QLatin1String(caption))
                                   .arg(kAmountDigits)
                                   .arg(decimals));
    return false;
}

bool SlipForm::SlipRefused(const QString& action) {
    // Asked before any question, so that no one answers one in vain; the store asks again as
    // it writes.
    return !Trapped(ErrorBoxForm::First, [&] {
        SlipStore::company().requireSlipRight(action, kind_.slipType, shownRow_);
    });
}

bool SlipForm::WeighingRefused(const SlipRecord& slip) {
    const double gross = slip.grossWt;
    const double tare = slip.tareWt;
    if (const std::optional<QString> missing = weighing_.missingWeight(gross, tare)) {
        MsgBox(*missing, Buttons::Ok, Icon::Exclamation, windowTitle());
        WeightBox(weighing_.savedWeighing().value_or(weighing_.chosen()))->setFocus();
        return true;
    }
    if (const std::optional<QString> renumbered = weighing_.renumbering(slip.vchNo)) {
        MsgBox(*renumbered, Buttons::Ok, Icon::Exclamation, windowTitle());
        txtVchNo->setFocus();
        return true;
    }
    // A typo such as 73000 for a tare on 16000 would store and print a negative net.
    if (IsPending(gross, tare) || tare <= gross) return false;
    const QString question =
        QStringLiteral("Tare Wt. %1 is more than Gross Wt. %2.\rSave this slip anyway?")
            .arg(NumberForm(tare), NumberForm(gross));
    QPointer<SlipForm> self(this);
    const Answer answer =
        MsgBox(question, Buttons::YesNo, Icon::Question, windowTitle(), Answer::No);
    return !self || answer != Answer::Yes;
}

void SlipForm::cmdSave_Click() {
    // One save at a time: the questions of a save let events run.
    if (saving_) return;
    // From here until the save has ended no reading changes the window: what its questions
    // name, what it stores and what it prints are the slip as it stood when Save was pressed.
    const SaveUnderWay saving(this);
    Trapped(ErrorBoxForm::Second, [this] {
        if (RefuseUnfinishedDate({{dtpFromDate, QStringLiteral("First Date")},
                                  {dtpToDate, QStringLiteral("Second Date")}},
                                 windowTitle(), QStringLiteral("The slip is not saved.")))
            return;
        if (txtVchNo->text().isEmpty()) {
            MsgBox(kind_.badSlipNoMessage);
            txtVchNo->setFocus();
            return;
        }
        if (RefuseOutOfRange()) return;
        const SlipRecord slip = SlipToSave();
        // A shown Save button is not a right: a new slip needs Add, a saved one Modify, also
        // for its second weighing.
        if (SlipRefused(slip.voucherId == 0 ? QStringLiteral("Add") : QStringLiteral("Modify")))
            return;
        if (WeighingRefused(slip)) return;
        QPointer<SlipForm> self(this);
        cmdSave->setEnabled(false);
        SaveSlip(slip);
        if (!self) return;
        cmdSave->setEnabled(true);
        SavePortStep();
        cboGrossTare->setFocus();
        EnableShownSlipCommands();
    });
}

void SlipForm::SaveSlip(const SlipRecord& slip) {
    Trapped(ErrorBoxForm::Second, [&] {
        cmdDelete->setEnabled(false);
        cmdPrint->setEnabled(false);
        SlipStore store = SlipStore::company();
        if (slip.voucherId == 0) {
            std::optional<Row> added;
            if (const auto proposed = weighing_.proposedSlipNo();
                proposed && double(*proposed) == slip.vchNo)
                added = store.addProposedSlip(slip).stored;
            else if (!(added = AddTypedSlip(store, slip)))
                return;
            // Shown only once the row is stored: a failed insert leaves a new slip behind. Kept
            // on show when a later step fails, it is saved again only as stored now.
            shownRow_ = std::move(added);
            txtVoucherID->setText(
                SlipStore::valueText(shownRow_->value(QStringLiteral("VoucherID"))));
            const double storedVchNo = shownRow_->number(QStringLiteral("VchNo"));
            if (storedVchNo != slip.vchNo) txtVchNo->setText(NumberForm(storedVchNo));
            EnableNavigation();
        } else if (!RewriteShownSlip(store, slip)) {
            return;
        }
        // What was stored is what is printed: the row as this save wrote it.
        const Row stored = *shownRow_;
        const double storedVchNo = stored.number(QStringLiteral("VchNo"));
        weighing_.saved(slip.grossWt, slip.tareWt, slip.grossTare, storedVchNo);
        QPointer<SlipForm> self(this);
        if (storedVchNo != slip.vchNo) TellRenumbered(slip.vchNo, storedVchNo);
        if (!self) return;
        OptionsSet = store.options();
        // Without the right, the print is refused before any question.
        if (OptionsSet.printAfterSave && !SlipRefused(QStringLiteral("Print"))) {
            if (!OptionsSet.askBeforePrinting ||
                AskYesNo(QStringLiteral("Do you wish to print Slip"),
                         QStringLiteral("Slip Print...?"))) {
                if (!self) return;
                PrintSlip(PrintedSlipOf(stored));
            }
        }
        if (!self) return;
        ClearSlipForm();
    });
}

void SlipForm::TellRenumbered(double proposed, double stored) {
    MsgBox(QStringLiteral("Slip No. %1 was saved meanwhile for another slip.\rThis slip is "
                          "saved as Slip No. %2.")
               .arg(NumberForm(proposed), NumberForm(stored)),
           Buttons::Ok, Icon::Information, windowTitle());
}

std::optional<Row> SlipForm::AddTypedSlip(SlipStore& store, const SlipRecord& slip) {
    const SlipStore::TypedSlip added = store.addTypedSlip(slip, false);
    if (!added.holder) return added.stored;
    if (!SecondOfNumberAgreed(slip.vchNo, *added.holder)) return std::nullopt;
    return store.addTypedSlip(slip, true).stored;
}

bool SlipForm::SecondOfNumberAgreed(double vchNo, const Row& holder) {
    const QDateTime date = storedToDateTime(holder.value(QStringLiteral("FromDate")));
    QPointer<SlipForm> self(this);
    const Answer answer = MsgBox(
        QStringLiteral("Slip No. %1 is already used by another slip (vehicle %2, date %3). "
                       "Save this one as a second Slip No. %1?")
            .arg(NumberForm(vchNo), SlipStore::valueText(holder.value(QStringLiteral("VehicleNo"))),
                 QLocale().toString(date.date(), QLocale::ShortFormat)),
        Buttons::YesNo, Icon::Question, windowTitle(), Answer::No);
    return self && answer == Answer::Yes;
}

QString SlipForm::DeleteQuestion() const {
    const Row& shown = ShownRow();
    const QDateTime date = storedToDateTime(shown.value(QStringLiteral("FromDate")));
    return QStringLiteral("Date: ") + QLocale().toString(date.date(), QLocale::ShortFormat) +
           QStringLiteral("\rSlip No.: ") +
           SlipStore::valueText(shown.value(QStringLiteral("VchNo"))) +
           QStringLiteral("\rVehicle No.: ") +
           SlipStore::valueText(shown.value(QStringLiteral("VehicleNo"))) +
           QStringLiteral("\rAre you sure you want to Delete this Voucher?");
}

const Row& SlipForm::ShownRow() const {
    if (!shownRow_) throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."));
    return *shownRow_;
}

bool SlipForm::RewriteShownSlip(SlipStore& store, const SlipRecord& slip) {
    SlipStore::ShownWrite done = store.rewriteShownSlip(ShownRow(), slip);
    if (done.holder) {
        if (!SecondOfNumberAgreed(slip.vchNo, *done.holder)) return false;
        done = store.rewriteShownSlip(ShownRow(), slip, true);
    }
    if (!done.written) {
        TellShownSlipChanged(done, QStringLiteral("saved"), slip);
        return false;
    }
    // Should the window keep the slip on show (a later step failing), a further save
    // expects the row as written now.
    shownRow_ = done.now;
    return true;
}

bool SlipForm::DeleteShownSlip() {
    const SlipStore::ShownWrite done =
        SlipStore::company().deleteShownSlip(ShownRow(), kind_.slipType);
    if (done.written) return true;
    TellShownSlipChanged(done, QStringLiteral("deleted"), SlipFromControls());
    return false;
}

void SlipForm::TellShownSlipChanged(const SlipStore::ShownWrite& found, const QString& notDone,
                                    const SlipRecord& entries) {
    const Row shown = ShownRow();
    const QString slip =
        QStringLiteral("Slip No. %1 was %2 in another window since it was shown here")
            .arg(SlipStore::valueText(shown.value(QStringLiteral("VchNo"))),
                 found.now ? QStringLiteral("changed") : QStringLiteral("deleted"));
    const bool saving = notDone == QLatin1String("saved");
    QString text;
    if (found.now && notDone == QLatin1String("printed"))
        // A print is made only of a slip with no entries of its own.
        text = slip + QStringLiteral(": nothing was printed. It is shown as it is now.");
    else if (found.now)
        text = QStringLiteral(
                   "%1: nothing was %2. It is shown as it is now, with the entries "
                   "made here where the other window changed nothing%3.")
                   .arg(slip, notDone,
                        saving ? QStringLiteral(": save again to store them") : QString());
    else if (saving)
        text = slip + QStringLiteral(
                          ": nothing was saved. The entries made here stay on screen as "
                          "a new slip: save again to store it.");
    else
        text = slip + QLatin1Char('.');
    QPointer<SlipForm> self(this);
    MsgBox(text, Buttons::Ok, Icon::Exclamation, windowTitle());
    if (!self) return;
    // A slip the user may no longer view is not shown again, with or without the entries.
    if (found.now &&
        SlipStore::company().holdsSlipRight(QStringLiteral("View"), kind_.slipType, found.now))
        ShowWithEntries(shown, entries, *found.now);
    else if (!found.now && saving)
        KeepAsNewSlip();
    else
        ClearSlipForm();
    EnableShownSlipCommands();
}

void SlipForm::ShowWithEntries(const Row& shown, const SlipRecord& entries, const Row& now) {
    const bool picked = weighing_.state() == Weighing::State::Picked;
    // Shown over what is on screen, not after clearing it: a row the window cannot show leaves
    // the entries where they are.
    const Row withEntries = SlipStore::withEntries(shown, entries, now);
    ShowSlip(withEntries);
    // A later save expects the slip as stored now. A pick goes on while the weight it takes is
    // still missing there, so the weight read or typed for it stays in its box.
    shownRow_ = now;
    const double gross = Val(SlipStore::valueText(now.value(QStringLiteral("GrossWt"))));
    const double tare = Val(SlipStore::valueText(now.value(QStringLiteral("TareWt"))));
    const QVariant& kind = now.value(QStringLiteral("GrossTare"));
    weighing_.shown(gross, tare, isNull(kind) ? QString() : kind.toString(),
                    Val(SlipStore::valueText(now.value(QStringLiteral("VchNo")))));
    if (picked && IsPending(gross, tare)) weighing_.picked();
    KeepStoredWeight();
    // Entries put back are entries not saved: no print hands them out, no navigation drops them
    // without a word.
    for (int i = 0; i < now.size(); ++i)
        if (!sameStoredValue(now.at(i), withEntries.at(i))) entriesShown_.reset();
}

void SlipForm::KeepAsNewSlip() {
    // Nothing of the window changes but that it no longer stands for a stored row.
    shownRow_.reset();
    txtVoucherID->setText(QString());
    weighing_.cleared();
    KeepStoredWeight();
}

void SlipForm::EnableShownSlipCommands() {
    const bool shown = shownRow_.has_value();
    cmdPrint->setEnabled(shown);
    cmdDelete->setEnabled(shown);
}

void SlipForm::cmdDelete_Click() {
    Trapped(ErrorBoxForm::First, [this] {
        const double id = Val(txtVoucherID->text());
        if (id == 0) return;
        if (SlipRefused(QStringLiteral("Delete"))) return;
        if (!AskYesNo(DeleteQuestion(), windowTitle())) return;
        if (!DeleteShownSlip()) return;
        ClearSlipForm();
        cmdDelete->setEnabled(false);
        cmdPrint->setEnabled(false);
        LockEntry();
        EnableNavigation();
        MsgBox(QStringLiteral("Voucher Deleted."), Buttons::Ok, Icon::Information,
               QStringLiteral("Deleted"));
    });
}

void SlipForm::cmdClose_Click() {
    Trapped(ErrorBoxForm::First, [this] {
        if (!fraSearch->isHidden()) {
            fraSearch->hide();
            return;
        }
        CloseForm(this);
    });
}

// ---- Showing a stored slip ----

struct SlipForm::ShownSlip {
    QString voucherId, kind, vchNo, fromTime, grossWt, tareWt, bagsWt, netWt, vehicleNo, buyerName,
        supplierName, itemName, bags, wpb, toTime, firstCharges, secondCharges, challanNo,
        gatePassNo;
    QDate fromDate, toDate;
};

SlipForm::ShownSlip SlipForm::ReadShownSlip(const Row& row) const {
    const auto field = [&row](const char* name) -> const QVariant& {
        return row.value(QString::fromLatin1(name));
    };
    ShownSlip s;
    s.voucherId = storedText(field("VoucherID"));
    s.kind = storedTextOrEmpty(field("GrossTare"));
    s.vchNo = storedText(field("VchNo"));
    s.fromDate = storedDate(field("FromDate"), dtpFromDate);
    s.fromTime = StoredTimeText(field("FromTime"));
    s.grossWt = storedText(field("GrossWt"));
    s.tareWt = storedText(field("TareWt"));
    s.bagsWt = storedText(field("BagsWt"));
    s.netWt = storedText(field("NetWt"));
    // A slip waiting for a weight shows a net only when one was typed for it.
    if (IsPending(Val(s.grossWt), Val(s.tareWt)) &&
        StoredNetWeight(Val(s.grossWt), Val(s.tareWt), Val(s.bagsWt), Val(s.netWt)) == 0)
        s.netWt.clear();
    s.vehicleNo = storedText(field("VehicleNo"));
    s.buyerName = storedText(field("BuyerName"));
    s.supplierName = storedText(field("SupplierName"));
    s.itemName = storedText(field("ItemName"));
    s.bags = storedText(field("Bags"));
    s.wpb = storedText(field("WPB"));
    s.toDate = storedDate(field("ToDate"), dtpToDate);
    s.toTime = ShownToTimeText(field("ToTime"), IsPending(Val(s.grossWt), Val(s.tareWt)));
    s.firstCharges = storedText(field("FirstCharges"));
    s.secondCharges = storedText(field("SecondCharges"));
    s.challanNo = storedTextOrEmpty(field("PurchaseBillNo"));
    s.gatePassNo = storedTextOrEmpty(field("GRRRNo"));
    return s;
}

void SlipForm::ShowSlip(const Row& row) {
    // A row that cannot be shown whole is not shown at all: a half-filled slip with its
    // identifier would be saved back over the stored one.
    const ShownSlip s = ReadShownSlip(row);
    shownRow_ = row;
    weighing_.shown(Val(s.grossWt), Val(s.tareWt), s.kind, Val(s.vchNo));
    txtVoucherID->setText(s.voucherId);
    txtVchNo->setText(s.vchNo);
    dtpFromDate->setDate(s.fromDate);
    SetFromTimeText(s.fromTime);
    txtGrossWt->setText(s.grossWt);
    txtTareWt->setText(s.tareWt);
    txtBagsWt->setText(s.bagsWt);
    cboVehicleNo->setEditText(s.vehicleNo);
    cboBuyerName->setEditText(s.buyerName);
    cboSupplierName->setEditText(s.supplierName);
    cboItemName->setEditText(s.itemName);
    txtBags->setText(s.bags);
    txtWPB->setText(s.wpb);
    // After the boxes it is computed from, so that the stored net is the one shown.
    txtNetWt->setText(s.netWt);
    dtpToDate->setDate(s.toDate);
    SetToTimeText(s.toTime);
    txtFirstCharges->setText(s.firstCharges);
    txtSecondCharges->setText(s.secondCharges);
    txtChallanNo->setText(s.challanNo);
    txtGatePassNo->setText(s.gatePassNo);
    TakeEntriesAsShown();
}

bool SlipForm::ModifyFields(double vVoucherID) {
    bool shown = false;
    Trapped(ErrorBoxForm::First, [&] {
        SlipStore store = SlipStore::company();
        const Recordset found =
            vVoucherID != 0 ? store.slipById(vVoucherID) : modVoucherModify::NavigationSet;
        // Seen by the View right of this window and of the slip's own type, as stored now;
        // without it nothing changes.
        const std::optional<Row> slip = found.eof() ? std::nullopt : std::optional(found.current());
        if (!store.holdsSlipRight(QStringLiteral("View"), kind_.slipType, slip)) return;
        ApplyRecordRights();
        UnlockEntry();
        ClearSlipForm();
        // Print and Delete work on the slip on show, so only once one is.
        cmdPrint->setEnabled(false);
        cmdDelete->setEnabled(false);
        if (vVoucherID != 0) modVoucherModify::NavigationSet = found;
        ShowSlip(found.current());
        cmdPrint->setEnabled(true);
        cmdDelete->setEnabled(true);
        shown = true;
    });
    return shown;
}

void SlipForm::ApplyRecordRights() {
    using namespace modVoucherModify;
    const QString entry = SlipStore::rightsEntryOf(kind_.slipType);
    // Modify can also bring back a Save that a denied Add hid; only "N" and "Y" say anything.
    const QVariant modify = GetUserRight(CurrentUserPosition, entry, QStringLiteral("Modify"));
    if (Denies(modify))
        cmdSave->hide();
    else if (!isNull(modify) && modify.metaType().id() == QMetaType::QString &&
             modify.toString() == QLatin1String("Y"))
        cmdSave->show();
    if (!Allowed(entry, QStringLiteral("Delete"))) cmdDelete->hide();
    if (!Allowed(entry, QStringLiteral("Print"))) cmdPrint->hide();
}

// ---- Navigation ----

void SlipForm::cmdFirst_Click() { Navigate(SlipStore::Step::First); }
void SlipForm::cmdPrev_Click() { Navigate(SlipStore::Step::Previous); }
void SlipForm::cmdNext_Click() { Navigate(SlipStore::Step::Next); }
void SlipForm::cmdLast_Click() { Navigate(SlipStore::Step::Last); }

void SlipForm::Navigate(SlipStore::Step step) {
    Trapped(ErrorBoxForm::Second, [&] {
        // Every press opens its own set, so no window steps on from another window's. It steps
        // from the slip on show as it was read, also when another window changed or deleted it.
        std::optional<SlipStore::SlipPlace> onShow;
        if (shownRow_) onShow = SlipStore::placeOf(*shownRow_);
        SlipStore store = SlipStore::company();
        Recordset found = store.stepSlip(step, onShow, store.unseenTypes(kind_.slipType));
        if (found.eof()) {
            modVoucherModify::NavigationSet = found;
            MsgBox(QStringLiteral("No More Records"), Buttons::Ok, Icon::Information,
                   QStringLiteral("That's All"));
            return;
        }
        // A slip begun or changed and not saved is left only once the operator agrees.
        if (LeavingRefused()) return;
        modVoucherModify::NavigationSet = std::move(found);
        if (step == SlipStore::Step::First || step == SlipStore::Step::Previous) UnlockEntry();
        // Loading clears the window first; only a user who may not view the slip needs it here.
        // Clearing refills the name lists, which is slow on a large book, so it is done once.
        if (!store.holdsSlipRight(QStringLiteral("View"), kind_.slipType,
                                  modVoucherModify::NavigationSet.current()))
            ClearSlipForm();
        ModifyFields(0);
    });
}
