/*
 * Tests CoderJob, which runs a clsHuffman coding callback on another thread and hands back its
 * Progress, its end and any error. The first test encodes a generated file through a job and
 * checks where the callback and the Progress handler ran. It also checks that a second start is
 * refused while the job is busy and that the stream decodes to the source. The second test checks
 * that a thrown coding error is kept as the job's error without any prompt, and that the job
 * accepts a new start once it has finished.
 */
#include "datacare/clshuffman.h"
#include "datacare/coderjob.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

using namespace tolvane;
using namespace tolvane::test;

class tst_CoderJob : public QObject {
    Q_OBJECT
private slots:
    void codesOffTheWindowThread() {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("source.bin"));
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray text;
            // Each line is 13 or 14 bytes, so the file is roughly 2.7 MB of text over 97 repeating
            // numbers.
            for (int i = 0; i < 200000; ++i) text += "weigh slip " + QByteArray::number(i % 97) + '\n';
            f.write(text);
        }
        const QString target = dir.filePath(QStringLiteral("target.bk"));
        // Records every prompt; the test expects none, because the job reports nothing on its own.
        ScriptedPrompter prompts;
        CoderJob job;
        QList<int> seen;
        QList<bool> onWindowThread;
        // Each Progress call records its value and whether it ran on the test object's thread.
        connect(&job, &CoderJob::Progress, this, [&](int p) {
            seen << p;
            onWindowThread << (QThread::currentThread() == thread());
        });
        QThread* workThread = nullptr;
        // start returns true when it takes the callback; the callback gets the coder the job owns.
        QVERIFY(job.start([&](clsHuffman& coder) {
            workThread = QThread::currentThread();
            coder.EncodeFileOrThrow(source, target);
        }));
        // A second start while the first works is refused.
        QVERIFY(!job.start([](clsHuffman&) {}));
        QSignalSpy done(&job, &CoderJob::finished);
        // wait runs the event loop until finished arrives or 20 seconds pass.
        QVERIFY(done.wait(20000));
        QVERIFY(!job.isRunning());
        QVERIFY(!job.error());
        // workThread is written on the worker and read only after finished.
        QVERIFY(workThread && workThread != thread());
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), 100);
        QVERIFY(!onWindowThread.contains(false));
        QVERIFY(prompts.asked().isEmpty());

        // A fresh coder on the test thread decodes the file, which shows the job wrote a complete
        // stream.
        clsHuffman h;
        h.DecodeFileTo(target, dir.filePath(QStringLiteral("back.bin")));
        QFile a(source), b(dir.filePath(QStringLiteral("back.bin")));
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QVERIFY(a.readAll() == b.readAll());
    }

    void failureComesBackAsTheError() {
        QTemporaryDir dir;
        ScriptedPrompter prompts;
        CoderJob job;
        QSignalSpy done(&job, &CoderJob::finished);
        QVERIFY(job.start([&](clsHuffman& coder) {
            // The source does not exist, so EncodeFileOrThrow throws, and the job must keep that
            // error.
            coder.EncodeFileOrThrow(dir.filePath(QStringLiteral("missing")),
                                    dir.filePath(QStringLiteral("x.bk")));
        }));
        QVERIFY(done.wait(5000));
        QVERIFY(job.error().has_value());
        QCOMPARE(job.error()->number(), clsHuffman::ErrorNumber);
        QCOMPARE(job.error()->description(), QStringLiteral("Source file does not exist"));
        // A failed encode leaves no destination file.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.bk"))));
        // The worker showed nothing; the window thread reports it as EncodeFile would.
        QVERIFY(prompts.asked().isEmpty());
        // ReportEncodeError is expected to show the number, a carriage return and line feed, then
        // the description.
        clsHuffman::ReportEncodeError(*job.error());
        QCOMPARE(prompts.lastMessage().text,
                 QString::number(clsHuffman::ErrorNumber) + QStringLiteral("\r\nSource file does not exist"));
        // The job runs again after a finished one.
        QVERIFY(job.start([](clsHuffman&) {}));
        QVERIFY(done.wait(5000));
        // A successful run clears the error left by the failed one.
        QVERIFY(!job.error());
    }
};

QTEST_MAIN(tst_CoderJob)
#include "tst_coderjob.moc"
