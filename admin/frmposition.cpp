/*
 * Runs the position window as a three-state editor. Browse shows the list page, while Add and
 * Update show the rights page, and setState sets the command buttons and page for each. A position
 * is a name plus a grid of rights flags: three entries by kRightsFlags, held in boxes_. shown_
 * holds the record last loaded, and RecordFromControls starts from it, so its id and name carry
 * into an update. Each store call goes through PositionStore::company(); a refused outcome is
 * shown and either keeps the entry or reloads the list.
 */
#include "admin/frmposition.h"

#include "core/accountnames.h"
#include "core/dbmodule.h"
#include "core/errorbox.h"
#include "core/forms.h"
#include "core/keyfilters.h"
#include "core/prompts.h"
#include "core/widgets.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tolvane {

namespace {
// This window's error box ends its closing sentence with a blank.
constexpr ErrorBoxForm kBox = ErrorBoxForm::Second;

// An information box with no title argument, used for the plain notices here.
void notice(const QString& text) {
    MsgBox(text, Buttons::Ok, Icon::Information);
}
}  // namespace

frmPosition::frmPosition(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmPosition"));
    setWindowTitle(QString());
    buildLayout();
    EnterAsTab::install(this);
    Form_Load();
}

frmPosition::~frmPosition() = default;

void frmPosition::buildLayout() {
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(237, 243, 243));
    setPalette(pal);

    lblHeader = makeHeader(this, QStringLiteral("USER RIGHTS"));

    fraRights = named(new QGroupBox(this), "fraRights");
    txtPositionName = named(new QLineEdit(fraRights), "txtPositionName");
    // Names over 50 characters cannot be typed.
    txtPositionName->setMaxLength(50);
    // The window filters this box's focus-out to run the name check (eventFilter).
    txtPositionName->installEventFilter(this);
    auto* nameLabel = new QLabel(QStringLiteral("&Position"), fraRights);
    nameLabel->setBuddy(txtPositionName);
    auto* rights = new QGridLayout(fraRights);
    rights->addWidget(nameLabel, 0, 0);
    rights->addWidget(txtPositionName, 0, 1, 1, 2);
    const char* columns[3] = {"Auto Slip", "Manual Slip", "User"};
    for (int e = 0; e < 3; ++e) {
        auto* column = new QGroupBox(QString::fromLatin1(columns[e]), fraRights);
        auto* boxes = new QVBoxLayout(column);
        // One box per rights flag in each of the three columns, so boxes_[e][f] lines up with
        // rec.rights[e][f] in load and save; each box's object name joins chk, the entry and the
        // flag name.
        for (int f = 0; f < kRightsFlags; ++f) {
            const QString flag = RightsFlagNames()[f];
            auto* box = new QCheckBox(flag, column);
            box->setObjectName(QStringLiteral("chk") + RightsEntries()[e].entry + flag);
            boxes->addWidget(box);
            boxes_[e][f] = box;
        }
        rights->addWidget(column, 1, e);
    }
    rights->setColumnStretch(1, 1);
    rights->setColumnStretch(2, 1);

    fraSearch = named(new QGroupBox(QStringLiteral("Search"), this), "fraSearch");
    lv1 = named(new QTreeWidget(fraSearch), "lv1");
    lv1->setHeaderLabels({QStringLiteral("PositionID"), QStringLiteral("Position Name")});
    lv1->setColumnHidden(0, true);  // the number rides along unseen
    lv1->setRootIsDecorated(false);
    lv1->setUniformRowHeights(true);
    lv1->setAllColumnsShowFocus(true);
    lv1->header()->setStretchLastSection(true);
    auto* search = new QVBoxLayout(fraSearch);
    search->addWidget(lv1);
    // lv1_DblClick reads the list's current item, not the item passed with the signal.
    connect(lv1, &QTreeWidget::itemDoubleClicked, this, [this] { lv1_DblClick(); });

    pages_ = new QStackedWidget(this);
    pages_->addWidget(fraRights);
    pages_->addWidget(fraSearch);

    cmdAdd = makeButton(this, "cmdAdd", QStringLiteral("&New"), "document-new", true);
    cmdDelete = makeButton(this, "cmdDelete", QStringLiteral("&Delete"), "edit-delete", true);
    cmdClose = makeButton(this, "cmdClose", QString(), "window-close", true);
    // Falls back to the style's close icon when no theme icon is found, since the button has no
    // text.
    if (cmdClose->icon().isNull())
        cmdClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    cmdClose->setToolTip(QStringLiteral("Close"));
    auto* commands = new QHBoxLayout;
    commands->addWidget(cmdAdd);
    commands->addWidget(cmdDelete);
    commands->addStretch();
    commands->addWidget(cmdClose);
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(10, 10, 10, 10);
    root->setSpacing(10);
    root->addWidget(lblHeader);
    root->addWidget(pages_, 1);
    root->addLayout(commands);
}

