// The job window and the error log, driven for real through the Convert command.
#include "platform/Dialogs.h"
#include "app/GuiBatch.h"
#include "app/Unit2Form.h"
#include "resources/CarriedStub.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/ModalWatcher.h"
#include "tests/support/PaddedPdf.h"
#include "tests/support/TestFiles.h"

using namespace ff;
using ff::testing::randomBytes;
using ff::testing::writeFile;
using namespace ff::ui;

namespace {
// Runs the batch conversion through real job windows and the error log. Each test builds a
// TestHost over its own subfolder of padded PDFs, calls ConvertBatch, and reacts to the modal
// windows the batch opens through a ModalWatcher callback. TestHost keeps its settings in a plain
// field, turns the page and folder hooks into no-ops, and records when the output-folder button is
// enabled. Its beforeJob hook runs ahead of each real job. Message boxes go to the dialogs script
// installed in initTestCase, and each test reads them back with takeMessages.
class TestHost : public GuiBatchHost {
public:
    explicit TestHost(QWidget* owner) : GuiBatchHost(owner) {}
    // settings() returns this field by reference, so whatever prepare writes here is exactly what
    // the batch reads.
    ConversionSettings s;
    // Set only by enableOpenOutputFolder; the tests read it to see whether the batch offered the
    // output folder at the end.
    bool enabled = false;
    // Optional; called with the source path before each job, which lets a test count jobs or
    // change files between them.
    std::function<void(const QString&)> beforeJob;
    ConversionSettings& settings() override { return s; }
    void showWatermarkPage() override {}
    void addFilesClick() override {}
    void outputFolderClick() override {}
    void enableOpenOutputFolder() override { enabled = true; }
    JobOutcome runJob(const QString& source, const QString& target) override
    {
        // An empty hook is skipped; the job itself always goes through the base class.
        if (beforeJob)
            beforeJob(source);
        return GuiBatchHost::runJob(source, target);
    }
};

using ff::testing::ModalWatcher;
} // namespace

