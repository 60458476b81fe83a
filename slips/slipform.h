#pragma once

#include "core/database.h"
#include "slips/report/slipprinting.h"
#include "slips/slipstore.h"
#include "slips/weighing.h"

#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// What sets the automatic and the manual weigh-slip window apart, as data.
struct SlipKind {
    QString caption;           // window title; also the title of the delete question
    QString heading;           // lblHeader
    QString slipType;          // stored in OT1; its rights entry guards the window
    QString badSlipNoMessage;  // Save with an empty slip number
    QString timeFormat;        // form of the two weighing times
    tolvane::Weighing::Source weights;  // read from the indicator, or typed
};

// The weigh-slip window both kinds share: the controls, focus colours, keys, name lists, tare
// pick-up, and the slip record's numbering, weights, save and delete.
class SlipForm : public QWidget {
    Q_OBJECT
public:
    ~SlipForm() override;

    const SlipKind& Kind() const { return kind_; }

    // Opens a stored slip in this window: with the View right (of this window and of the
    // slip's own type, as stored now) it applies the Modify, Delete and Print rights to the
    // buttons, clears the window and shows the slip with that VoucherID
    // (which then becomes the shared navigation set), or with 0 the navigation set's current
    // row. Errors show the error box and leave the window cleared; the caller goes on either way.
    // True when the slip is shown.
    bool ModifyFields(double vVoucherID = 0);

    // Puts a stored Voucher row into the controls, txtVoucherID included, so that the next
    // Save rewrites that row, as long as it is still stored as given (else it is shown anew).
    // The slip is only shown, not weighed: no reading changes its weights. Rights, clearing and
    // the button states are the caller's.
    // The whole row is checked first: a field a control cannot take (a Null, a date the picker
    // refuses) throws before any control changes.
    void ShowSlip(const tolvane::Row& row);

    // The times of the first and second weighing as the window shows them.
    virtual QString FromTimeText() const = 0;
    virtual void SetFromTimeText(const QString& text) = 0;
    virtual QString ToTimeText() const = 0;
    virtual void SetToTimeText(const QString& text) = 0;

    // Prints a stored slip, with the Print right on the stored slip on show, as stored now
    // (else a box says so).
    void PrintSlip(const tolvane::PrintedSlip& slip);
    // Prints the stored slip on show as it is stored, and only while the window shows it so:
    // entries not saved, or a row changed elsewhere since it was shown, are told and nothing
    // is printed.
    void cmdPrint_Click();

signals:
    // A print is starting.
    void printRequested();

protected:
    SlipForm(SlipKind kind, QWidget* parent);

    // The subclass hands over its two time controls once it has made them; this completes the
    // layout and the tab order. Then it runs Form_Load.
    void PlaceTimeControls(QWidget* fromTime, QWidget* toTime);
    // A time box of the window: emptied and coloured normal with the others, selects its text
    // on entry but never takes the focus colour.
    void RegisterTimeBox(QLineEdit* box);
    void Form_Load();

    // Steps only the automatic window takes; the manual one has no indicator.
    virtual void LoadPortStep() {}   // end of the load, after the settings row is read
    virtual void SavePortStep() {}   // after every Save
    virtual void ClosePortStep() {}  // as the window closes, however it is closed
    // A slip is now being weighed (begun, or picked for its second weighing).
    virtual void WeighingStarted() {}
    // A stored weighing time as the window can show it (ShowSlip).
    virtual QString StoredTimeText(const QVariant& stored) const = 0;
    // The second weighing's time as ShowSlip shows it, for a slip still pending or not.
    virtual QString ShownToTimeText(const QVariant& stored, bool /*pending*/) const {
        return StoredTimeText(stored);
    }
    // A reading of the indicator: the weight it carries, or none when the indicator has gone
    // silent. It goes into the box of the weighing under way (Weighing::readingGoesTo), the
    // net with it; nothing is weighed, nothing changes. While a save is under way the latest
    // reading waits, and is taken once the save has ended.
    void TakeReading(const std::optional<QString>& weight);
    // The box a reading of the weight goes into; none while nothing is weighed.
    QLineEdit* WeighedBox() const;
    // The time of day in the window's time format.
    QString TimeNowText() const;

