#pragma once

#include "core/runtimeerror.h"

#include <QString>
#include <exception>

namespace tolvane {

// The error box a trapping procedure shows: the full message, the same with one trailing blank
// after the closing sentence, or the short message without it.
enum class ErrorBoxForm { First, Second, Short };

QString ErrorBoxText(long number, const QString& description, ErrorBoxForm form);
// An err::AccountChanged or err::RightRefused is shown as its description alone, with the
// exclamation icon.
void ShowErrorBox(const RuntimeError& e, ErrorBoxForm form = ErrorBoxForm::First);
// Turns any exception into the program's run-time error.
RuntimeError AsRuntimeError(const std::exception& e);

// Runs body; on any error shows the box in the given form and returns false.
template <class F>
bool Trapped(ErrorBoxForm form, F&& body) {
    try {
        body();
        return true;
    } catch (const RuntimeError& e) {
        ShowErrorBox(e, form);
    } catch (const std::exception& e) {
        ShowErrorBox(AsRuntimeError(e), form);
    }
    return false;
}

template <class F>
bool Trapped(F&& body) {
    return Trapped(ErrorBoxForm::First, std::forward<F>(body));
}

}  // namespace tolvane
