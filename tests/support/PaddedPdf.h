#pragma once
// A well-formed one-page PDF of a chosen size, made fast: the bulk is an
// unused stream of incompressible bytes, which no reader ever decodes.
#include "tests/support/TestFiles.h"

#include <QByteArray>
#include <QVector>

namespace ff::testing {

inline QByteArray paddedPdf(qsizetype size = 0, quint32 seed = 7)
{
    QByteArray out = "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n";
    QVector<qsizetype> offsets;
    auto object = [&](const QByteArray& body) {
        offsets.append(out.size());
        out += QByteArray::number(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    const qsizetype padding = std::max<qsizetype>(0, size - 400);
    object("<< /Length " + QByteArray::number(padding) + " >>\nstream\n" + randomBytes(padding, seed) + "\nendstream");
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype off : offsets)
        out += QByteArray::number(off).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace ff::testing
