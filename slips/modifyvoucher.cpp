#include "slips/modifyvoucher.h"

#include "core/errorbox.h"
#include "core/forms.h"
#include "core/modvouchermodify.h"
#include "slips/frmmanual.h"
#include "slips/frmmilkpurchase.h"
#include "slips/slipstore.h"

namespace modVoucherModify {

void ModifyVoucher(double voucherId) {
    using namespace tolvane;
    Trapped(ErrorBoxForm::First, [voucherId] {
        const Recordset rs = SlipStore::company().slipById(voucherId);
        if (rs.eof()) return;
        // The stored texts decide exactly, with regard to case; SQL would compare them blind.
        const auto exactText = [&rs](const char* field) {
            const QVariant& v = rs.value(QString::fromLatin1(field));
            return isNull(v) ? QString() : v.toString();
        };
        if (exactText("TransactionType") != QLatin1String("Weight Slip")) return;
        const QString slipType = exactText("OT1");
        // A slip of no known type has no window; one of a known type needs its View right,
        // as the account and its rights are stored now.
        if (SlipStore::rightsEntryOf(slipType).isEmpty() ||
            !SlipStore::company().holdsSlipRight(QStringLiteral("View"), slipType, rs.current()))
            return;
        const bool automatic = slipType == QLatin1String("Auto");
        SlipForm* form = automatic ? static_cast<SlipForm*>(new frmMilkPurchase)
                                   : static_cast<SlipForm*>(new frmManual);
        // The window reports its own load and fill errors and is shown regardless.
        form->ModifyFields(voucherId);
        ShowForm(form);
    });
}

}  // namespace modVoucherModify
