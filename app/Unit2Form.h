/*
 * Declares the modal dialog that runs one conversion and acts as its view, and the dialog that
 * lists the outputs that failed.
 */
#pragma once
// The "Working..." window that runs one conversion job.
#include "conversion/Unit2.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace ff::ui {

// JobView is inherited privately, so the view overrides are reached through the JobView reference
// given to the owned job, not by outside callers.
class TForm2 : public QDialog, private JobView {
    Q_OBJECT
public:
    TForm2(ConversionSettings& settings, const QString& sourcefile, const QString& targetfile, QWidget* owner = nullptr);

    // For the caller to read the outcome after exec returns.
    ConversionJob& job() { return m_job; }
    bool running() const { return m_running; }

    QLabel* Label2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Button1 = nullptr;
    QTimer Timer1;

protected:
    bool event(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void OnActivate();
    void timerHandler();

    void setStatus(const QString& text) override;
    void setProgress(int32_t position, int32_t maximum) override;
    void setPercent(const QString& text) override;
    void pump() override;

    // Built in the initializer list with *this while the widget pointers are still null, so the
    // view must not be used until the form's constructor has finished.
    ConversionJob m_job;
    QString m_source;
    QString m_target;
    bool m_started = false;
    bool m_running = false;
    bool m_finished = false;
};

// Lists the outputs that were not produced.
class TFormErrorlog : public QDialog {
    Q_OBJECT
public:
    explicit TFormErrorlog(const QStringList& failures, QWidget* owner = nullptr);
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
};

} // namespace ff::ui
