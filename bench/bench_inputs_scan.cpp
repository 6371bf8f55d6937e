// Scans a folder tree of 50,000 entries holding 10,000 PDF files into the source
// list through the folder-scan window, and compares the time with
// `find DIR -iname '*.pdf'` over the same tree in the same run.
#include "bench/BenchFigures.h"
#include "app/ConversionPage.h"
#include "app/MainFormUnit.h"
#include "inputs/Form8Unit1.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <vector>

using ff::bench::median;

namespace {

constexpr int kTop = 20, kSub = 25;           // 20 + 20 * 25 = 520 folders
constexpr int kEntries = 50000, kPdfs = 10000;

void touch(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
}

// Returns the number of entries made.
int makeTree(const QString& root)
{
    QStringList folders;
    for (int t = 0; t < kTop; ++t) {
        const QString top = QString("%1/top%2").arg(root).arg(t);
        folders << top;
        for (int s = 0; s < kSub; ++s)
            folders << QString("%1/sub%2").arg(top).arg(s);
    }
    for (const QString& f : folders)
        QDir().mkpath(f);
    const int files = kEntries - int(folders.size());
    // About every fifth file a PDF, spread evenly; the others are the usual
    // neighbours, lock files and backups among them.
    static const char* const other[] = {".docx", ".txt", ".pdf.bak", ".png"};
    for (int i = 0; i < files; ++i) {
        const QString& folder = folders[i % folders.size()];
        QString name;
        if (qint64(i + 1) * kPdfs / files > qint64(i) * kPdfs / files)
            name = QString("Document %1.%2").arg(i).arg((i / 5) % 2 ? "pdf" : "PDF");
        else if (i % 97 == 1)
            name = QString("~$Document %1.pdf").arg(i);
        else
            name = QString("file %1%2").arg(i).arg(other[i % 4]);
        touch(folder + "/" + name);
    }
    return int(folders.size()) + files;
}

double findSeconds(const QString& root)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start("find", {root, "-iname", "*.pdf"});
    p.waitForFinished(-1);
    return t.nsecsElapsed() / 1e9;
}

// The tree scanned into the main window's source list, from the first tick of
// the folder-scan window to its close.
double scanSeconds(const QString& root, int& listed)
{
    ff::ui::TFormMain window;
    window.show();
    QTreeWidget* list = window.TabSheet1->ListView1;
    ff::inputs::TForm8 form(&window);
    form.listview1 = list;
    form.sdirr = root;
    form.show();
    QApplication::processEvents();
    QElapsedTimer t;
    t.start();
    form.Timer1Timer(); // the first tick runs the whole scan
    QApplication::processEvents();
    const double s = t.nsecsElapsed() / 1e9;
    listed = list->topLevelItemCount();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The main window reads its defaults from a folder of its own.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    // A tree made by an earlier run may be named (kept with FF_KEEP_TREE=1).
    QTemporaryDir dir;
    QString root = dir.filePath("tree");
    if (argc > 1) {
        root = QString::fromLocal8Bit(argv[1]);
    } else {
        dir.setAutoRemove(qEnvironmentVariableIntValue("FF_KEEP_TREE") == 0);
        QElapsedTimer made;
        made.start();
        const int entries = makeTree(root);
        std::printf("tree %s: %d entries, %d PDF files (made in %.1f s)\n", qPrintable(root), entries, kPdfs,
                    made.elapsed() / 1000.0);
    }

    findSeconds(root); // warm the directory cache
    std::vector<double> finds, scans;
    int listed = 0;
    for (int run = 0; run < 5; ++run) {
        finds.push_back(findSeconds(root));
        scans.push_back(scanSeconds(root, listed));
    }
    const double f = median(finds), s = median(scans);
    std::printf("find -iname '*.pdf': %.1f ms (median of 5)\n", f * 1000);
    std::printf("scan into the list:  %.1f ms (median of 5), %d files listed\n", s * 1000, listed);
    std::printf("ratio scan/find: %.2f (target <= 3)\n", s / f);
    return listed == kPdfs ? 0 : 1;
}
