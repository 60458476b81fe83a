#pragma once

#include "core/database.h"

#include <functional>

namespace tolvane {

// What a save does with one value of a row another window or desk may also write, from the
// value as the window read it (loaded), as the window holds it now (edited) and as stored now,
// read inside the save's write transaction.
enum class Merge {
    Write,     // nobody else changed it, or the other changed it alike: the edit stands
    Keep,      // only the other changed it: the stored value stays
    Conflict,  // both changed it, to different values: the save is refused
};

template <class T, class Same = std::equal_to<T>>
Merge mergeEdit(const T& loaded, const T& edited, const T& now, Same same = {}) {
    if (same(now, loaded)) return Merge::Write;
    if (same(edited, loaded)) return Merge::Keep;
    return same(edited, now) ? Merge::Write : Merge::Conflict;
}

// Stored values, a Null and its type's empty value counting as the same (sameStoredValue).
inline Merge mergeStored(const QVariant& loaded, const QVariant& edited, const QVariant& now) {
    return mergeEdit(loaded, edited, now, &sameStoredValue);
}

}  // namespace tolvane
