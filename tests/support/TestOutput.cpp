/*
 * Builds a test executable in the order the converter uses. The carried stub is extracted to the
 * target, the PDF is staged and appended as the PDF section, and then every option record and
 * extra entry is staged and packed onto the target as one package. Sources and archive names are
 * collected as parallel lists, so the i-th staged file is stored under the i-th name. The first
 * step that fails returns an empty string.
 */
#include "tests/support/TestOutput.h"

#include "format/COMPRESSFUNCTION.h"
#include "resources/CarriedStub.h"

#include <QDir>
#include <QFile>

namespace ff::testing {

QString BuildTestOutput(const QString& folder, const QString& name, const TestOutputContents& contents)
{
    registerCarriedStub();
    const QString staging = folder + "/" + name + "-staging";
    QDir().mkpath(staging);
    const QString target = folder + "/" + name + ".exe";
    // Clears any earlier output of the same name before the stub is extracted onto that path.
    QFile::remove(target);
    if (!ExtractStubResource("exefile", contents.stub, target))
        return {};
    const QString pdf = staging + "/" + name + ".pdf";
    QFile pdfFile(pdf);
    if (!pdfFile.open(QIODevice::WriteOnly) || pdfFile.write(contents.pdf) != contents.pdf.size())
        return {};
    pdfFile.close();
    QStringList sources, names;
    // Accepts any record type that supplies fileName, toLines and archiveName; each record becomes
    // one staged option file.
    const auto add = [&](const auto& record) {
        const QString path = staging + "/" + record.fileName();
        format::WriteOptionFile(path, record.toLines());
        sources << path;
        names << record.archiveName();
    };
    // Writing an option file may throw, and any std::exception becomes the empty-string failure
    // result.
    try {
        add(contents.browserSwitches);
        add(contents.waterOptions);
        if (contents.winOptions)
            add(*contents.winOptions);
        if (contents.programs)
            add(*contents.programs);
        if (contents.programTime)
            add(*contents.programTime);
        // One copy of the font list is written twice, once as the file-name kind and once as the
        // archive-name kind, each as its own option file.
        format::FontList fonts = contents.fonts;
        fonts.kind = format::FontList::Kind::FileNames;
        add(fonts);
        format::FontList archived = fonts;
        archived.kind = format::FontList::Kind::ArchiveNames;
        add(archived);
        add(contents.additionalFiles);
    } catch (const std::exception&) {
        return {};
    }
    // Extra entries are staged as entry0, entry1 and so on, so their archive names come from the
    // pair and not from the staging file.
    for (int i = 0; i < contents.entries.size(); ++i) {
        const QString path = staging + "/entry" + QString::number(i);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(contents.entries[i].second) != contents.entries[i].second.size())
            return {};
        sources << path;
        names << contents.entries[i].first;
    }
    if (!AppendPdfSection(pdf, target) || !AppendPackage(target, sources, &names))
        return {};
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
    return target;
}

} // namespace ff::testing
