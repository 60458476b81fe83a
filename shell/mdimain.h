#pragma once

#include "core/database.h"
#include "core/options.h"

#include <QDateTime>
#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <functional>

class QAbstractButton;
class QKeySequence;
class QMdiArea;
class QShortcutEvent;
class QMenu;
class QStatusBar;
class QTimer;

namespace tolvane {

class ACPRibbon;
class DailySummary;

// The main window: an MDI parent with the ribbon, the switched-off classic menu bar and the
// daily summary timer.
class MdiMain : public QMainWindow {
    Q_OBJECT
public:
    // The one main window, created and loaded on first use (the login's first access).
    static MdiMain* instance();
    static bool exists();
    // What "end the program at once" does; tests replace it. The handler gets the program's
    // exit status: 0 for a normal end, kStartFailed (core/programstart.h) for a start that
    // cannot go on.
    static void setExitHandler(std::function<void(int)> handler);
    static void setExitHandler(std::function<void()> handler);
    static void ExitProgram(int status = 0);

    ~MdiMain() override;

    ACPRibbon* ACPRibbon2 = nullptr;
    QMdiArea* mdiArea = nullptr;
    QTimer* Timer1 = nullptr;
    QStatusBar* st1 = nullptr;

    // Form-level state the daily summary reads.
    std::optional<ProgramOptions> OptionsSet;
    Recordset VatJournalSet;
    QDateTime ReportTime;

    // Daily summary: the tick, the send of a day's summary and the gateway request. The
    // request runs in the background; done receives the body, "404 Error" or "ERROR".
    void Timer1_Timer();
    void SendDailySummary(const QDate& day);
    void DoWebRequest(const QUrl& url, std::function<void(const QString&)> done);
    // When the armed summary goes out next; invalid when it is not armed.
    QDateTime nextSummary() const;
    // How long a gateway may take to answer.
    static void setRequestTimeout(int ms);

    void ACPRibbon2_ButtonClick(const QString& ID, const QString& Caption);
    void ShowNoCompanyMenus();
    QMenu* menu(const QString& name) const;
    QAction* menuItem(const QString& name) const;
    // The single-instance window of a menu command, when it is open.
    QWidget* singleInstance(const QString& formName) const { return singles_.value(formName); }

    void mnuCompanyInfo_Click();
    void mnuUser_Click();
    void mnuUserProfile_Click();
    void mnuOptions_Click();
    void mnuBackup_Click();
    void mnuRestore_Click();
    void mnuRemoveNull_Click();
    void mnuCalendar_Click();
    void mnuConversion_Click();
    void mnuCalculator_Click();
    void mnuSendFeedback_Click();
    void mnuExit_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

signals:
    // A summary went out; the text is a carriage return, "Confirmation = " and the reply.
    void summarySent(const QString& confirmation);

private:
    MdiMain();
    void ArmDailySummary();
    void MDIForm_Load();
    void BuildRibbon();
    void buildMenus();
    bool entryOffered(const QString& entry) const;
    bool superUser() const;
    void switchOnMenus();
    bool startsHere(const QAction* item) const;
    // Alt and a letter: the active window's own button first, and a menu that is off takes no
    // keys. True when the shortcut was dealt with here.
    bool takeMnemonic(QObject* receiver, const QShortcutEvent& event);
    QAbstractButton* windowButton(const QKeySequence& key) const;
    // True, after telling the user to wait, while a backup or restore still runs.
    bool EndRefused();
    // The company database was restored: what the window read from it is read again.
    void CompanyReplaced();
    // Opens the single instance of a window, creating it with make when it is not open.
    void showSingle(const QString& formName, const std::function<QWidget*()>& make);
    bool formAvailable(const QString& formName) const { return factories_.contains(formName); }

    QHash<QString, std::function<QWidget*()>> factories_;  // windows this build has
    QHash<QString, QPointer<QWidget>> singles_;
    QHash<QString, QMenu*> menus_;
    QHash<QString, QAction*> items_;
    QHash<QString, QString> itemForms_;  // items with a command -> its window, "" for none
    DailySummary* summary_ = nullptr;
};

}  // namespace tolvane
