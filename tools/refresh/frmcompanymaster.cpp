/*
 * Runs the Refresh window. On load it lists the company databases that FindCompanyFiles reports
 * under the program folder. The folder of the chosen entry is copied into txtSearch. eventFilter
 * sends key presses on the list to LV1_KeyDown and on the path box to txtDefaultPath_KeyDown, each
 * inside an error trap. Key releases on the list go to LV1_KeyUp. F2 unlocks the path box, and F3
 * or Enter in it relists through ListPathBox. F7 asks for confirmation and then compacts the
 * database in the folder txtSearch shows.
 */
#include "tools/refresh/frmcompanymaster.h"

#include "core/database.h"
#include "core/errorbox.h"
#include "core/prompts.h"
#include "core/settings.h"
#include "core/widgets.h"
#include "tools/refresh/compaction.h"
#include "tools/refresh/companyfiles.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTreeWidget>

namespace tolvane {

namespace {

// Columns of LV1; the file and its folder ride along unseen.
enum Column { colCompany, colFile, colFolder, colYear };

const QString kNotValid = QStringLiteral("Path is not Valid\rPlease Enter a valid path");

// Keys of the list that act on their press; their release selects nothing, so that a listing
// by F3 leaves the folder box as it was.
bool commandKey(int key) {
    // A list key's release runs LV1_KeyUp only for keys outside this set. The arrow keys are not
    // in it, so their release shows the entry the list has just moved to.
    return key == Qt::Key_F2 || key == Qt::Key_F3 || key == Qt::Key_F7 || key == Qt::Key_Return ||
           key == Qt::Key_Enter || key == Qt::Key_Escape;
}

bool isFolder(const QString& path) {
    // An empty box is refused before any file lookup. Otherwise only an existing directory counts,
    // including a link to one, since QFileInfo follows links.
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// A stored date in the system's short form; anything else as it is stored.
QString listText(const QVariant& v) {
    // A Null year start, from a database with no FinancialYear row, leaves the cell empty.
    if (isNull(v)) return {};
    const QDateTime dt = storedToDateTime(v);
    // A value that storedToDateTime turns into a valid date and time shows only its date, in the
    // current locale's short form. Any other value falls back to QVariant's own text.
    return dt.isValid() ? QLocale().toString(dt.date(), QLocale::ShortFormat) : v.toString();
}

QFont boxFont(qreal points) {
    QFont f(QStringLiteral("Trebuchet MS"));
    f.setPointSizeF(points);
    f.setBold(true);
    return f;
}

// A read-only box in dark red on grey, with a black shadow down and to the right.
QLineEdit* pathBox(QWidget* parent, const char* name) {
    auto* box = named(new QLineEdit(parent), name);
    box->setFont(boxFont(11.25));
    box->setReadOnly(true);
    QPalette p = box->palette();
    // LockPathBox restores this same grey when it locks txtDefaultPath, so the two colours have to
    // stay alike.
    p.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    p.setColor(QPalette::Text, QColor(0x80, 0, 0));
    box->setPalette(p);
    auto* shadow = new QGraphicsDropShadowEffect(box);
    shadow->setBlurRadius(0);
    shadow->setOffset(3, 3);
    shadow->setColor(Qt::black);
    box->setGraphicsEffect(shadow);
    return box;
}

QLabel* hint(QWidget* parent, const char* name, const QString& text) {
    auto* l = named(new QLabel(text, parent), name);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: #000080;"));
    return l;
}

// The long error box of the path box, with the information icon.
template <class F>
bool TrappedWithInformation(F&& body) {
    // Returns true when body ran to its end. A std::exception becomes a RuntimeError whose number
    // and description fill the message box, and false is returned. Exceptions not derived from
    // std::exception are not caught here.
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        const RuntimeError r = AsRuntimeError(e);
        MsgBox(ErrorBoxText(r.number(), r.description(), ErrorBoxForm::First), Buttons::Ok,
               Icon::Information);
    }
    return false;
}

}  // namespace

frmCompanyMaster::frmCompanyMaster(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmCompanyMaster"));
    setWindowTitle(QStringLiteral("Change Database Path"));
    buildLayout();
    // Form_Load runs inside Trapped, so an exception while listing shows the short error box and
    // the window is still built.
    Trapped(ErrorBoxForm::Short, [this] { Form_Load(); });
}

frmCompanyMaster::~frmCompanyMaster() = default;

QSize frmCompanyMaster::sizeHint() const {
    const int line = fontMetrics().height();
    return {line * 52, line * 34};
}

void frmCompanyMaster::buildLayout() {
    lblHeader = makeHeader(this, QStringLiteral("SELECT COMPANY  TO REFRESH"), 2.0);
    Label2 = named(new QLabel(QStringLiteral("Look in Data Path"), this), "Label2");
    Label3 = hint(this, "Label3", QStringLiteral("{F2} = Change Data Path Manually"));
    Label4 = hint(this, "Label4", QStringLiteral("{F3} = Select Data Folder"));
    txtDefaultPath = pathBox(this, "txtDefaultPath");
    Label2->setBuddy(txtDefaultPath);

    LV1 = named(new QTreeWidget(this), "LV1");
    LV1->setRootIsDecorated(false);
    LV1->setUniformRowHeights(true);
    LV1->setAllColumnsShowFocus(true);
    LV1->setFont(boxFont(12));
    LV1->setToolTip(QStringLiteral("<DOUBLE CLICK TO OPEN COMPANY>"));
    LV1->setHeaderLabels({QStringLiteral("Company"), QStringLiteral("Company ID"),
                          QStringLiteral("Path"), QStringLiteral("F.Y.  From")});
    // These hidden columns carry each row's file path and folder; ShowSelectedFolder reads
    // colFolder.
    LV1->setColumnHidden(colFile, true);
    LV1->setColumnHidden(colFolder, true);
    LV1->header()->setStretchLastSection(false);
    LV1->header()->setSectionResizeMode(colCompany, QHeaderView::Stretch);
    LV1->header()->setSectionResizeMode(colYear, QHeaderView::Fixed);
    // Fits sixteen zero digits, e.g. 128 pixels with 8-pixel digits; the company column takes the
    // rest of the width.
    LV1->setColumnWidth(colYear, LV1->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 16);

    Label1 = named(
        new QLabel(QStringLiteral("This company is stored at the following database path"), this),
        "Label1");
    txtSearch = pathBox(this, "txtSearch");
    Label1->setBuddy(txtSearch);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(18);
    grid->addWidget(lblHeader, 0, 0, 1, 2);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(Label3, 1, 1);
    grid->addWidget(txtDefaultPath, 2, 0);
    grid->addWidget(Label4, 2, 1);
    grid->addWidget(LV1, 3, 0, 1, 2);
    grid->addWidget(Label1, 4, 0, 1, 2);
    grid->addWidget(txtSearch, 5, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);

    setTabOrder(txtDefaultPath, LV1);
    setTabOrder(LV1, txtSearch);
    LV1->installEventFilter(this);
    txtDefaultPath->installEventFilter(this);
    connect(LV1, &QTreeWidget::itemClicked, this, [this] { LV1_Click(); });
    connect(LV1, &QTreeWidget::itemDoubleClicked, this,
            [this] { Trapped(ErrorBoxForm::Short, [this] { LV1_DblClick(); }); });
}

void frmCompanyMaster::Form_Load() {
    move(0, 0);
    const QString folder = ProgramFolder();
    txtDefaultPath->setText(folder);
    // An invalid program folder leaves the list empty and txtSearch blank after the message, and
    // the window still opens.
    if (!isFolder(folder)) {
        MsgBox(kNotValid);
        return;
    }
    ListFolders(folder);
    if (LV1->topLevelItemCount() > 0) ShowSelectedFolder();
    LV1->setFocus();
}

void frmCompanyMaster::ListFolders(const QString& strFolder) {
    BusyCursor wait;
    // Rows are appended in the walk's order and nothing is cleared here, so a caller that lists
    // again must clear LV1 first, as ListPathBox does. A Null company name becomes an empty cell.
    refresh::FindCompanyFiles(strFolder, DatabasePassword(), [this](const refresh::CompanyFile& f) {
        new QTreeWidgetItem(
            LV1, {f.companyName.toString(), f.filePath, f.folder, listText(f.yearStart)});
    });
    if (!LV1->currentItem() && LV1->topLevelItemCount() > 0)
        LV1->setCurrentItem(LV1->topLevelItem(0));
}

void frmCompanyMaster::CompactRepairAccessDB(const QString& sDBFILE, const QString& sPASSWORD) {
    refresh::CompactOutcome outcome;
    {
        BusyCursor wait;
        outcome = refresh::CompactInPlace(sDBFILE, sPASSWORD);
    }
    if (outcome.fileShrunk)
        MsgBox(QStringLiteral("Company has been refreshed successfully"));
    else
        MsgBox(
            QStringLiteral("Company has been refreshed successfully\rAnother program is "
                           "using the database, so the file becomes smaller once it "
                           "lets go of it."));
}

void frmCompanyMaster::ShowSelectedFolder() {
    // With no current item, txtSearch keeps whatever folder it showed before.
    if (QTreeWidgetItem* item = LV1->currentItem()) txtSearch->setText(item->text(colFolder));
}

void frmCompanyMaster::LV1_Click() {
    ShowSelectedFolder();
}
void frmCompanyMaster::LV1_KeyUp() {
    ShowSelectedFolder();
}
// This program has no company window to open: choosing the entry names its folder.
void frmCompanyMaster::LV1_DblClick() {
    ShowSelectedFolder();
}

void frmCompanyMaster::LockPathBox(bool locked) {
    // Unlocked, the box becomes editable and takes the application's tooltip background, so it
    // looks different from the locked grey.
    txtDefaultPath->setReadOnly(locked);
    QPalette p = txtDefaultPath->palette();
    p.setColor(QPalette::Base, locked ? QColor(0xE0, 0xE0, 0xE0)
                                      : QApplication::palette().color(QPalette::ToolTipBase));
    txtDefaultPath->setPalette(p);
}

void frmCompanyMaster::ListPathBox(bool pickFolder) {
    if (pickFolder) {
        int flags = 0;
        const QString chosen = BrowseForFolder(QStringLiteral("Please select a folder"), flags);
        // A cancelled browse returns empty text and leaves the box, the list and the lock as they
        // were.
        if (chosen.isEmpty()) return;
        txtDefaultPath->setText(chosen);
    }
    const QString folder = txtDefaultPath->text();
    // The text is checked whether it was just picked or typed. When it is invalid, the old rows
    // stay and the box keeps its lock state.
    if (!isFolder(folder)) {
        MsgBox(kNotValid, Buttons::Ok, Icon::Information, QStringLiteral("Path not Valid"));
        return;
    }
    // A valid folder replaces the list, but txtSearch keeps its earlier folder until the operator
    // selects an entry.
    LV1->clear();
    ListFolders(folder);
    LockPathBox(true);
}

void frmCompanyMaster::RefreshChosenCompany() {
    // Anything but Yes leaves the file untouched. The file compacted is the one in the folder
    // txtSearch shows, which after a relisting need not be the current row's.
    if (MsgBox(QStringLiteral("Are you sure to refresh this company file"), Buttons::YesNo,
               Icon::Question, QStringLiteral("Refresh Database")) != Answer::Yes)
        return;
    // An empty folder box names no file here, not one in the working folder.
    CompactRepairAccessDB(txtSearch->text() + QLatin1Char('/') + QLatin1String(kCompanyDbFile),
                          DatabasePassword());
}

bool frmCompanyMaster::LV1_KeyDown(int keyCode) {
    switch (keyCode) {
        case Qt::Key_F2:
            // F2 on the list also moves focus to the path box so the operator can type at once.
            LockPathBox(false);
            txtDefaultPath->setFocus();
            return true;
        case Qt::Key_F3:
            ListPathBox(true);
            return true;
        case Qt::Key_F7:
            RefreshChosenCompany();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            LV1_DblClick();
            return true;
        case Qt::Key_Escape:
            close();
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Before the list moves; the key's release shows the newly selected entry.
            ShowSelectedFolder();
            return false;
        default:
            return false;
    }
}

bool frmCompanyMaster::txtDefaultPath_KeyDown(int keyCode) {
    switch (keyCode) {
        case Qt::Key_F2:
            LockPathBox(false);
            return true;
        case Qt::Key_F3:
            ListPathBox(true);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            ListPathBox(false);
            return true;
        default:
            return false;
    }
}

bool frmCompanyMaster::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A key whose action failed goes no further either.
    bool handled = false;
    // Trapped runs first, and LV1_KeyDown sets handled inside it. The left side of || is evaluated
    // before the right, so the right side reads that value. A failure reported by Trapped makes
    // the left side true on its own.
    if (watched == LV1 && event->type() == QEvent::KeyPress)
        handled = !Trapped(ErrorBoxForm::Short, [&] { handled = LV1_KeyDown(key); }) || handled;
    else if (watched == LV1 && !commandKey(key))
        LV1_KeyUp();
    else if (watched == txtDefaultPath && event->type() == QEvent::KeyPress)
        handled =
            !TrappedWithInformation([&] { handled = txtDefaultPath_KeyDown(key); }) || handled;
    // Releases, and presses no handler claimed, go on to the base filter and then to the watched
    // widget.
    return handled || QWidget::eventFilter(watched, event);
}

}  // namespace tolvane