// All tests share m_dir, but each passes its own name to prepare, so inputs and outputs of
// different tests never share a folder.
class TestJobWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Owner of every TestHost and of the TForm2 built directly; the code here never shows it.
    QWidget m_main;
    dialogs::Script m_script;
    // Joins a relative path onto the temporary folder, e.g. d("ok/in") gives "<temp>/ok/in".
    QString d(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

    // Writes doc1.pdf to docN.pdf under <name>/in, each a padded PDF of the given size seeded with
    // its 1-based index, and appends them to sourcefiles. It then creates <name>/out and sets it
    // as the output folder. For example, prepare(h, "ok", 2, 6 << 20) yields ok/in/doc1.pdf and
    // ok/in/doc2.pdf.
    void prepare(TestHost& h, const QString& name, int files, qsizetype size)
    {
        const QString in = d(name + QStringLiteral("/in")), out = d(name + QStringLiteral("/out"));
        QDir().mkpath(out);
        for (int i = 0; i < files; ++i)
            h.s.sourcefiles << writeFile(in + QStringLiteral("/doc%1.pdf").arg(i + 1), ff::testing::paddedPdf(size, quint32(i + 1)));
        // The trailing slash lets the checks append an output name directly, as in outputfolder +
        // "doc1".
        h.s.outputfolder = out + QLatin1Char('/');
    }

private slots:
    void initTestCase()
    {
        registerCarriedStub();
        dialogs::setScript(&m_script);
    }

    // The watcher only acts on a running TForm2 whose Label1 already has text. It records title,
    // size and Label2 for each such window and closes the first one from the title bar. The batch
    // must still finish both files, and the first record must read "Working... 385x92 doc1".
    void batchRunsOneWindowPerFile()
    {
        TestHost h(&m_main);
        prepare(h, QStringLiteral("ok"), 2, 6 << 20);
        QStringList seen;
        bool closedDuringRun = false;
        ModalWatcher watch([&](QWidget* w) {
            auto* f = qobject_cast<TForm2*>(w);
            if (!f || !f->running() || f->Label1->text().isEmpty())
                return false;
            seen << QStringLiteral("%1 %2x%3 %4").arg(f->windowTitle()).arg(f->width()).arg(f->height()).arg(f->Label2->text());
            if (!closedDuringRun) {
                closedDuringRun = true;
                f->close(); // from the title bar: the run goes on
            }
            // Reports true once two window states have been recorded.
            return seen.size() == 2;
        });
        QCOMPARE(ConvertBatch(h), BatchResult::Finished);
        QCOMPARE(m_script.takeMessages(), QStringList{QStringLiteral("Convert finished!")});
        QVERIFY(h.enabled);
        // The output must be larger than the 6 MiB input it carries.
        QVERIFY(QFileInfo(h.s.outputfolder + QStringLiteral("doc1")).size() > 6 << 20);
        QVERIFY(QFileInfo::exists(h.s.outputfolder + QStringLiteral("doc2")));
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.first(), QStringLiteral("Working... 385x92 doc1"));
    }

    // Closing the window between its activation and the start of the run
    // neither closes it nor skips the job.
    void closingEarlyDoesNotSkipTheJob()
    {
        TestHost h(&m_main);
        prepare(h, QStringLiteral("early"), 1, 4096);
        const QString target = h.s.outputfolder + QStringLiteral("doc1.exe");
        // Built directly for one 4096-byte file targeting doc1.exe, without going through
        // ConvertBatch.
        TForm2 form(h.s, h.s.sourcefiles.first(), target, &m_main);
        form.show();
        QEvent activate(QEvent::WindowActivate);
        // Activation arms Timer1, which is checked next; the run has not started yet at this
        // point.
        QCoreApplication::sendEvent(&form, &activate);
        QVERIFY(form.Timer1.isActive());
        form.close();
        QTest::keyClick(&form, Qt::Key_Escape);
        QVERIFY(form.isVisible());
        // Waits until the timer-driven run has finished and closed the window itself.
        QTRY_VERIFY(!form.isVisible());
        QVERIFY(form.job().t);
        QVERIFY(QFileInfo::exists(target));
    }

    void cancelStopsTheBatch()
    {
        TestHost h(&m_main);
        // Three 8 MiB files; the size keeps the second job running long enough for the watcher to
        // click Cancel.
        prepare(h, QStringLiteral("cancel"), 3, 8 << 20);
        int jobs = 0;
        h.beforeJob = [&](const QString&) { ++jobs; };
        ModalWatcher watch([&](QWidget* w) {
            auto* f = qobject_cast<TForm2*>(w);
            // Acts only on the window of the second job, once it is running and shows text in
            // Label1.
            if (!f || jobs != 2 || !f->running() || f->Label1->text().isEmpty())
                return false;
            QTest::mouseClick(f->Button1, Qt::LeftButton);
            return true;
        });
        QCOMPARE(ConvertBatch(h), BatchResult::Cancelled);
        QCOMPARE(jobs, 2);
        QVERIFY(m_script.takeMessages().isEmpty());
        QVERIFY(!h.enabled);
        QVERIFY(QFileInfo::exists(h.s.outputfolder + QStringLiteral("doc1")));
        // Cancelling during doc2 leaves no doc2, and doc3 is never started, as jobs stays at 2.
        QVERIFY(!QFileInfo::exists(h.s.outputfolder + QStringLiteral("doc2")));
        QVERIFY(!QFileInfo::exists(h.s.outputfolder + QStringLiteral("doc3")));
    }

    void failedJobGoesToTheErrorLog()
    {
        TestHost h(&m_main);
        prepare(h, QStringLiteral("fail"), 2, 4096);
        const QString extra = writeFile(d(QStringLiteral("fail/extra.bin")), "x");
        h.s.additionalfiles = {extra};
        h.s.packageadditionalfiles = true;
        // The extra file disappears after the checks, before the first job.
        h.beforeJob = [&](const QString& source) {
            // Removing extra.bin before doc1 and writing it back before doc2 makes only the first
            // job fail after the up-front checks have passed.
            if (source.endsWith(QStringLiteral("doc1.pdf")))
                QFile::remove(extra);
            else
                writeFile(extra, "back");
        };
        QStringList logText;
        ModalWatcher watch([&](QWidget* w) {
            auto* log = qobject_cast<TFormErrorlog*>(w);
            if (!log)
                return false;
            // Collects the window title, the heading and the memo text, then closes the log with
            // Button1.
            logText << log->windowTitle() << log->Label1->text() << log->Memo1->toPlainText();
            QTest::mouseClick(log->Button1, Qt::LeftButton);
            return true;
        });
        QCOMPARE(ConvertBatch(h), BatchResult::FinishedWithFailures);
        QVERIFY(m_script.takeMessages().isEmpty()); // no "Convert finished!", no box per job
        // The reason, once, beside the target it cost.
        QCOMPARE(logText.size(), 3);
        QCOMPARE(logText.mid(0, 2), (QStringList{QStringLiteral("Error log"), QStringLiteral("Following EXE have not been generated.")}));
        // The memo must hold one line: the doc1 target path, then ": ", then a reason naming
        // extra.bin.
        QVERIFY2(logText.at(2).startsWith(h.s.outputfolder + QStringLiteral("doc1: ")) &&
                     logText.at(2).contains(QStringLiteral("extra.bin")) && !logText.at(2).contains(QLatin1Char('\n')),
                 qPrintable(logText.at(2)));
        QVERIFY(!QFileInfo::exists(h.s.outputfolder + QStringLiteral("doc1")));
        QVERIFY(QFileInfo::exists(h.s.outputfolder + QStringLiteral("doc2")));
        // A failed job does not stop the output folder from being offered, since doc2 was
        // produced.
        QVERIFY(h.enabled);
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order.
QTEST_MAIN(TestJobWindow)
#include "test_jobwindow.moc"
