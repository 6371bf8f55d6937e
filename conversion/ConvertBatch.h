#pragma once
// The Convert command: checks the inputs, then runs one job per source PDF.
#include "conversion/InputChecks.h"
#include "settings/ConversionSettings.h"

#include <QString>
#include <QStringList>

namespace ff {

struct JobOutcome {
    bool cancled = false;
    bool F = false;
    bool t = false;
    QString reason; // why the output was not produced
};

// What the command needs of the main window.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    // The window's current settings (source list, output folder, files...).
    virtual ConversionSettings& settings() = 0;
    virtual void message(const QString& text) = 0;
    // Shows the "Watermark" page and focuses the watermark image box.
    virtual void showWatermarkPage() = 0;
    // The "Add files" and output-folder buttons, as if clicked.
    virtual void addFilesClick() = 0;
    virtual void outputFolderClick() = 0;
    // Runs one job in its window and reports its flags.
    virtual JobOutcome runJob(const QString& sourcefile, const QString& targetfile) = 0;
    virtual void showErrorLog(const QStringList& failures) = 0;
    virtual void enableOpenOutputFolder() = 0;
};

enum class BatchResult { Refused, Cancelled, Finished, FinishedWithFailures };

// The output folder text followed by the source's file name without its
// extension (the Linux form of a program's name; Windows adds ".exe").
QString TargetPathFor(const QString& outputFolder, const QString& sourcefile);

BatchResult ConvertBatch(BatchHost& host);

} // namespace ff
