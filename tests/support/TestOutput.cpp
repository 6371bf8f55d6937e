#include "tests/support/TestOutput.h"

#include "conversion/COMPRESSFUNCTION.h"
#include "resources/CarriedStub.h"

#include <QDir>
#include <QFile>

namespace ff::testing {

QByteArray CrLfLines(const QStringList& lines)
{
    QByteArray b;
    for (const QString& l : lines)
        b += l.toUtf8() + "\r\n";
    return b;
}

QString BuildTestOutput(const QString& folder, const QString& name, const TestOutputContents& contents)
{
    registerCarriedStub();
    const QString staging = folder + "/" + name + "-staging";
    QDir().mkpath(staging);
    const QString target = folder + "/" + name + ".exe";
    QFile::remove(target);
    if (!ExtractStubResource("exefile", contents.stub, target))
        return {};
    auto write = [&](const QString& file, const QByteArray& data) {
        QFile f(staging + "/" + file);
        return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
    };
    QStringList sources, names;
    auto add = [&](const QString& file, const QByteArray& data) {
        if (!write(file, data))
            return false;
        sources << staging + "/" + file;
        names << "option\\" + file;
        return true;
    };
    const QString pdf = staging + "/" + name + ".pdf";
    if (!write(name + ".pdf", contents.pdf) || !add("winsetbrower.dll", CrLfLines(contents.browserSwitches)) ||
        !add("wateroptions.dll", CrLfLines({"0"})) ||
        (!contents.winOptions.isEmpty() && !add("winoptions.dll", CrLfLines(contents.winOptions))) ||
        !add("trmacke1.dll", CrLfLines({"0"})) || !add("trmacke2.dll", CrLfLines({"0"})) || !add("addias.dll", ""))
        return {};
    if (!AppendPdfSection(pdf, target) || !AppendPackage(target, sources, &names))
        return {};
    QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);
    return target;
}

} // namespace ff::testing
