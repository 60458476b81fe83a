// Building the weigh-slip window: its controls, their names and filters, the layout and the
// tab order.
#include "slips/slipform.h"

#include "core/dbmodule.h"
#include "core/keyfilters.h"
#include "core/modcombo.h"
#include "core/widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tolvane;

namespace {

// Captions for the search row, which sits in a grid and not in a form layout, so it gets none of
// formIn's label alignment and sets its own.
QLabel* fieldLabel(const QString& caption, QWidget* parent) {
    auto* l = new QLabel(caption, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Widths of the pending list's columns in the design, in pixels at 15 twips each.
constexpr int kPendingColumnWidths[] = {100, 133, 133, 67, 67, 100};

// The pending list asks for the width of its design's columns.
class PendingList : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    // The width is the frame on both sides, plus room for a vertical scroll bar, plus the design's
    // six column widths. With six listed widths summing to 600, a 1-pixel frame and a 16-pixel
    // scroll bar, that gives 618. The seventh column is hidden, so it needs no width. The height
    // stays the tree's own.
    QSize sizeHint() const override {
        int width = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        for (int w : kPendingColumnWidths) width += w;
        return {width, QTreeWidget::sizeHint().height()};
    }
};

// Gives the pending list its room beside the slip: while it shows, the window is as wide as the
// slip and the list ask, as far as the space it lies in (the main window's area, or the screen)
// allows, moved left where it would leave it; closing the list gives the width back.
class PendingListRoom : public QObject {
public:
    // Parented to the watched widget, so it is deleted along with it. The filter goes on that
    // widget, so its own Show and Hide events reach grow and giveBack.
    PendingListRoom(QWidget* form, QWidget* list) : QObject(list), form_(form) {
        list->installEventFilter(this);
    }

    // It only watches: returning false lets every event, Show and Hide included, go on to the
    // widget unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show)
            grow();
        else if (event->type() == QEvent::Hide)
            giveBack();
        return false;
    }

private:
    // What is placed: the MDI window holding the form, or the form itself.
    QWidget* frame() const {
        // Inside an MDI area it is the subwindow that must change size; a top-level form is
        // resized itself.
        auto* sub = qobject_cast<QMdiSubWindow*>(form_->parentWidget());
        return sub ? static_cast<QWidget*>(sub) : form_;
    }
    // For an MDI subwindow this is the area's viewport, in the coordinates the subwindow's
    // geometry uses. Otherwise it is the screen's available part. With neither, the rect is
    // invalid and grow does nothing.
    QRect space() const {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(form_->parentWidget()))
            if (QMdiArea* area = sub->mdiArea()) return area->viewport()->rect();
        QScreen* screen = form_->screen();
        return screen ? screen->availableGeometry() : QRect();
    }

    // A maximized or full-screen window already fills its room and is left alone.
    void grow() {
        QWidget* f = frame();
        const QRect room = space();
        if (f->isMaximized() || f->isFullScreen() || !room.isValid()) return;
        // Invalidating first makes the form's size hint include the list that has just been shown.
        form_->layout()->invalidate();
        // Around the form lies the MDI window's frame, or the window manager's.
        const QRect now = f->frameGeometry();
        // The size of the decoration around the form (title bar, borders), which the form's size
        // hint leaves out.
        const QSize around = now.size() - form_->size();
        // Hint plus decoration, never smaller than now, never larger than the room. For example,
        // now 800x600 with the form at 790x570 gives 10x30 around. A hint of 1200x560 then becomes
        // 1210x590, grows to 1210x600, and is cut to 1000x600 in a 1000x700 room.
        QRect g(now.topLeft(),
                (form_->sizeHint() + around).expandedTo(now.size()).boundedTo(room.size()));
        // Nothing to grow: before_ stays invalid, so the matching giveBack restores nothing.
        if (g.size() == now.size()) return;
        // The top-left is kept unless the wider window would cross the room's right or bottom
        // edge; then it is moved back inside.
        if (g.right() > room.right()) g.moveRight(room.right());
        if (g.bottom() > room.bottom()) g.moveBottom(room.bottom());
        // The geometry as setGeometry takes it, without decoration, so giveBack can put it back
        // exactly.
        before_ = f->geometry();
        f->move(g.topLeft());
        // resize wants the size without decoration, so the frame's extra (frame size minus widget
        // size) is taken off again.
        f->resize(g.size() - (now.size() - f->size()));
        // Remembered so that giveBack can tell whether the user has resized the window since.
        grown_ = f->geometry();
    }

