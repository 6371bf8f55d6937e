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
    QFile::remove(target);
    if (!ExtractStubResource("exefile", "head1", target))
        return {};
    const QString pdf = staging + "/" + name + ".pdf";
    QFile pdfFile(pdf);
    if (!pdfFile.open(QIODevice::WriteOnly) || pdfFile.write(contents.pdf) != contents.pdf.size())
        return {};
    pdfFile.close();
    QStringList sources, names;
    const auto add = [&](const auto& record) {
        const QString path = staging + "/" + record.fileName();
        format::WriteOptionFile(path, record.toLines());
        sources << path;
        names << record.archiveName();
    };
    try {
        add(contents.browserSwitches);
        add(contents.waterOptions);
        if (contents.winOptions)
            add(*contents.winOptions);
        add(format::FontList{format::FontList::Kind::FileNames, false, {}});
        add(format::FontList{format::FontList::Kind::ArchiveNames, false, {}});
        add(format::AdditionalList{});
    } catch (const std::exception&) {
        return {};
    }
    if (!AppendPdfSection(pdf, target) || !AppendPackage(target, sources, &names))
        return {};
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
    return target;
}

} // namespace ff::testing
