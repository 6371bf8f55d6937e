// folioforge-convert: the Convert command for scripts and servers.
#include "conversion/ConvertBatch.h"
#include "conversion/Unit2.h"
#include "resources/CarriedStub.h"
#include "settings/DefaultsStore.h"
#include "util/Maker.h"
#include "util/Version.h"
#include "util/UnitCommentfunctions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

// Set only by the signal handler, hence sig_atomic_t, and read by pump and runJob. It is never
// reset, so every job after an interrupt is treated as cancelled too.
volatile std::sig_atomic_t g_interrupted = 0;
void onInterrupt(int) { g_interrupted = 1; }

void err(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

// Draws a one-line progress bar on a terminal; prints nothing otherwise.
class TerminalView : public ff::JobView {
public:
    explicit TerminalView(bool bar) : m_bar(bar) {}
    ff::ConversionJob* job = nullptr; // cancelled on an interrupt
    void setStatus(const QString& text) override
    {
        // Keeps the last non-empty status as the name after the bar, so an empty status does not
        // blank it.
        if (!text.isEmpty())
            m_name = text;
    }
    void setProgress(int32_t position, int32_t maximum) override
    {
        m_position = position;
        m_maximum = maximum;
    }
    void setPercent(const QString& text) override
    {
        // Redraws only when the percent text changes, which limits writes to stderr; with the bar
        // off nothing is drawn.
        if (!m_bar || text == m_percent)
            return;
        m_percent = text;
        const int width = 30;
        // Widened to 64 bits so position times 30 cannot overflow. For example, 500 of 1000 gives
        // 15 filled cells and 15 blanks, and a maximum of 0 gives an empty bar.
        const int filled = m_maximum > 0 ? int(int64_t(m_position) * width / m_maximum) : 0;
        // The carriage return redraws over the same line instead of scrolling.
        std::fprintf(stderr, "\r[%s%s] %5s %s", QByteArray(filled, '#').constData(),
                     QByteArray(width - filled, ' ').constData(), text.toLocal8Bit().constData(),
                     m_name.toLocal8Bit().constData());
        std::fflush(stderr);
        m_drawn = true;
    }
    void pump() override
    {
        // An interrupt becomes a cancel here, on the next pump call, rather than inside the signal
        // handler.
        if (g_interrupted && job)
            job->cancel();
    }
    void showError(const QString& message) override
    {
        // Ends the bar line first so the error starts on a line of its own.
        finishLine();
        err(QStringLiteral("error: ") + message);
    }
    void finishLine()
    {
        if (m_drawn)
            std::fputc('\n', stderr);
        m_drawn = false;
        // Clearing the last percent makes the next job's first percent draw even if its text
        // matches.
        m_percent.clear();
    }

private:
    bool m_bar;
    bool m_drawn = false;
    QString m_name, m_percent;
    int32_t m_position = 0, m_maximum = 0;
};

class CliHost : public ff::BatchHost {
public:
    CliHost(ff::ConversionSettings& s, bool bar) : m_settings(s), m_bar(bar) {}
    ff::ConversionSettings& settings() override { return m_settings; }
    // Collected here; main prints them only when the batch did not finish.
    void message(const QString& text) override { m_messages << text; }
    void showWatermarkPage() override {}
    void addFilesClick() override {}
    void outputFolderClick() override {}
    ff::JobOutcome runJob(const QString& sourcefile, const QString& targetfile) override
    {
        TerminalView view(m_bar);
        // A fresh view and job for each file; view.job is set before the run so pump can cancel
        // it.
        ff::ConversionJob job(m_settings, view);
        view.job = &job;
        job.RunConversion(sourcefile, targetfile);
        view.finishLine();
        // An interrupt counts as a cancel even if the job completed, so the outcome and the exit
        // code both say cancelled.
        if (g_interrupted)
            job.cancled = true;
        // Stdout gets just the target path, one per line, when F and t are both set and the job
        // was not cancelled; progress and errors go to stderr.
        if (job.F && job.t && !job.cancled)
            std::printf("%s\n", targetfile.toLocal8Bit().constData());
        return {job.cancled, job.F, job.t};
    }
    void showErrorLog(const QStringList& failures) override
    {
        err(QStringLiteral("Following EXE have not been generated:"));
        for (const QString& f : failures)
            err(QStringLiteral("  ") + f);
    }
    void enableOpenOutputFolder() override {}
    QStringList m_messages;

private:
    ff::ConversionSettings& m_settings;
    bool m_bar;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("folioforge-convert"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(ff::version::kText));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral(
        "Turns PDF files into self-contained viewer programs, with the settings saved as defaults in %1.")
                                    .arg(QString::fromLatin1(ff::maker::kProductName)));
    p.addHelpOption();
    p.addVersionOption();
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("Folder for the output programs."), QStringLiteral("folder"));
    const QCommandLineOption defaults({QStringLiteral("d"), QStringLiteral("defaults")},
                                      QStringLiteral("Folder of the defaults files (default: %1).").arg(ff::DefaultsFolder()),
                                      QStringLiteral("folder"));
    const QCommandLineOption font(QStringLiteral("font"), QStringLiteral("Embed this font file (repeatable)."),
                                  QStringLiteral("file"));
    const QCommandLineOption add(QStringLiteral("add"),
                                 QStringLiteral("Package this additional file (repeatable)."), QStringLiteral("file"));
    const QCommandLineOption quiet({QStringLiteral("q"), QStringLiteral("quiet")}, QStringLiteral("No progress bar."));
    p.addOptions({output, defaults, font, add, quiet});
    p.addPositionalArgument(QStringLiteral("pdf"), QStringLiteral("PDF files to convert."), QStringLiteral("pdf..."));
    p.process(app);

    // Exit code 2 for missing arguments; p.process has already handled --help and --version.
    if (p.positionalArguments().isEmpty() || !p.isSet(output)) {
        err(QStringLiteral("folioforge-convert: give the PDF files and --output <folder>; see --help."));
        return 2;
    }

    ff::registerCarriedStub();
    ff::ConversionSettings s;
    QString folder = p.isSet(defaults) ? p.value(defaults) : ff::DefaultsFolder();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Each page loads on its own; a failing page only warns, and the remaining pages still load.
    for (ff::DefaultsPage page : {ff::DefaultsPage::General, ff::DefaultsPage::Logo, ff::DefaultsPage::Watermark,
                                  ff::DefaultsPage::ExcludeApp}) {
        try {
            ff::LoadDefaults(folder, page, s);
        } catch (const ff::IoError& e) {
            err(QStringLiteral("warning: ") + QString::fromStdString(e.what()));
        }
    }
    // Paths are made absolute against the current directory, and the output folder gets a trailing
    // slash.
    for (const QString& pdf : p.positionalArguments())
        s.sourcefiles << QFileInfo(pdf).absoluteFilePath();
    s.outputfolder = QFileInfo(p.value(output)).absoluteFilePath() + QLatin1Char('/');
    for (const QString& f : p.values(font))
        s.fontfiles << QFileInfo(f).absoluteFilePath();
    // Each flag is true only when its option was given, overriding whatever the defaults files
    // set.
    s.embedfonts = !s.fontfiles.isEmpty();
    for (const QString& f : p.values(add))
        s.additionalfiles << QFileInfo(f).absoluteFilePath();
    s.packageadditionalfiles = !s.additionalfiles.isEmpty();

    // The handlers go in just before the batch, so an interrupt before this point ends the program
    // as usual.
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    // The bar is drawn only when --quiet is absent and stderr is a terminal.
    CliHost host(s, !p.isSet(quiet) && isatty(STDERR_FILENO));
    const ff::BatchResult result = ff::ConvertBatch(host);
    for (const QString& m : host.m_messages)
        if (result != ff::BatchResult::Finished)
            err(QStringLiteral("folioforge-convert: ") + m);
    switch (result) {
    case ff::BatchResult::Finished: return 0;
    // 130 marks a cancel, as shells report an interrupted command; every other unfinished result
    // gives 1.
    case ff::BatchResult::Cancelled: return 130;
    default: return 1;
    }
}
