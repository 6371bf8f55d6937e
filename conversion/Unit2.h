#pragma once
// One conversion: option files into a staging folder, then the output
// executable = player stub + PDF section + package section.
#include "format/JobHooks.h"
#include "settings/ConversionSettings.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

namespace ff {

// What a running job shows. The job window and the terminal implement it.
class JobView {
public:
    virtual ~JobView() = default;
    virtual void setStatus(const QString& text) = 0;                   // the status line
    virtual void setProgress(int32_t position, int32_t maximum) = 0; // kilobytes
    virtual void setPercent(const QString& text) = 0;                  // "42%" or empty
    virtual void pump() = 0;                                           // let pending input through
    virtual void showError(const QString& message) = 0;               // once for a run that broke off
};

// The files of one package in list order: where each comes from and its name
// inside the package.
struct PackageLists {
    QStringList paths;
    QStringList names;
    int64_t total = 0; // bytes of work: the PDF and the listed files
    void add(const QString& path, const QString& name, bool counted = true);
};

// Writes the option files into the staging folder and lists everything the
// package carries, in package order. `beforeStartImage` runs between the
// closing-programs rows and the start-image rows (where the stub is written).
void WritePackageFiles(const ConversionSettings& s, const QString& sourcefile, const QString& staging,
                       const QStringList& exclusion, PackageLists& lists,
                       const std::function<void()>& beforeStartImage = {});

// Work in kilobytes from bytes, and a percentage; both round halves to even.
int32_t KilobytesOf(int64_t bytes);
int32_t PercentOf(int64_t done, int64_t total);

class ConversionJob : public JobHooks {
public:
    using IconReplacer = std::function<void(const QString& target, const QString& icon)>;

    ConversionJob(ConversionSettings& settings, JobView& view);

    // Runs one conversion from start to end. The settings are read as the run
    // needs them; the trimmed navigate address is written back.
    void RunConversion(const QString& sourcefile, const QString& targetfile);
    void cancel() { cancled = true; }

    // Replaces the output's icon; errors it raises are ignored.
    IconReplacer replaceIcon;

    bool cancled = false;
    bool F = false; // the player stub was written
    bool t = false; // the PDF section and the package were appended
    int32_t prosize = 0;
    int32_t oldprosize = 0;
    QString errorMessage;  // why the run broke off, empty when it did not
    QString stagingFolder; // the staging folder of the last run (removed by then)

    bool cancelled() const override { return cancled; }
    void CSjiaprogress(int64_t dd1) override;
    void CsProgress(int64_t consumed) override;

private:
    void showWork(int64_t kilobytes);

    ConversionSettings& m_settings;
    JobView& m_view;
    int32_t m_position = 0;
};

} // namespace ff
