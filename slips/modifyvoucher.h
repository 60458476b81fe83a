#pragma once

// Opening a stored slip from elsewhere in the program (the slip statement).
namespace modVoucherModify {

// Opens the weigh slip with that VoucherID in a new window of its own kind (OT1 "Auto": the
// automatic window, otherwise the manual one), unless the logged-in account, as stored now,
// lacks the View right on that kind (an account changed meanwhile is told to log in again).
// A row that is not a weigh slip, or no row, opens nothing. Errors show the standard error box.
void ModifyVoucher(double voucherId);

}  // namespace modVoucherModify

using modVoucherModify::ModifyVoucher;
