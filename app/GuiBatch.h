#pragma once
// The Convert command's window side: job windows, the error log, messages.
// The main window supplies the rest of BatchHost.
#include "conversion/ConvertBatch.h"

class QWidget;

namespace ff::ui {

class GuiBatchHost : public BatchHost {
public:
    explicit GuiBatchHost(QWidget* owner) : m_owner(owner) {}
    void message(const QString& text) override;
    JobOutcome runJob(const QString& sourcefile, const QString& targetfile) override;
    void showErrorLog(const QStringList& failures) override;

private:
    QWidget* m_owner;
};

} // namespace ff::ui