void frmPosition::Form_Load() {
    Trapped(kBox, [&] {
        // Clears shown_ before listing; ListPositions also puts the window into Browse.
        ClearPositionForm();
        dbModule::OpenCompanyDatabase();
        ListPositions();
    });
}

void frmPosition::setState(State s) {
    state_ = s;
    switch (s) {
        case State::Browse:
            cmdAdd->setText(QStringLiteral("&New"));
            cmdAdd->setIcon(ThemeIcon(QStringLiteral("document-new")));
            // In Browse no position is loaded, so Delete is off.
            cmdDelete->setEnabled(false);
            pages_->setCurrentWidget(fraSearch);
            break;
        case State::Add:
            cmdAdd->setText(QStringLiteral("&Save"));
            cmdAdd->setIcon(ThemeIcon(QStringLiteral("document-save")));
            cmdDelete->setEnabled(false);
            pages_->setCurrentWidget(fraRights);
            break;
        case State::Update:
            cmdAdd->setText(QStringLiteral("&Update"));
            cmdAdd->setIcon(ThemeIcon(QStringLiteral("document-save")));
            // Delete is enabled only in Update, where shown_ holds a loaded position.
            cmdDelete->setEnabled(true);
            pages_->setCurrentWidget(fraRights);
            break;
    }
    // The name of a stored position cannot change: users and rights rows refer to it.
    txtPositionName->setReadOnly(s == State::Update);
}

void frmPosition::ListPositions() {
    setState(State::Browse);
    lv1->clear();
    // Each row carries the id in hidden column 0, read back by lv1_DblClick, and the name as
    // shownPositionName gives it.
    for (const PositionItem& p : PositionStore::company().positions()) {
        auto* item = new QTreeWidgetItem(lv1);
        item->setText(0, QString::number(p.positionId));
        item->setText(1, shownPositionName(p.name));
    }
    // The first row becomes current, so the list opens with an item selected.
    if (lv1->topLevelItemCount() > 0) lv1->setCurrentItem(lv1->topLevelItem(0));
}

void frmPosition::ClearPositionForm() {
    txtPositionName->clear();
    for (auto& entry : boxes_)
        for (QCheckBox* box : entry) box->setChecked(false);
    shown_ = PositionRecord();
}

void frmPosition::cmdAdd_Click() {
    Trapped(kBox, [&] {
        // The same button reads New in Browse and Save or Update otherwise; in Browse it only
        // starts an entry.
        if (state_ == State::Browse) {
            NewPosition();
            return;
        }
        // A name of blanks would show as no name in every list.
        if (txtPositionName->text().trimmed().isEmpty()) {
            notice(QStringLiteral("Fill up Position Name"));
            txtPositionName->setFocus();
            return;
        }
        // A refused or failed save keeps what was entered.
        if (state_ == State::Add) {
            if (!SaveNewPosition()) return;
        } else {
            UpdatePosition();
        }
        // Reached after a successful add or update, which ListPositions has already put in Browse;
        // an update refused as Gone also arrives here, its form already cleared.
        ClearPositionForm();
    });
}

