/*
 * Writes PDF files byte by byte. Writer hands out object numbers up front, so pages, fonts and
 * outline items can refer to each other before their bodies exist. Each body is then written once,
 * with its byte offset recorded for the cross-reference table. MakeTestPdf drives a Writer through
 * the fonts, the per-page objects, the page tree, the optional outline and the catalog.
 * pageContent fills each page's stream with a coloured band, headings, word lines seeded by page
 * number, an optional image and a page number. finish runs last and lists the offsets of all
 * reserved ids.
 */
#include "tests/support/TestPdf.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QVector>

namespace ff::testing {

namespace {

class Writer {
public:
    // Ids are 1-based: the first reserve returns 1, and object and stream store offsets at id - 1.
    int reserve() { m_offsets.append(-1); return int(m_offsets.size()); }
    void object(int id, const QByteArray& body)
    {
        // The offset is taken before appending, because the cross-reference entry must point at
        // the start of the "id 0 obj" line.
        m_offsets[id - 1] = m_out.size();
        m_out += QByteArray::number(id) + " 0 obj\n" + body + "\nendobj\n";
    }
    void stream(int id, const QByteArray& dict, const QByteArray& data)
    {
        m_offsets[id - 1] = m_out.size();
        // /Length is taken from data.size(), so binary data goes in raw with no escaping.
        m_out += QByteArray::number(id) + " 0 obj\n<<" + dict + " /Length " + QByteArray::number(data.size()) +
                 ">>\nstream\n";
        m_out += data;
        m_out += "\nendstream\nendobj\n";
    }
    QByteArray finish(int root)
    {
        const qsizetype xref = m_out.size();
        // Entry 0 is the head of the free list. Each following entry is one fixed 20-byte line per
        // reserved id, in id order. Example: three objects give "xref\n0 3+1", that is "0 4", and
        // /Size 4.
        m_out += "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
        for (qint64 off : m_offsets)
            m_out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
        m_out += "trailer\n<< /Size " + QByteArray::number(m_offsets.size() + 1) + " /Root " + ref(root) +
                 " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return m_out;
    }
    static QByteArray ref(int id) { return QByteArray::number(id) + " 0 R"; }
    QByteArray m_out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";

private:
    QVector<qint64> m_offsets;
};

// Always two fixed decimals, so 792 becomes 792.00 and no coordinate is written with an exponent.
QByteArray num(double v) { return QByteArray::number(v, 'f', 2); }

QByteArray escape(const QString& s)
{
    QByteArray b = s.toLatin1();
    // Backslashes are doubled first, so the backslashes added before parentheses are not doubled
    // again; the result is wrapped as a literal string.
    b.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
    return "(" + b + ")";
}

// The body lines are drawn at random from these words.
const QStringList kWords = {
    "the", "viewer", "shows", "every", "page", "of", "this", "document", "in", "one", "continuous", "column",
    "while", "only", "visible", "pages", "are", "rendered", "reading", "notes", "chapter", "section", "report",
    "figures", "and", "tables", "follow", "measured", "results", "with", "a", "short", "summary", "for", "each",
    "part", "before", "next", "topic", "begins", "clear", "layout", "keeps", "text", "easy", "to", "read"};

// y walks down from the top in points. Body lines stop above bottom, which is 80, or 100 + imageH
// with an image, and they stop after 60 lines at most.
QByteArray pageContent(int page, int pages, QSizeF size, bool withImage, double imageH, quint32 seed,
                       const QString& note)
{
    QRandomGenerator rng(seed);
    const double w = size.width(), h = size.height();
    QByteArray c;
    // Coloured head band and a rule under it.
    const double hue[3][3] = {{0.16, 0.38, 0.62}, {0.62, 0.24, 0.18}, {0.20, 0.52, 0.30}};
    // The band colour cycles every three pages: pages 0 and 3 share the first row.
    const auto& col = hue[page % 3];
    c += num(col[0]) + " " + num(col[1]) + " " + num(col[2]) + " rg 0 " + num(h - 90) + " " + num(w) + " 90 re f\n";
    c += "BT /F2 26 Tf 1 1 1 rg 56 " + num(h - 60) + " Td " + escape(QStringLiteral("Chapter %1").arg(page + 1)) +
         " Tj ET\n";
    c += "BT /F1 10 Tf 1 1 1 rg 56 " + num(h - 80) + " Td " +
         escape(QStringLiteral("Folioforge sample document - %1 pages").arg(pages)) + " Tj ET\n";
    double y = h - 130;
    c += "BT /F2 14 Tf 0.1 0.1 0.1 rg 56 " + num(y) + " Td " + escape(QStringLiteral("Section %1.1").arg(page + 1)) +
         " Tj ET\n";
    y -= 24;
    const double bottom = withImage ? 80 + imageH + 20 : 80;
    int lineNo = 0;
    // Example: a 792-point page without an image starts lines at y 638, drops 15 per line and a
    // further 10 after every seventh line, and fits 35 lines before y falls to 80 or below.
    while (y > bottom && lineNo < 60) {
        QStringList words;
        int len = 0;
        // Words are added until the running length, each word plus one space, reaches 80, so a
        // line runs to 80 characters or a little more.
        while (len < 80) {
            const QString wd = kWords[int(rng.bounded(kWords.size()))];
            words << wd;
            len += int(wd.size()) + 1;
        }
        // Only the very first word on the page is capitalised.
        if (lineNo == 0)
            words[0][0] = words[0][0].toUpper();
        c += "BT /F1 11 Tf 0.15 0.15 0.15 rg 56 " + num(y) + " Td " + escape(words.join(' ')) + " Tj ET\n";
        y -= 15;
        if (++lineNo % 7 == 0)
            y -= 10; // paragraph break
    }
    // The note sits at y 60, below the lowest body line, which always stays above 80.
    if (!note.isEmpty())
        c += "BT /F1 11 Tf 0.15 0.15 0.15 rg 56 60 Td " + escape(note) + " Tj ET\n";
    if (withImage)
        c += "q " + num(w - 112) + " 0 0 " + num(imageH) + " 56 80 cm /Im1 Do Q\n";
    c += "BT /F1 9 Tf 0.4 0.4 0.4 rg " + num(w / 2 - 10) + " 40 Td " + escape(QString::number(page + 1)) +
         " Tj ET\n";
    return c;
}

} // namespace

QByteArray MakeTestPdf(const TestPdfLayout& layout)
{
    Writer pdf;
    // A page count of zero or below still yields one page.
    const int pages = std::max(1, layout.pages);
    // Reservation order fixes the ids: catalog 1, page tree 2, regular font 3, bold font 4,
    // outline root 5 if present, and then per page a page id, a content id and an optional image
    // id.
    const int catalog = pdf.reserve(), pagesObj = pdf.reserve(), fontRegular = pdf.reserve(),
              fontBold = pdf.reserve();
    const int outlines = layout.outline ? pdf.reserve() : 0;
    QVector<int> pageIds, contentIds, imageIds;
    for (int i = 0; i < pages; ++i) {
        pageIds.append(pdf.reserve());
        contentIds.append(pdf.reserve());
        // 0 means no image, which is possible because real ids start at 1.
        imageIds.append(layout.imageBytesPerPage > 0 ? pdf.reserve() : 0);
    }
    const double w = layout.pageSize.width(), h = layout.pageSize.height();

    if (layout.bodyFont.isEmpty()) {
        pdf.object(fontRegular, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    } else {
        // A font the document names but does not carry: the viewer finds it on the system.
        const int descriptor = pdf.reserve();
        const QByteArray name = "/" + layout.bodyFont.toLatin1();
        // All 95 codes from 32 to 126 get the same width of 600.
        pdf.object(fontRegular, "<< /Type /Font /Subtype /TrueType /BaseFont " + name +
                                    " /FirstChar 32 /LastChar 126 /Widths [" + QByteArray("600 ").repeated(95) +
                                    "] /Encoding /WinAnsiEncoding /FontDescriptor " + Writer::ref(descriptor) + " >>");
        pdf.object(descriptor, "<< /Type /FontDescriptor /FontName " + name +
                                   " /Flags 32 /FontBBox [0 -200 600 800] /ItalicAngle 0 /Ascent 800 /Descent -200"
                                   " /CapHeight 700 /StemV 80 >>");
    }
    pdf.object(fontBold, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >>");

    // Image size: 3 bytes a pixel, 1000 pixels a row.
    const int imgW = 1000;
    // Rows are chosen so a page's image holds about imageBytesPerPage bytes, with at least one
    // row. Example: 3,000,000 bytes / 3000 gives 1000 rows.
    const int imgH = layout.imageBytesPerPage > 0 ? int(std::max<qint64>(1, layout.imageBytesPerPage / (3 * imgW))) : 0;
    // The drawn height keeps the pixel aspect across the inset width but never exceeds h / 2.5.
    // Example: at 612x792 with 1000 rows, min(316.8, 500) gives 316.8.
    const double imageH = imgH ? std::min(h / 2.5, (w - 112) * imgH / imgW) : 0;

    for (int i = 0; i < pages; ++i) {
        QByteArray annots;
        // On page 1 a whole-page launch link takes precedence over the internal link. Page 2 still
        // gets the web link whenever links is set, even when fileLink is also set.
        if (!layout.fileLink.isEmpty() && i == 0) {
            annots = " /Annots [<< /Type /Annot /Subtype /Link /Rect [0 0 " + num(w) + " " + num(h) +
                     "] /Border [0 0 0] /A << /S /Launch /F " + escape(layout.fileLink) + " >> >>]";
        } else if (layout.links && i == 0 && pages > 1) {
            // Jumps to the top of the last page; this link is only added when there is more than
            // one page.
            annots = " /Annots [<< /Type /Annot /Subtype /Link /Rect [56 " + num(h - 150) + " 300 " + num(h - 120) +
                     "] /Border [0 0 0] /Dest [" + Writer::ref(pageIds.last()) + " /XYZ 0 " + num(h) + " 0] >>]";
        } else if (layout.links && i == 1) {
            annots = " /Annots [<< /Type /Annot /Subtype /Link /Rect [56 " + num(h - 150) + " 300 " + num(h - 120) +
                     "] /Border [0 0 0] /A << /S /URI /URI " + escape(layout.linkAddress) + " >> >>]";
        }
        QByteArray resources = "/Resources << /Font << /F1 " + Writer::ref(fontRegular) + " /F2 " +
                               Writer::ref(fontBold) + " >>";
        if (imageIds[i])
            resources += " /XObject << /Im1 " + Writer::ref(imageIds[i]) + " >>";
        resources += " >>";
        pdf.object(pageIds[i], "<< /Type /Page /Parent " + Writer::ref(pagesObj) + " /MediaBox [0 0 " + num(w) + " " +
                                   num(h) + "] " + resources + " /Contents " + Writer::ref(contentIds[i]) + annots +
                                   " >>");
        // The content seed is page index + 1, so a given layout always yields the same text. Only
        // the last page receives the note.
        pdf.stream(contentIds[i], "", pageContent(i, pages, layout.pageSize, imageIds[i] != 0, imageH, quint32(i + 1),
                                                i == pages - 1 ? layout.lastPageNote : QString()));
        if (imageIds[i]) {
            // Raw RGB needs width * height * 3 bytes. Seeding with 1000 + i makes the images
            // differ between pages but repeat across runs.
            QByteArray noise(qsizetype(imgW) * imgH * 3, '\0');
            QRandomGenerator rng(quint32(1000 + i));
            rng.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
            pdf.stream(imageIds[i],
                       " /Type /XObject /Subtype /Image /Width " + QByteArray::number(imgW) + " /Height " +
                           QByteArray::number(imgH) + " /ColorSpace /DeviceRGB /BitsPerComponent 8",
                       noise);
        }
    }
    QByteArray kids;
    for (int id : pageIds)
        kids += Writer::ref(id) + " ";
    // The page tree is written after the pages that reference it; the order of objects in the file
    // does not matter because the xref gives each offset.
    pdf.object(pagesObj, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");

    if (layout.outline) {
        // One item per page; the first has a child pointing half-way down page 1.
        QVector<int> items;
        // Outline item ids are reserved only now, so they come after every page object.
        for (int i = 0; i < pages; ++i)
            items.append(pdf.reserve());
        const int child = pdf.reserve();
        for (int i = 0; i < pages; ++i) {
            QByteArray d = "<< /Title " + escape(QStringLiteral("Chapter %1").arg(i + 1)) + " /Parent " +
                           Writer::ref(outlines) + " /Dest [" + Writer::ref(pageIds[i]) + " /XYZ 0 " + num(h) + " 0]";
            if (i > 0)
                d += " /Prev " + Writer::ref(items[i - 1]);
            if (i + 1 < pages)
                d += " /Next " + Writer::ref(items[i + 1]);
            // Only the first item gets a child, with /Count 1 marking it open with one visible
            // descendant.
            if (i == 0)
                d += " /First " + Writer::ref(child) + " /Last " + Writer::ref(child) + " /Count 1";
            pdf.object(items[i], d + " >>");
        }
        pdf.object(child, "<< /Title (Section 1.1) /Parent " + Writer::ref(items[0]) + " /Dest [" +
                              Writer::ref(pageIds[0]) + " /XYZ 0 " + num(h / 2) + " 0] >>");
        // /Count pages + 1 counts every top item plus the single child.
        pdf.object(outlines, "<< /Type /Outlines /First " + Writer::ref(items.first()) + " /Last " +
                                 Writer::ref(items.last()) + " /Count " + QByteArray::number(pages + 1) + " >>");
    }
    pdf.object(catalog, "<< /Type /Catalog /Pages " + Writer::ref(pagesObj) +
                            (layout.outline ? " /Outlines " + Writer::ref(outlines) + " /PageMode /UseOutlines" : "") +
                            " >>");
    // The catalog took id 1 first but is written last; finish names it as /Root in the trailer.
    return pdf.finish(catalog);
}

} // namespace ff::testing
