#include "core/errorbox.h"

#include "core/prompts.h"

#include <new>

namespace tolvane {

QString ErrorBoxText(long number, const QString& description, ErrorBoxForm form) {
    QString text = QStringLiteral("Error No. : ") + QString::number(number) + QLatin1Char('\r') +
                   description;
    if (form == ErrorBoxForm::Short) return text;
    text += QStringLiteral("\r\rIf you continuously experience such errors then please contact "
                           "your Program vendor.");
    if (form == ErrorBoxForm::Second) text += QLatin1Char(' ');
    return text;
}

void ShowErrorBox(const RuntimeError& e, ErrorBoxForm form) {
    // No fault to report to the vendor: the user has only to log in again, or lacks the right.
    if (e.number() == err::AccountChanged || e.number() == err::RightRefused) {
        MsgBox(e.description(), Buttons::Ok, Icon::Exclamation);
        return;
    }
    // Not a fault: a notice of what happened, and nothing to report to the vendor.
    if (e.number() == err::CompanyRestored) {
        MsgBox(e.description(), Buttons::Ok, Icon::Information,
               QStringLiteral("Company Data Restored"));
        return;
    }
    MsgBox(ErrorBoxText(e.number(), e.description(), form), Buttons::Ok, Icon::None);
}

RuntimeError AsRuntimeError(const std::exception& e) {
    if (const auto* r = dynamic_cast<const RuntimeError*>(&e)) return *r;
    if (dynamic_cast<const std::bad_alloc*>(&e))
        return RuntimeError(7, QStringLiteral("Out of memory"));
    return RuntimeError(51, QStringLiteral("Internal error: %1").arg(QString::fromLocal8Bit(e.what())));
}

}  // namespace tolvane
