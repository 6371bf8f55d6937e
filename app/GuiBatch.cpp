/*
 * Implements the window side of a batch host: each job runs in a modal TForm2 built from the
 * current settings, and its cancled, F and t fields become the JobOutcome.
 */
#include "app/GuiBatch.h"

#include "platform/Dialogs.h"
#include "app/Unit2Form.h"

namespace ff::ui {

void GuiBatchHost::message(const QString& text) { dialogs::message(m_owner, text); }

JobOutcome GuiBatchHost::runJob(const QString& sourcefile, const QString& targetfile)
{
    TForm2 form(settings(), sourcefile, targetfile, m_owner);
    form.exec();
    const ConversionJob& job = form.job();
    return {job.cancled, job.F, job.t};
}

void GuiBatchHost::showErrorLog(const QStringList& failures)
{
    TFormErrorlog log(failures, m_owner);
    log.exec();
}

} // namespace ff::ui