void frmPosition::NewPosition() {
    ClearPositionForm();
    setState(State::Add);
    txtPositionName->setFocus();
}

bool frmPosition::SaveNewPosition() {
    PositionRecord rec = RecordFromControls();
    // Any outcome but Done is a refusal; rec.name is the typed text untrimmed, and NameRefused
    // trims it only for the message.
    if (const auto refused = PositionStore::company().addPosition(rec);
        refused != PositionStore::Outcome::Done) {
        NameRefused(refused, rec.name);
        txtPositionName->setFocus();
        return false;
    }
    notice(QStringLiteral("New Position has been Added."));
    // ListPositions switches to Browse, so an add ends on the list page.
    ListPositions();
    return true;
}

void frmPosition::NameRefused(PositionStore::Outcome refused, const QString& name) {
    // LooksLikeSuperUser gets its own message; every other refusal is reported as a name that
    // already exists.
    MsgBox(refused == PositionStore::Outcome::LooksLikeSuperUser
               ? QStringLiteral("The name \"%1\" can pass for SUPER USER, the position with "
                                "every right: choose another name.")
                     .arg(shownPositionName(name.trimmed()))
               : QStringLiteral("Master Already Exists"),
           Buttons::Ok, Icon::Information, QStringLiteral("Can Not Create Position"));
}

void frmPosition::UpdatePosition() {
    if (!SavePositionRights()) return;
    notice(QStringLiteral("Position Updated Successfully"));
    ListPositions();
}

bool frmPosition::SavePositionRights() {
    // Only Gone is refused here; any other outcome counts as saved. shown_ goes in as the record
    // loaded, beside the edited one.
    if (PositionStore::company().updatePosition(shown_, RecordFromControls()) ==
        PositionStore::Outcome::Gone) {
        PositionGone(
            QStringLiteral("The position \"%1\" was deleted by another user since this "
                           "window showed it: nothing was saved."));
        return false;
    }
    return true;
}

void frmPosition::PositionGone(const QString& said) {
    // said holds a %1 for the name, filled from shown_ before ClearPositionForm empties it, so
    // this order matters.
    MsgBox(said.arg(shownPositionName(shown_.name)), Buttons::Ok, Icon::Exclamation);
    ClearPositionForm();
    ListPositions();
}

PositionRecord frmPosition::RecordFromControls() const {
    // Starting from shown_ carries the id into the record; for a new position shown_ is the empty
    // record ClearPositionForm left.
    PositionRecord rec = shown_;
    // The name of a stored position is the one loaded; only a new one takes the typed name.
    if (state_ == State::Add) rec.name = txtPositionName->text();
    for (int e = 0; e < 3; ++e)
        for (int f = 0; f < kRightsFlags; ++f) rec.rights[e][f] = boxes_[e][f]->isChecked();
    return rec;
}

void frmPosition::lv1_DblClick() {
    Trapped(kBox, [&] {
        // A double-click while adding would replace the unsaved entry, so it is refused.
        if (state_ == State::Add) {
            notice(QStringLiteral("Save your transaction first"));
            return;
        }
        QTreeWidgetItem* item = lv1->currentItem();
        if (!item) return;
        // The id comes from hidden column 0; a position deleted since the list was filled yields
        // nothing and is reported as No current record.
        const auto rec = PositionStore::company().position(item->text(0).toLongLong());
        if (!rec)
            throw RuntimeError(err::NoCurrentRecord, QStringLiteral("No current record."),
                               objectName());
        LoadPositionRights(*rec);
        txtPositionName->setFocus();
        txtPositionName->selectAll();
    });
}

