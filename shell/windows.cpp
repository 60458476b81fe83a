/*
 * Maps the names of the windows the shell can open to functions that build them, and gives the
 * ribbon and the menu bar their pictures by number, taken from the desktop icon theme. Each call
 * builds a fresh table, so every caller holds its own copy.
 */
#include "shell/windows.h"

#include "core/widgets.h"

#include "admin/frmcompany.h"
#include "admin/frmoptions.h"
#include "admin/frmposition.h"
#include "admin/frmusers.h"
#include "datacare/frmbackup.h"
#include "datacare/frmremovenull.h"
#include "datacare/frmrestore.h"
#include "slips/frmmanual.h"
#include "slips/frmmilkpurchase.h"
#include "slips/frmmilkpurchaseregister.h"
#include "utilities/frmcalendar.h"
#include "utilities/frmconversions.h"

namespace tolvane {

// Each lambda makes a new window with no parent, so each call gives a separate instance; keeping
// one per name is left to the caller. The keys equal the object names the windows give themselves,
// as frmManual and frmMilkPurchase do in their constructors.
QHash<QString, std::function<QWidget*()>> FormFactories() {
    QHash<QString, std::function<QWidget*()>> f;
    f.insert(QStringLiteral("frmMilkPurchase"), [] { return new frmMilkPurchase; });
    f.insert(QStringLiteral("frmManual"), [] { return new frmManual; });
    f.insert(QStringLiteral("frmMilkPurchaseRegister"), [] { return new frmMilkPurchaseRegister; });
    f.insert(QStringLiteral("frmCompany"), [] { return new frmCompany; });
    f.insert(QStringLiteral("frmOptions"), [] { return new frmOptions; });
    f.insert(QStringLiteral("frmBackup"), [] { return new frmBackup; });
    f.insert(QStringLiteral("frmRestore"), [] { return new frmRestore; });
    f.insert(QStringLiteral("frmRemoveNull"), [] { return new frmRemoveNull; });
    f.insert(QStringLiteral("frmCalendar"), [] { return new frmCalendar; });
    f.insert(QStringLiteral("frmConversions"), [] { return new frmConversions; });
    f.insert(QStringLiteral("frmUsers"), [] { return new frmUsers; });
    f.insert(QStringLiteral("frmPosition"), [] { return new frmPosition; });
    return f;
}

// Ribbon and menu numbers are separate: 8 is the user-group picture here but the calculator in
// MenuImages.
QMap<int, QIcon> RibbonImages() {
    return {{22, ThemeIcon(QStringLiteral("speedometer"))},
            {15, ThemeIcon(QStringLiteral("document-edit"))},
            {11, ThemeIcon(QStringLiteral("view-financial-list"))},
            {16, ThemeIcon(QStringLiteral("system-users"))},
            {41, ThemeIcon(QStringLiteral("documentinfo"))},
            {30, ThemeIcon(QStringLiteral("configure"))},
            {8, ThemeIcon(QStringLiteral("user-group-properties"))},
            {55, ThemeIcon(QStringLiteral("application-exit"))}};
}

// The keys are the n of a caption's {IMG:n} code, so a caption carrying {IMG:44} gets the
// application-exit picture.
QMap<int, QIcon> MenuImages() {
    return {{17, ThemeIcon(QStringLiteral("documentinfo"))},
            {19, ThemeIcon(QStringLiteral("system-users"))},
            {7, ThemeIcon(QStringLiteral("document-save"))},
            {25, ThemeIcon(QStringLiteral("document-revert"))},
            {61, ThemeIcon(QStringLiteral("configure"))},
            {44, ThemeIcon(QStringLiteral("application-exit"))},
            {8, ThemeIcon(QStringLiteral("accessories-calculator"))},
            {51, ThemeIcon(QStringLiteral("view-calendar-month"))},
            {56, ThemeIcon(QStringLiteral("mail-send"))}};
}

}  // namespace tolvane
