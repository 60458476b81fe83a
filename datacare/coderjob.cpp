/*
 * Runs one work at a time on a worker thread that has its own coder, and relays that coder's
 * Progress as the job's own signal. The worker sends its outcome back through a queued call to
 * done. done joins the thread, records the error and emits finished, and a file-wide counter
 * tracks the jobs whose end has not been delivered yet.
 */
#include "datacare/coderjob.h"

#include "core/errorbox.h"
#include "datacare/clshuffman.h"

#include <QMetaObject>
#include <QPointer>

namespace tolvane {

namespace {
// Raised by start and lowered by done, or by the destructor when done never ran, so anyRunning
// counts only undelivered jobs.
int runningJobs = 0;
}

CoderJob::CoderJob(QObject* parent) : QObject(parent) {}

bool CoderJob::anyRunning() { return runningJobs > 0; }

CoderJob::~CoderJob() {
    if (worker_.joinable()) worker_.join();
    if (running_) --runningJobs;  // its end was never delivered
}

bool CoderJob::start(Work work) {
    if (running_) return false;
    if (worker_.joinable()) worker_.join();
    running_ = true;
    ++runningJobs;
    error_.reset();
    worker_ = std::thread([this, work = std::move(work)] {
        std::optional<RuntimeError> error;
        try {
            clsHuffman coder;
            // Raised on this thread; the job's own signal crosses to the window thread queued.
            QObject::connect(&coder, &clsHuffman::Progress, &coder,
                             [this](int& procent) { emit Progress(procent); },
                             Qt::DirectConnection);
            work(coder);
        } catch (const std::exception& e) {
            error = AsRuntimeError(e);
        }
        // The queued call makes done run on this object's thread. The worker may still be
        // returning at that point, which is why done joins first.
        QMetaObject::invokeMethod(this, [this, error] { done(error); }, Qt::QueuedConnection);
    });
    return true;
}

void CoderJob::done(std::optional<RuntimeError> error) {
    if (worker_.joinable()) worker_.join();
    running_ = false;
    --runningJobs;
    error_ = std::move(error);
    emit finished();
}

}  // namespace tolvane