    void giveBack() {
        QWidget* f = frame();
        // Only a window still as the list left it: one the user has sized since keeps its size.
        if (before_.isValid() && f->geometry() == grown_) f->setGeometry(before_);
        // Cleared so a later Hide without a preceding grow cannot restore an old geometry.
        before_ = grown_ = QRect();
    }

    QWidget* form_;
    QRect before_, grown_;
};

// Every group box gets the same form: right-aligned captions and fields that take the spare width.
QFormLayout* formIn(QGroupBox* box) {
    auto* f = new QFormLayout(box);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    f->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    f->setHorizontalSpacing(10);
    f->setVerticalSpacing(6);
    return f;
}

}  // namespace

// Each box made here joins textBoxes_, so the order of calls to this method is the order in which
// clearing empties them. Placement in a layout is left to the caller.
QLineEdit* SlipForm::makeTextBox(const char* name) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    textBoxes_ << box;
    return box;
}

// The name lists take the focus colour, and the form's filter sees their keys and focus changes.
QComboBox* SlipForm::makeNameCombo(const char* name) {
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::fromLatin1(name));
    modCombo::AttachAutoComplete(combo);
    // A long stored name sizes neither the box nor the window; the list shows it cut short.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The box asks for about 24 characters and at least 240 pixels, whatever the longest stored
    // name is.
    combo->setMinimumContentsLength(24);
    combo->setMinimumWidth(240);
    combo->setMaxVisibleItems(15);
    comboBoxes_ << combo;
    colouredOnFocus_ << combo;
    combo->installEventFilter(this);
    return combo;
}

