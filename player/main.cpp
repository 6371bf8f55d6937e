// The player: reads the package carried at the end of its own file and shows
// the document.
#include "conversion/PackageReader.h"
#include "platform/Platform.h"
#include "platform/WindowIcon.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QVBoxLayout>
#include <QWidget>
#include <poppler-qt6.h>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ff::PackageReader reader;
    const QString self = QCoreApplication::applicationFilePath();
    QByteArray pdf;
    QString error;
    if (!reader.open(self))
        error = reader.errorString();
    else if (pdf = reader.readPdf(); pdf.isNull())
        error = reader.errorString();
    // Our resources end where the image ends: before the PDF in an output, at the end of a bare player.
    app.setWindowIcon(ff::platform::loadOwnWindowIcon(self, reader.stubSize() > 0 ? reader.stubSize() : -1));

    // Scripted runs ask for a report of what was read instead of a window.
    const QString report = qEnvironmentVariable("FOLIOFORGE_PLAYER_REPORT");
    if (!report.isEmpty()) {
        QFile out(report);
        if (!out.open(QIODevice::WriteOnly))
            return 3;
        if (!error.isEmpty()) {
            out.write("error " + error.toUtf8() + "\n");
            out.write("icon " + ff::platform::iconFingerprint(app.windowIcon()) + "\n");
            return 1;
        }
        out.write("pdf " + QByteArray::number(pdf.size()) + " " +
                  QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex() + "\n");
        for (const auto& e : reader.entries()) {
            const QByteArray data = reader.read(e);
            out.write("entry " + e.name.toUtf8() + " " + QByteArray::number(data.size()) + " " +
                      QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex() + "\n");
        }
        out.write("icon " + ff::platform::iconFingerprint(app.windowIcon()) + "\n");
        return 0;
    }

    std::unique_ptr<Poppler::Document> doc;
    if (error.isEmpty()) {
        doc = Poppler::Document::loadFromData(pdf);
        if (!doc || doc->isLocked())
            error = QObject::tr("The document could not be opened.");
    }
    if (!error.isEmpty()) {
        QMessageBox::critical(nullptr, QObject::tr("Viewer"), error);
        return 1;
    }
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* page = new QLabel;
    if (auto p = doc->page(0))
        page->setPixmap(QPixmap::fromImage(p->renderToImage(96, 96)));
    layout->addWidget(page);
    w.setWindowTitle(QFileInfo(self).completeBaseName());
    w.show();
    return app.exec();
}