    // The next slip number into txtVchNo, and returned; none, with a message, when it would be
    // out of range.
    std::optional<qint64> NewSlipNo();
    // Bags weight and net weight from the boxes; a result beyond any double shows nothing, and
    // so does the net of a pending slip.
    void CalculateWeights();
    // A net typed over the one a slip with both weights has gives way to it at once; a slip
    // waiting for a weight keeps the net typed for it.
    void netWtTyped();
    void cmdSave_Click();
    // Stores the slip taken when Save was pressed, then prints the row stored when the settings
    // ask for it, and clears the window.
    void SaveSlip(const tolvane::SlipRecord& slip);
    void cmdDelete_Click();
    void cmdClose_Click();
    // Empties the window for a new slip, dated today, and refills the four name lists.
    void ClearSlipForm();
    void ResetBackColors();
    void LockEntry();
    void UnlockEntry();
    void EnableNavigation();

    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

    // The window's settings row, read at load (automatic window), by the tare pick-up and by
    // every save.
    tolvane::ProgramOptions OptionsSet;

    QWidget* fraParty;
    QLabel* lblHeader;
    QComboBox* cboGrossTare;
    QLineEdit* txtVchNo;
    QLineEdit* txtGrossWt;
    QLineEdit* txtTareWt;
    QLineEdit* txtBagsWt;
    QLineEdit* txtNetWt;
    QLineEdit* txtBags;
    QLineEdit* txtWPB;
    QLineEdit* txtFirstCharges;
    QLineEdit* txtSecondCharges;
    QLineEdit* txtChallanNo;
    QLineEdit* txtGatePassNo;
    QComboBox* cboVehicleNo;
    QComboBox* cboSupplierName;
    QComboBox* cboBuyerName;
    QComboBox* cboItemName;
    QDateEdit* dtpFromDate;
    QDateEdit* dtpToDate;
    QLabel* lblTo1;
    QLabel* lblTo2;
    QLabel* lblTo3;
    QPushButton* cmdSave;
    QPushButton* cmdPrint;
    QPushButton* cmdDelete;
    QPushButton* cmdFirst;
    QPushButton* cmdPrev;
    QPushButton* cmdNext;
    QPushButton* cmdLast;
    QPushButton* cmdClose;
    QGroupBox* fraSearch;
    QLineEdit* txtSearch;
    QLineEdit* txtSearch1;
    QTreeWidget* lv1;
    QLineEdit* txtVoucherID;

private:
    void txtBags_Change();
    void txtBagsWt_Change();
    void txtGrossWt_Change();
    void txtTareWt_Change();
    void txtWPB_Change();
    void cboGrossTare_KeyDown(int keyCode);
    // Another kind chosen in cboGrossTare, by key, mouse or program.
    void cboGrossTare_Click();
    // Enter in cboGrossTare: a new slip, dated today, with the next slip number and the
    // first-weighing time.
    void BeginSlip();
    // The gross or tare box; the one of the kind not chosen.
    QLineEdit* WeightBox(tolvane::WeightKind kind) const;
    QLineEdit* OtherWeightBox() const;
    void cboVehicleNo_KeyDown(int keyCode);
    void cmdSave_GotFocus();
    void txtVchNo_KeyDown(int keyCode);
    void lv1_KeyDown(int keyCode);
    void lv1_DblClick();
    void SearchBox_KeyDown(int keyCode);
    void cmdFirst_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdLast_Click();
    void EntryBox_GotFocus(QWidget* box);
    // The slip as the controls show it.
    tolvane::SlipRecord SlipFromControls() const;
    // The slip a save stores, taken once when Save is pressed: the controls, with the dates and
    // times of the weighings it records. A second weighing's date and time go with its weight
    // only; a new slip whose first weighing has no time is weighed at the save.
    tolvane::SlipRecord SlipToSave() const;
    // A stored Voucher row as it is printed: every value as stored, the net as the slip has it
    // (StoredNetWeight), a Null text as the empty one.
    static tolvane::PrintedSlip PrintedSlipOf(const tolvane::Row& stored);
    // The slip on show was cleared, begun, shown or picked: its entries as they stand now are
    // the ones the operator has not changed.
    void TakeEntriesAsShown();
    // Whether the operator changed an entry since (a weight read counts as one).
    bool EntriesChanged() const;
    // A picked slip's stored weight takes no typing while the other is weighed.
    void KeepStoredWeight();
    // Navigation leaves a slip with entries not saved only once the operator agrees. True when
    // the slip stays.
    bool LeavingRefused();
    // A stored row as the controls will show it, checked whole before anything is shown.
    struct ShownSlip;
    ShownSlip ReadShownSlip(const tolvane::Row& row) const;
    // The Modify, Delete and Print rights on the three command buttons.
    void ApplyRecordRights();
    // Pending slips: the lookup by slip number, the list, and readying the second weighing.
    void LookUpPendingSlip();
    void OpenPendingSearch();
    void SearchPendingSlips();
    // Enter in a filter box: the list's first row, or a word that there is none.
    void TakeFirstListedSlip();
    // Loads a pending slip for its second weighing and puts the focus on the missing weight.
    void TakePendingSlip(double voucherId);
    void PrepareSecondWeighing();
    void TellNoPendingSlip(const QString& what);
    // A proposed slip number another slip took meanwhile: this slip's own, as stored.
    void TellRenumbered(double proposed, double stored);
    // Adds a new slip whose number was typed; when another slip holds the number, only after
    // the operator agrees to a second slip of it. The row stored, or none.
    std::optional<tolvane::Row> AddTypedSlip(tolvane::SlipStore& store,
                                             const tolvane::SlipRecord& slip);
    // Asks whether the slip is to be saved as a second one of the number the other slip holds.
    bool SecondOfNumberAgreed(double vchNo, const tolvane::Row& holder);
    // The delete question, naming the slip on show as stored.
    QString DeleteQuestion() const;
    // The stored row of the slip on show as it was read; "No current record." without one.
    const tolvane::Row& ShownRow() const;
    // Save and Delete of the slip on show write only while its row is as it was read; else
    // they say so and write nothing. The window then shows the row as it is now, keeping what was
    // typed (entries) where the other window changed nothing; a slip gone meanwhile stays on
    // screen as a new slip after a save, and is cleared away after a delete. True when written.
    // A save that changes the slip number to another slip's asks first, as for a new slip.
    bool RewriteShownSlip(tolvane::SlipStore& store, const tolvane::SlipRecord& slip);
    bool DeleteShownSlip();
    void TellShownSlipChanged(const tolvane::SlipStore::ShownWrite& found, const QString& notDone,
                              const tolvane::SlipRecord& entries);
    void ShowWithEntries(const tolvane::Row& shown, const tolvane::SlipRecord& entries,
                         const tolvane::Row& now);
    void KeepAsNewSlip();
    // Print and Delete work on a stored slip on show, and only then.
    void EnableShownSlipCommands();
    // One navigation press: the slip it takes replaces the shared set and is shown.
    void Navigate(tolvane::SlipStore::Step step);
    // Whether the logged-in account, as stored now, lacks the right (Add, Modify, Delete,
    // Print) on the stored slip on show, if any, in this window (see
    // SlipStore::requireSlipRight); a refusal is told in one box. True when refused.
    bool SlipRefused(const QString& action);
    // Refuses a save whose weighing has no weight, naming the box, or that would give a picked
    // slip another number, and asks before a complete slip whose tare exceeds its gross is
    // saved. True when the save is not to go ahead.
    bool WeighingRefused(const tolvane::SlipRecord& slip);
    // Refuses a slip whose numbers would not be stored exactly: a message naming the first box
    // at fault, and the focus on it. True when refused.
    bool RefuseOutOfRange();