void SlipForm::buildLayout() {
    // Hidden identifier of the slip on show; never part of the layout.
    txtVoucherID = makeTextBox("txtVoucherID");
    txtVoucherID->setReadOnly(true);
    txtVoucherID->hide();

    fraParty = new QWidget(this);
    fraParty->setObjectName(QStringLiteral("fraParty"));

    lblHeader = makeHeader(this, kind_.heading, 1.7);

    cboGrossTare = new QComboBox(this);
    cboGrossTare->setObjectName(QStringLiteral("cboGrossTare"));
    // Item 0 is Gross and item 1 is Tare. This combo is not in colouredOnFocus_, so unlike the
    // name lists it never takes the focus colour.
    cboGrossTare->addItems({QStringLiteral("Gross"), QStringLiteral("Tare")});
    cboGrossTare->installEventFilter(this);
    comboBoxes_ << cboGrossTare;

    // Creation order is the order clearing empties the boxes. The two results go before the
    // inputs, so emptying a filled slip recomputes them and leaves both showing 0.
    txtVchNo = makeTextBox("txtVchNo");
    txtNetWt = makeTextBox("txtNetWt");
    txtBagsWt = makeTextBox("txtBagsWt");
    txtGrossWt = makeTextBox("txtGrossWt");
    txtTareWt = makeTextBox("txtTareWt");
    txtBags = makeTextBox("txtBags");
    txtWPB = makeTextBox("txtWPB");
    txtFirstCharges = makeTextBox("txtFirstCharges");
    txtSecondCharges = makeTextBox("txtSecondCharges");
    txtChallanNo = makeTextBox("txtChallanNo");
    txtGatePassNo = makeTextBox("txtGatePassNo");

    // Only these eleven boxes colour and select their text on entry. The search boxes and
    // txtVoucherID are in textBoxes_ but in neither set.
    for (QLineEdit* b : {txtVchNo, txtGrossWt, txtTareWt, txtBagsWt, txtNetWt, txtBags, txtWPB,
                         txtFirstCharges, txtSecondCharges, txtChallanNo, txtGatePassNo}) {
        colouredOnFocus_ << b;
        selectedOnFocus_ << b;
        b->installEventFilter(this);
    }
    // Nine boxes take only the keys NumericKeyPress allows; the challan and gate-pass boxes take
    // SafeTextKeyPress.
    for (QLineEdit* b : {txtGrossWt, txtTareWt, txtNetWt, txtBagsWt, txtBags, txtWPB, txtVchNo,
                         txtFirstCharges, txtSecondCharges})
        KeyPressFilter::attach(b, dbModule::NumericKeyPress);
    // The slip number's own keys (Enter, Space) come before its filter, which drops the blank.
    txtVchNo->installEventFilter(this);
    KeyPressFilter::attach(txtChallanNo, dbModule::SafeTextKeyPress);
    KeyPressFilter::attach(txtGatePassNo, dbModule::SafeTextKeyPress);

    // textChanged fires on program changes too, so clearing or showing a slip also recomputes the
    // weights.
    connect(txtBags, &QLineEdit::textChanged, this, &SlipForm::txtBags_Change);
    connect(txtBagsWt, &QLineEdit::textChanged, this, &SlipForm::txtBagsWt_Change);
    connect(txtGrossWt, &QLineEdit::textChanged, this, &SlipForm::txtGrossWt_Change);
    connect(txtTareWt, &QLineEdit::textChanged, this, &SlipForm::txtTareWt_Change);
    connect(txtWPB, &QLineEdit::textChanged, this, &SlipForm::txtWPB_Change);
    // textEdited fires only on typing, so the net written by the weight calculation does not
    // re-trigger netWtTyped.
    connect(txtNetWt, &QLineEdit::textEdited, this, &SlipForm::netWtTyped);

    // Weights are what the operator reads from across the room: large, right-aligned.
    {
        // The weights' font is 1.6 times the normal size and bold, taken from txtGrossWt's font,
        // so all four boxes share it.
        QFont big = txtGrossWt->font();
        big.setPointSizeF(big.pointSizeF() * 1.6);
        big.setBold(true);
        for (QLineEdit* b : {txtGrossWt, txtTareWt, txtBagsWt, txtNetWt}) {
            b->setFont(big);
            b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            b->setMinimumWidth(170);
        }
        for (QLineEdit* b : {txtVchNo, txtBags, txtWPB, txtFirstCharges, txtSecondCharges})
            b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }

    cboVehicleNo = makeNameCombo("cboVehicleNo");
    cboSupplierName = makeNameCombo("cboSupplierName");
    cboBuyerName = makeNameCombo("cboBuyerName");
    cboItemName = makeNameCombo("cboItemName");

    // Both dates show as day-month-year with a calendar popup.
    auto makeDate = [this](const char* name) {
        auto* d = new DatePicker(this);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        return d;
    };
    dtpFromDate = makeDate("dtpFromDate");
    dtpToDate = makeDate("dtpToDate");

    cmdSave = makeButton(this, "cmdSave", QStringLiteral("&Save"), "document-save");
    cmdPrint = makeButton(this, "cmdPrint", QStringLiteral("&Print"), "document-print");
    cmdDelete = makeButton(this, "cmdDelete", QStringLiteral("&Delete"), "edit-delete");
    cmdFirst = makeButton(this, "cmdFirst", QStringLiteral("|<<"), "");
    cmdPrev = makeButton(this, "cmdPrev", QStringLiteral("<<"), "");
    cmdNext = makeButton(this, "cmdNext", QStringLiteral(">>"), "");
    cmdLast = makeButton(this, "cmdLast", QStringLiteral(">>|"), "");
    cmdClose = makeButton(this, "cmdClose", QString(), "window-close");
    // The close button has no text, so it falls back to the style's close icon when the named one
    // gives none.
    if (cmdClose->icon().isNull())
        cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdClose->setToolTip(QStringLiteral("Close"));
    cmdClose->setIconSize(QSize(22, 22));
    for (QPushButton* b : {cmdFirst, cmdPrev, cmdNext, cmdLast}) b->setFixedWidth(48);
    // The form's filter on Save is what lets it react when Save takes the focus.
    cmdSave->installEventFilter(this);
    connect(cmdSave, &QPushButton::clicked, this, &SlipForm::cmdSave_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &SlipForm::cmdDelete_Click);
    connect(cmdPrint, &QPushButton::clicked, this, &SlipForm::cmdPrint_Click);
    connect(cmdClose, &QPushButton::clicked, this, &SlipForm::cmdClose_Click);
    connect(cmdFirst, &QPushButton::clicked, this, &SlipForm::cmdFirst_Click);
    connect(cmdPrev, &QPushButton::clicked, this, &SlipForm::cmdPrev_Click);
    connect(cmdNext, &QPushButton::clicked, this, &SlipForm::cmdNext_Click);
    connect(cmdLast, &QPushButton::clicked, this, &SlipForm::cmdLast_Click);

    // Pending-slip search, shown on demand beside the slip.
    fraSearch = new QGroupBox(QStringLiteral("Pending Slips"), this);
    fraSearch->setObjectName(QStringLiteral("fraSearch"));
    txtSearch = makeTextBox("txtSearch");
    txtSearch1 = makeTextBox("txtSearch1");
    // Parented to the search group, so it shows and hides with fraSearch.
    lv1 = new PendingList(fraSearch);
    lv1->setObjectName(QStringLiteral("lv1"));
    lv1->setRootIsDecorated(false);
    lv1->setUniformRowHeights(true);
    lv1->setSelectionBehavior(QAbstractItemView::SelectRows);
    lv1->setSelectionMode(QAbstractItemView::SingleSelection);
    lv1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lv1->installEventFilter(this);
    // Mouse events such as double-clicks arrive at the viewport, not at the tree, so both need the
    // filter.
    lv1->viewport()->installEventFilter(this);
    // Every change to either box reruns the pending search with both filters.
    connect(txtSearch, &QLineEdit::textChanged, this, &SlipForm::SearchPendingSlips);
    connect(txtSearch1, &QLineEdit::textChanged, this, &SlipForm::SearchPendingSlips);
    // Seven columns: the six that are shown, and the slip's identifier in the seventh (index 6),
    // hidden below.
    lv1->setHeaderLabels({QStringLiteral("Entry"), QStringLiteral("Vehicle No."),
                          QStringLiteral("Supplier"), QStringLiteral("Gross "),
                          QStringLiteral("Tare"), QStringLiteral("Date"), QStringLiteral("ID")});
    {
        // Every column stays in view, however narrow the room: the slip number, the vehicle, the
        // weights and the date as wide as they are, the supplier taking the rest. The identifier
        // stays unseen.
        QHeaderView* header = lv1->header();
        header->setStretchLastSection(false);
        header->setMinimumSectionSize(24);
        for (int i : {0, 1, 3, 4, 5})
            header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
        // Only the supplier column stretches, so narrowing the list shrinks it alone; the other
        // shown columns keep their content width.
        header->setSectionResizeMode(2, QHeaderView::Stretch);
        lv1->setColumnHidden(6, true);
        for (int i : {2, 3, 4, 5}) lv1->headerItem()->setTextAlignment(i, Qt::AlignCenter);
    }
    {
        auto* g = new QGridLayout(fraSearch);
        g->addWidget(fieldLabel(QStringLiteral("Slip No."), fraSearch), 0, 0);
        g->addWidget(txtSearch, 0, 1);
        g->addWidget(fieldLabel(QStringLiteral("Vehicle No."), fraSearch), 0, 2);
        g->addWidget(txtSearch1, 0, 3);
        g->addWidget(lv1, 1, 0, 1, 4);
        // Watches the group box rather than lv1, so showing or hiding the whole search panel
        // widens or restores the window. The watcher is owned by fraSearch.
        new PendingListRoom(this, fraSearch);
    }

    // The slip area.
    auto* fraSlip = new QGroupBox(QStringLiteral("Slip"), fraParty);
    {
        QFormLayout* f = formIn(fraSlip);
        f->addRow(QStringLiteral("Gross / Tare"), cboGrossTare);
        f->addRow(QStringLiteral("Slip No."), txtVchNo);
    }
    auto* fraWeights = new QGroupBox(QStringLiteral("Weights"), fraParty);
    {
        QFormLayout* f = formIn(fraWeights);
        f->addRow(QStringLiteral("Gross Wt."), txtGrossWt);
        f->addRow(QStringLiteral("Tare Wt."), txtTareWt);
        f->addRow(QStringLiteral("Bags Wt."), txtBagsWt);
        f->addRow(QStringLiteral("Net Wt."), txtNetWt);
    }
    auto* fraDetails = new QGroupBox(QStringLiteral("Vehicle and Parties"), fraParty);
    {
        QFormLayout* f = formIn(fraDetails);
        f->addRow(QStringLiteral("Vehicle No."), cboVehicleNo);
        f->addRow(QStringLiteral("Supplier Name"), cboSupplierName);
        f->addRow(QStringLiteral("Item Name"), cboItemName);
        f->addRow(QStringLiteral("Buyer Name"), cboBuyerName);
    }
    auto* fraBags = new QGroupBox(QStringLiteral("Bags and Documents"), fraParty);
    {
        QFormLayout* f = formIn(fraBags);
        auto* bagsRow = new QHBoxLayout;
        bagsRow->addWidget(txtBags, 1);
        bagsRow->addSpacing(12);
        bagsRow->addWidget(new QLabel(QStringLiteral("Wt. Per Bag"), fraBags));
        bagsRow->addWidget(txtWPB, 1);
        f->addRow(QStringLiteral("No. of Bags"), bagsRow);
        f->addRow(QStringLiteral("Challan No. / Dt."), txtChallanNo);
        f->addRow(QStringLiteral("Gate Pass No. / Dt."), txtGatePassNo);
    }
    auto* fraFirst = new QGroupBox(QStringLiteral("First Weighing"), fraParty);
    auto* fraSecond = new QGroupBox(QStringLiteral("Second Weighing"), fraParty);
    // Empty holders with margin-free layouts, filled by PlaceTimeControls once the subclass has
    // made its time controls.
    fromTimeSlot_ = new QWidget(fraFirst);
    toTimeSlot_ = new QWidget(fraSecond);
    for (QWidget* slot : {fromTimeSlot_, toTimeSlot_}) {
        auto* l = new QHBoxLayout(slot);
        l->setContentsMargins(0, 0, 0, 0);
    }
    {
        QFormLayout* f = formIn(fraFirst);
        f->addRow(QStringLiteral("First Date"), dtpFromDate);
        f->addRow(QStringLiteral("Time"), fromTimeSlot_);
        f->addRow(QStringLiteral("First Charges"), txtFirstCharges);
    }
    // These three captions are kept as members, unlike the other rows' captions, which addRow
    // makes from a string.
    lblTo1 = new QLabel(QStringLiteral("Second Date"), fraSecond);
    lblTo1->setObjectName(QStringLiteral("lblTo1"));
    lblTo2 = new QLabel(QStringLiteral("Time"), fraSecond);
    lblTo2->setObjectName(QStringLiteral("lblTo2"));
    lblTo3 = new QLabel(QStringLiteral("Second Charges"), fraSecond);
    lblTo3->setObjectName(QStringLiteral("lblTo3"));
    {
        QFormLayout* f = formIn(fraSecond);
        f->addRow(lblTo1, dtpToDate);
        f->addRow(lblTo2, toTimeSlot_);
        f->addRow(lblTo3, txtSecondCharges);
    }

    // The leading stretch pushes Save, Print and Delete to the right edge.
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    for (QPushButton* b : {cmdSave, cmdPrint, cmdDelete}) {
        b->setMinimumWidth(96);
        commands->addWidget(b);
    }

    auto* left = new QVBoxLayout;
    left->addWidget(fraSlip);
    left->addWidget(fraWeights, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(fraDetails);
    right->addWidget(fraBags, 1);

    auto* grid = new QGridLayout(fraParty);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addLayout(left, 0, 0);
    grid->addLayout(right, 0, 1);
    grid->addWidget(fraFirst, 1, 0);
    grid->addWidget(fraSecond, 1, 1);
    grid->addLayout(commands, 2, 0, 1, 2);
    // Spare width goes 2:3 between the weights column and the parties column. The top row takes
    // the spare height.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    grid->setRowStretch(0, 1);

    // Navigation and Close lie outside the slip area so the window stays usable, and closable,
    // after a delete has locked the slip area.
    auto* bottom = new QHBoxLayout;
    for (QPushButton* b : {cmdFirst, cmdPrev, cmdNext, cmdLast}) bottom->addWidget(b);
    bottom->addStretch(1);
    bottom->addWidget(cmdClose);

    // The slip area takes all spare width; the search panel keeps its own size hint beside it.
    auto* body = new QHBoxLayout;
    body->addWidget(fraParty, 1);
    body->addWidget(fraSearch);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    outer->setSpacing(8);
    outer->addWidget(lblHeader);
    outer->addLayout(body, 1);
    outer->addLayout(bottom);
}

// Needs buildLayout to have run: it fills the two holders made there, and it uses every control
// named below.
void SlipForm::PlaceTimeControls(QWidget* fromTime, QWidget* toTime) {
    fromTimeSlot_->layout()->addWidget(fromTime);
    toTimeSlot_->layout()->addWidget(toTime);
    // Reading order; boxes that take no focus (the automatic window's weights and time labels)
    // drop out by themselves.
    const QList<QWidget*> chain = {
        cboGrossTare, txtVchNo, txtGrossWt, txtTareWt, txtBagsWt, txtNetWt,
        cboVehicleNo, cboSupplierName, cboItemName, cboBuyerName, txtBags, txtWPB,
        txtChallanNo, txtGatePassNo, dtpFromDate, fromTime, txtFirstCharges,
        dtpToDate, toTime, txtSecondCharges, cmdSave, cmdPrint, cmdDelete,
        cmdFirst, cmdPrev, cmdNext, cmdLast, cmdClose, txtSearch, txtSearch1, lv1};
    QWidget* prev = nullptr;
    for (QWidget* w : chain) {
        // A control that takes no focus is skipped, and its neighbours are linked directly, so the
        // chain has no gap.
        if (w->focusPolicy() == Qt::NoFocus) continue;
        if (prev) setTabOrder(prev, w);
        prev = w;
    }
}

// A time box joins textBoxes_ after every box made in buildLayout, so clearing empties it last. It
// selects its text on entry but is left out of colouredOnFocus_.
void SlipForm::RegisterTimeBox(QLineEdit* box) {
    textBoxes_ << box;
    selectedOnFocus_ << box;
    box->installEventFilter(this);
}