void frmPosition::LoadPositionRights(const PositionRecord& rec) {
    // ClearPositionForm resets shown_ too, so shown_ must be set after it.
    ClearPositionForm();
    shown_ = rec;
    txtPositionName->setText(shownPositionName(rec.name));
    for (int e = 0; e < 3; ++e)
        for (int f = 0; f < kRightsFlags; ++f) boxes_[e][f]->setChecked(rec.rights[e][f]);
    // Update also makes the name read-only.
    setState(State::Update);
}

void frmPosition::cmdDelete_Click() {
    Trapped(kBox, [&] {
        // positionId 0 is the empty record that ClearPositionForm leaves.
        if (state_ != State::Update || shown_.positionId == 0) {
            notice(QStringLiteral("No Position to Delete."));
            return;
        }
        auto refuse = [] {
            MsgBox(QStringLiteral("This Position has been used in users and can not be deleted"),
                   Buttons::Ok, Icon::Critical, QStringLiteral("Can Not Delete"));
        };
        const QString gone =
            QStringLiteral("The position \"%1\" was already deleted by another user.");
        PositionStore store = PositionStore::company();
        // Checked before asking, so a position held by a user is refused without a question;
        // deletePosition answers HeldByUser too if a user took it while the question was open.
        if (store.heldByUser(shown_.name)) {
            refuse();
            return;
        }
        // Not the position that took its number since.
        if (!store.exists(shown_)) {
            PositionGone(gone);
            return;
        }
        const bool yes =
            AskYesNo(QStringLiteral("Position Name: ") + shownPositionName(shown_.name) +
                     QStringLiteral("\rAre you sure you want to Delete this Position?"));
        // Delete goes off whatever the answer; after a No the position stays loaded with Delete
        // off until it is opened again.
        cmdDelete->setEnabled(false);
        if (!yes) return;
        // HeldByUser and Gone cover what changed while the question was open; any other outcome
        // counts as deleted.
        switch (store.deletePosition(shown_)) {
            case PositionStore::Outcome::HeldByUser:
                refuse();
                return;
            case PositionStore::Outcome::Gone:
                PositionGone(gone);
                return;
            default:
                break;
        }
        ClearPositionForm();
        ListPositions();
        notice(QStringLiteral("Position Deleted"));
    });
}

void frmPosition::cmdClose_Click() {
    CloseForm(this);
}

bool frmPosition::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtPositionName && event->type() == QEvent::FocusOut) {
        // Only the user moving on inside the window counts as leaving the box: a message box
        // or another window taking the focus does not, so the check's own box cannot call it
        // again. It runs once the focus has settled.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool moved = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                           reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        // nameCheckQueued_ stops a second focus-out from queuing another check before the first
        // one runs.
        if (moved && state_ == State::Add && !nameCheckQueued_) {
            nameCheckQueued_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    nameCheckQueued_ = false;
                    txtPositionName_LostFocus();
                },
                Qt::QueuedConnection);
        }
    }
    // The event is passed on, so the box still loses focus as usual.
    return QWidget::eventFilter(watched, event);
}

void frmPosition::txtPositionName_LostFocus() {
    // By the time the queued call runs, the window may have left Add, been hidden, or the focus
    // may be back in the box; any of these drops the check.
    if (state_ != State::Add || !isVisible() || txtPositionName->hasFocus()) return;
    // A command button is no field: Save checks the name itself, and Close must close.
    QWidget* now = QApplication::focusWidget();
    if (now == cmdAdd || now == cmdDelete || now == cmdClose) return;
    Trapped(kBox, [&] {
        const QString name = txtPositionName->text().trimmed();
        // An empty name sends the focus back to the box. A name that nameRefused reports is shown,
        // and the focus returns as well. An accepted name returns before the refocus.
        if (name.isEmpty()) {
            // Back to the box without a word.
        } else if (const auto refused = PositionStore::company().nameRefused(name)) {
            NameRefused(*refused, name);
        } else {
            return;
        }
        txtPositionName->setFocus();
    });
}

}  // namespace tolvane
