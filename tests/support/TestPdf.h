#pragma once
// Small, well-formed PDF documents made on the spot for tests, benchmarks and
// screenshots: text pages, an outline, links, optional incompressible images.
#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace ff::testing {

struct TestPdfLayout {
    int pages = 5;
    QSizeF pageSize{612, 792};  // points
    bool outline = true;        // "Chapter n" per page, a nested "Section 1.1"
    bool links = true;          // page 1 links to the last page, page 2 to a web address
    QString linkAddress = QStringLiteral("https://example.com/docs");
    qint64 imageBytesPerPage = 0; // raw RGB noise drawn on every page
    QString lastPageNote;         // a line of its own on the last page only
    QString bodyFont;           // set: the body text names this TrueType font, not embedded
    QString fileLink;           // set: all of page 1 is a link that launches this file name
};

QByteArray MakeTestPdf(const TestPdfLayout& layout);

} // namespace ff::testing