    QLineEdit* makeTextBox(const char* name);
    QComboBox* makeNameCombo(const char* name);
    void buildLayout();

    SlipKind kind_;
    QWidget* fromTimeSlot_ = nullptr;
    QWidget* toTimeSlot_ = nullptr;
    QList<QLineEdit*> textBoxes_;        // every text box, in the order clearing empties them
    QList<QComboBox*> comboBoxes_;       // every combo box
    QSet<QWidget*> colouredOnFocus_;     // take FocusBackColor when entered
    QSet<QLineEdit*> selectedOnFocus_;   // select their whole text when entered
    tolvane::Weighing weighing_;         // which slip and box a weighing goes to
    // The stored row of the slip on show, as it was read when it was shown: where navigation
    // steps on from, and what a save or delete expects to find.
    std::optional<tolvane::Row> shownRow_;
    // The entries of the slip on show before the operator changed any (TakeEntriesAsShown);
    // none while entries put back after a refused save are on screen.
    std::optional<tolvane::SlipRecord> entriesShown_;
    // A save is under way for the life of one of these: readings wait, and the latest is
    // taken once it has ended.
    class SaveUnderWay {
    public:
        explicit SaveUnderWay(SlipForm* form);
        ~SaveUnderWay();
        SaveUnderWay(const SaveUnderWay&) = delete;
        SaveUnderWay& operator=(const SaveUnderWay&) = delete;

    private:
        QPointer<SlipForm> form_;
    };
    bool saving_ = false;
    std::optional<std::optional<QString>> heldReading_;  // the latest reading that waits
};
