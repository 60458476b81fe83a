#pragma once

#include "core/runtimeerror.h"

#include <QObject>
#include <functional>
#include <optional>
#include <thread>

class clsHuffman;

namespace tolvane {

// Runs one piece of backup work (a snapshot, a coding) on a worker thread so that the window
// thread keeps painting. The work gets its own coder; its Progress reaches the window thread
// as Progress(int), and the end as finished(), after which error() tells how it went. The work
// must not touch widgets or show prompts: the caller reports the error on the window thread.
class CoderJob : public QObject {
    Q_OBJECT
public:
    using Work = std::function<void(clsHuffman& coder)>;

    explicit CoderJob(QObject* parent = nullptr);
    // Waits for a running work to end: the work never outlives its job.
    ~CoderJob() override;

    // Starts the work; false (and nothing started) while an earlier work still runs.
    bool start(Work work);
    bool isRunning() const { return running_; }
    // Whether the work of any job still runs: ending the program now would cut it off, half
    // written. Window thread only.
    static bool anyRunning();
    // The error of the last finished work, if it failed.
    const std::optional<RuntimeError>& error() const { return error_; }

signals:
    void Progress(int procent);
    void finished();

private:
    void done(std::optional<RuntimeError> error);

    std::thread worker_;
    bool running_ = false;
    std::optional<RuntimeError> error_;
};

}  // namespace tolvane
