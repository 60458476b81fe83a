/*
 * Holds the process-wide clock: the system clock unless setClock installs another, which stays
 * unowned.
 */
#include "core/clock.h"

namespace tolvane {

namespace {
class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
SystemClock systemClock;
Clock* current = &systemClock;
}  // namespace

Clock& clock() { return *current; }
void setClock(Clock* c) { current = c ? c : &systemClock; }

}  // namespace tolvane
