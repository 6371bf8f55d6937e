/*
 * Runs one conversion job inside a modal "Working..." dialog that also acts as the job's view. The
 * first activation or show starts the run once. The labels are cleared, then a 10 ms single-shot
 * timer runs the job synchronously in its handler, so the window can paint before the blocking
 * run. While the job runs, each pump call processes pending events, which is how a Cancel click
 * reaches the job. Closing and Escape are refused before the start and during the run, and the
 * dialog accepts itself when the run returns. A second dialog lists the outputs that failed.
 */
#include "app/Unit2Form.h"

#include "platform/Dialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace ff::ui {

TForm2::TForm2(ConversionSettings& settings, const QString& sourcefile, const QString& targetfile, QWidget* owner)
    : QDialog(owner), m_job(settings, *this), m_source(sourcefile), m_target(targetfile)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Working..."));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(385, 92);
    setModal(true);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(16, 8);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(16, 24, 281, 16);
    ProgressBar1->setRange(0, 0); // marquee: the percentage beside it tells the progress
    ProgressBar1->setTextVisible(false);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(303, 27, 70, 14);
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(152, 50, 75, 25);
    // Cancel only flags the job; the click itself is delivered during the run, through pump.
    connect(Button1, &QPushButton::clicked, this, [this] { m_job.cancel(); });

    Timer1.setInterval(10);
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &TForm2::timerHandler);
}

bool TForm2::event(QEvent* e)
{
    // m_started lets only the first activation start the run; later ones fall through to the base
    // handler.
    if (e->type() == QEvent::WindowActivate && !m_started)
        OnActivate();
    else if (e->type() == QEvent::Show && !m_started) {
        // Some window systems never activate a window they did not focus;
        // start anyway once the window is up.
        QTimer::singleShot(50, this, [this] {
            // Checked again because an activation may already have started the run during the 50
            // ms wait.
            if (!m_started)
                OnActivate();
        });
    }
    return QDialog::event(e);
}

void TForm2::OnActivate()
{
    m_started = true;
    pump();
    setProgress(0, 0);
    Label1->clear();
    Label2->clear();
    // The run starts from the timer rather than here, so this event handler returns and the window
    // is drawn first.
    Timer1.start();
}

void TForm2::timerHandler()
{
    // m_running is true only while RunConversion is on the stack; closeEvent and reject both test
    // it.
    Timer1.stop();
    m_running = true;
    Label2->resize(345, Label2->height());
    m_job.RunConversion(m_source, m_target);
    m_running = false;
    // Accepts whether the job finished, failed or was cancelled; the caller reads the outcome
    // through job().
    accept();
}

void TForm2::closeEvent(QCloseEvent* e)
{
    // Closing from the title bar neither stops nor cancels the run.
    if (m_running || !m_started)
        e->ignore();
    else
        QDialog::closeEvent(e);
}

// Escape ends up here; like closing, it is refused until the run has started and while it runs.
void TForm2::reject()
{
    if (!m_running && m_started)
        QDialog::reject();
}

void TForm2::setStatus(const QString& text) { Label2->setText(text); }

void TForm2::setProgress(int32_t position, int32_t maximum)
{
    // The bar keeps its marquee range; these values are only stored on it as dynamic properties,
    // and Label1 shows the visible progress.
    ProgressBar1->setProperty("position", position);
    ProgressBar1->setProperty("maximumKilobytes", maximum);
}

void TForm2::setPercent(const QString& text) { Label1->setText(text); }

void TForm2::pump() { QCoreApplication::processEvents(); }

void TForm2::showError(const QString& message) { dialogs::message(this, message); }

TFormErrorlog::TFormErrorlog(const QStringList& failures, QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormErrorlog"));
    setWindowTitle(QStringLiteral("Error log"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    Label1 = new QLabel(QStringLiteral("Following EXE have not been generated."), this);
    Label2 = new QLabel(QStringLiteral("Please check the source file and target EXE file, if they are open by other"), this);
    Label3 = new QLabel(QStringLiteral("Applications. If yes, please close them and convert again."), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // One failure per line, without wrapping, so long paths scroll sideways instead.
    Memo1->setPlainText(failures.join(QLatin1Char('\n')));
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3->setObjectName(QStringLiteral("Label3"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Label1->move(12, 10);
    Label2->move(12, 30);
    Label3->move(12, 50);
    Memo1->setGeometry(12, 72, 456, 140);
    Button1->setGeometry(198, 222, 75, 25);
    setFixedSize(480, 258);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace ff::ui
