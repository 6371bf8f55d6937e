/*
 * Checks the text form of a font record, in which fixed-width hex fields are followed by the name.
 * FontToDescriptor writes that form and DescriptorToFont reads it back into an existing record,
 * and the tests also cover the mapping to and from QFont and QColor. DescriptorToFont changes the
 * record one field at a time, so a bad field leaves the earlier fields already applied.
 */
#include "settings/FontDescriptor.h"

#include <QtTest>

using namespace ff;

class TestFontDescriptor : public QObject {
    Q_OBJECT
private slots:
    void writesExample()
    {
        // The height -20 is written as FFFFFFEC, its 32-bit two's complement, and size 15 and 96
        // ppi appear as 000F and 0060. The last four hex digits, 0006, give the name's length.
        FontRecord f{0x00808000, -20, 15, 96, 0, 1, 1, "Tahoma"};
        QCOMPARE(FontToDescriptor(f), QString("00808000FFFFFFEC000F006000110006Tahoma"));
    }
    void apply_data()
    {
        QTest::addColumn<QString>("descriptor");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("ppi");
        QTest::addColumn<QString>("name");
        QTest::newRow("example") << "00808000FFFFFFEC000F006000110006Tahoma" << -20 << 15 << 96 << "Tahoma";
        // Hex digits are read in either case.
        QTest::newRow("lower case") << "00808000ffffffec000f006000110006Tahoma" << -20 << 15 << 96 << "Tahoma";
        // When size and height disagree, height follows from size: 10 points at 96 ppi yields -13
        // in place of the stored -20.
        QTest::newRow("size beats height") << "00808000FFFFFFEC000A006000110006Tahoma" << -13 << 10 << 96 << "Tahoma";
        // The ppi field is read as stored, here 0078 giving 120, and the height is still left at
        // -20.
        QTest::newRow("ppi recorded after") << "00808000FFFFFFEC000F007800110006Tahoma" << -20 << 15 << 120 << "Tahoma";
        // The length field decides how much of the name is taken: 0002 keeps "Ta", and a length
        // past the end takes all that is there.
        QTest::newRow("trailing ignored") << "00808000FFFFFFEC000F006000110002Tahoma" << -20 << 15 << 96 << "Ta";
        QTest::newRow("length past end") << "00808000FFFFFFEC000F0060001100FFTahoma" << -20 << 15 << 96 << "Tahoma";
    }
    void apply()
    {
        QFETCH(QString, descriptor);
        QFETCH(int, height);
        QFETCH(int, size);
        QFETCH(int, ppi);
        QFETCH(QString, name);
        FontRecord f;
        // The name is preset to Arial so that a row which took no name would show up.
        f.name = "Arial";
        DescriptorToFont(descriptor, f);
        QCOMPARE(f.colour, 0x00808000);
        QCOMPARE(f.height, height);
        QCOMPARE(f.size, size);
        QCOMPARE(f.pixelsPerInch, ppi);
        QCOMPARE(f.charset, 1);
        QCOMPARE(f.style, 1);
        QCOMPARE(f.name, name);
    }
    void refusesBadInput()
    {
        FontRecord f;
        f.name = "Arial";
        const FontRecord before = f;
        try {
            DescriptorToFont("00808000FFFFFFEC000F006000110000", f);
            QFAIL("no error");
        } catch (const FontFormatError& e) {
            QCOMPARE(QString(e.what()), QString("Error Font Format String"));
        }
        // A length of zero with no name after it throws before anything is applied, so the record
        // is unchanged.
        QCOMPARE(f, before);
        // A bad field stops there; colour and height were applied already.
        QVERIFY_THROWS_EXCEPTION(FontFormatError, DescriptorToFont("00808000FFFFFFECzz0F006000110006Tahoma", f));
        QCOMPARE(f.colour, 0x00808000);
        QCOMPARE(f.height, -20);
        QCOMPARE(f.name, QString("Arial"));
    }
    void qfontMapping()
    {
        // Style 1 | 2 maps to a font that is both bold and italic.
        const FontRecord f{0x00808000, -20, 15, 96, 0, 1, 1 | 2, "Tahoma"};
        const QFont q = ToQFont(f);
        QCOMPARE(q.pointSize(), 15);
        QVERIFY(q.bold() && q.italic() && !q.underline());
        QCOMPARE(ToQColor(f.colour), QColor(0x00, 0x80, 0x80)); // teal: red lowest
        FontRecord back{0, 0, 0, 96, 0, 1, 0, "Arial"};
        // Feeding the QFont and colour back into a blank record must rebuild the original, height
        // included.
        ApplyQFont(q, ToQColor(f.colour), back);
        QCOMPARE(back, f);
    }
};

QTEST_GUILESS_MAIN(TestFontDescriptor)
#include "test_fontdescriptor.moc"
