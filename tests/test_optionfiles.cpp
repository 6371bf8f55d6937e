// The option files a conversion writes, line by line, from its settings.
#include "conversion/OptionFiles.h"
#include "platform/Platform.h"
#include "util/UnitCommentfunctions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "tests/support/TestFiles.h"

using namespace ff;
using namespace ff::options;
using namespace ff::format;

namespace {
// Writes the file through fftest::writeFile with a one-byte default body and returns its result.
// Call sites store that result as a settings path, so the file exists before any existence check
// runs.
QString touch(const QString& path, const QByteArray& content = "x") { return fftest::writeFile(path, content); }

// Turns UTF-8 literals into a QStringList, so each expected record reads as a brace list in file
// order.
QStringList lines(std::initializer_list<const char*> l)
{
    QStringList out;
    for (const char* s : l)
        out << QString::fromUtf8(s);
    return out;
}
} // namespace

class TestOptionFiles : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a memo, as a user would type it, with the expected list. Together the rows
    // show that entries are trimmed, blank or whitespace-only lines are dropped, ASCII letters are
    // upper-cased, and a lone \r, a lone \n or \r\n each end an entry.
    void exclusionList_data()
    {
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QStringList>("list");
        QTest::newRow("initial") << "CaptureScreen1.exe\r\nCaptureScreen2.exe" << lines({"CAPTURESCREEN1.EXE", "CAPTURESCREEN2.EXE"});
        QTest::newRow("blanks and case") << "  notepad.exe  \r\n\r\nCalc.EXE" << lines({"NOTEPAD.EXE", "CALC.EXE"});
        QTest::newRow("only blanks") << " \r\n\t\r\n  \n" << QStringList();
        QTest::newRow("mixed breaks") << "a.exe\rb.exe\nc.exe\r\n" << lines({"A.EXE", "B.EXE", "C.EXE"});
        // Only ASCII letters are upper-cased: the é stays lower-case while "diteur.exe" becomes
        // "DITEUR.EXE".
        QTest::newRow("non-ASCII kept") << "\u00e9diteur.exe" << QStringList{QStringLiteral("\u00e9DITEUR.EXE")};
    }
    void exclusionList()
    {
        QFETCH(QString, memo);
        QFETCH(QStringList, list);
        QCOMPARE(ExclusionList(memo), list);
    }

    // Only a dot inside the file name starts an extension, so "/docs.v2/README" has none. Archive
    // names join a fixed folder to the name with a backslash. The image slot gives the stem, Start
    // as 1 and End as 2, and the source extension is kept with its case.
    void namesAndExtensions()
    {
        QCOMPARE(FileExtension(QStringLiteral("/docs/Report.final.pdf")), QStringLiteral(".pdf"));
        QCOMPARE(FileExtension(QStringLiteral("/docs.v2/README")), QString());
        QCOMPARE(BaseName(QStringLiteral("/docs/Report.final.pdf")), QStringLiteral("Report.final"));
        QCOMPARE(ImageArchiveName(ImageSlot::Start, QStringLiteral("/p/logo.JPG")), QStringLiteral("option\\1.JPG"));
        QCOMPARE(ImageArchiveName(ImageSlot::End, QStringLiteral("/p/logo")), QStringLiteral("option\\2"));
        QCOMPARE(FontArchiveName(QStringLiteral("/f/a b.ttf")), QStringLiteral("myfont\\a b.ttf"));
        QCOMPARE(AdditionalArchiveName(QStringLiteral("/x/song.mp3")), QStringLiteral("addi\\song.mp3"));
        QCOMPARE(WinOptions::archiveName(), QStringLiteral("option\\winoptions.dll"));
        QCOMPARE(ImageOptionsRecord({}, ImageSlot::End).archiveName(), QStringLiteral("option\\trmack2.dll"));
        QCOMPARE((FontList{FontList::Kind::ArchiveNames, false, {}}.archiveName()), QStringLiteral("option\\trmacke2.dll"));

        // With default settings apptitleadd is on, so the title is the base name, here
        // "Report.final", followed by the default suffix. With it off, only the suffix remains,
        // still starting with "-".
        ConversionSettings s;
        QCOMPARE(WindowTitle(s, QStringLiteral("/docs/Report.final.pdf")),
                 QStringLiteral("Report.final-you can setup application title here"));
        s.apptitleadd = false;
        QCOMPARE(WindowTitle(s, QStringLiteral("/docs/Report.pdf")), QStringLiteral("-you can setup application title here"));
    }

    // Default settings show each record's smallest form. The watermark and both font lists shrink
    // to a single "0", and the additional-file list has no lines at all.
    void everythingOff()
    {
        ConversionSettings s;
        const QString src = QStringLiteral("/docs/Report.pdf");
        const QStringList excl = ExclusionList(s.excludeapps);
        const QString id = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
        // The document name is "~~~~~" plus the source extension. The 32-character id is written
        // unchanged as the sixth line.
        QCOMPARE(WinSetBrowerRecord(s, src, excl, id).toLines(), lines({"~~~~~.pdf", "0", "0", "0", "0", "0123456789ABCDEF0123456789ABCDEF", "0", "0"}));
        QCOMPARE(WaterOptionsRecord(s).toLines(), lines({"0"}));
        QCOMPARE(WinOptionsRecord(s, src, id).toLines(),
                 lines({"Report-you can setup application title here", "0", "0", "2", "2", "https://www.zelmora.example", "1",
                        "2", "2", "2", "", "0123456789ABCDEF0123456789ABCDEF", "2", "Copyright (C) 2026 Zelmora", "0", "8"}));
        QCOMPARE(FontListRecord(s, FontList::Kind::FileNames).toLines(), lines({"0"}));
        QCOMPARE(FontListRecord(s, FontList::Kind::ArchiveNames).toLines(), lines({"0"}));
        QCOMPARE(AdditionalListRecord(s).toLines(), QStringList());
        QVERIFY(!StartImageInEffect(s) && !EndImageInEffect(s) && !ClosingInEffect(s, excl));
        // An empty line list encodes to no bytes at all, not even a trailing break.
        QCOMPARE(EncodeLines({}), QByteArray());
        QCOMPARE(WinSetBrowerRecord(s, QStringLiteral("/docs/noext"), excl, id).documentName(), QStringLiteral("~~~~~"));
    }

    void richMix()
    {
        QTemporaryDir dir;
        const QString d = dir.path();
        ConversionSettings s;
        s.showimagebefore = true;
        // These files are created inside the temporary directory so that the existence checks
        // behind StartImageInEffect, EndImageInEffect and CarriedFonts succeed.
        s.showimagebeforedetails.imagefile = touch(d + QStringLiteral("/img/logo.JPG"));
        s.showimagebeforedetails.transparentapperar = true;
        s.showimagebeforedetails.Autocloseafter.text = QStringLiteral("7");
        s.showimageafter = true;
        s.showimageafterdetails.imagefile = touch(d + QStringLiteral("/img/end"));
        s.showimageafterdetails.notAutocloseafter = true;
        s.showimageafterdetails.transparentdisapperar = true;
        s.showimageafterdetails.Autocloseafter.text = QStringLiteral("abc"); // written as typed
        s.allowapprun = true;
        s.excludeapps = QStringLiteral(" notepad.exe \r\n\r\nCalc.EXE");
        s.checktimes = 11;
        s.embedfonts = true;
        // Two existing files share the name Same.ttf, and the middle path is never created.
        // CarriedFonts keeps only the two that exist, and the lists below write the shared name
        // twice without merging it.
        s.fontfiles = {touch(d + QStringLiteral("/f1/Same.ttf")), d + QStringLiteral("/gone.ttf"), touch(d + QStringLiteral("/f2/Same.ttf"))};
        s.packageadditionalfiles = true;
        // The first path is never created yet still appears in the additional list, so that list
        // is built without an existence check.
        s.additionalfiles = {d + QStringLiteral("/never/checked.mp3"), touch(d + QStringLiteral("/a/b.txt"))};
        s.apptitleadd = false;
        s.apptitle = QStringLiteral("Manual");
        s.Maximumprint = 3;
        s.allowprint = true;
        s.allowopenwebsite = true;
        s.allowshowprintbutton = true;
        s.allowshownavigatebutton = true;
        // The surrounding spaces are gone by the time the address reaches the eleventh line of
        // WinOptions.
        s.avigatebuttontext = QStringLiteral("  https://example.org/x  ");
        s.allowfullscreen = true;
        s.disableprckey = true;
        s.pdfopenmode = -1;
        s.outlinefontsize = 12;
        s.statustext = QString();

        const QStringList excl = ExclusionList(s.excludeapps);
        const QString id = QStringLiteral("FEDCBA9876543210FEDCBA9876543210");
        // The extension is copied with its case, so ".PDF" stays upper-case in the document name.
        QCOMPARE(WinSetBrowerRecord(s, QStringLiteral("/x/a.PDF"), excl, id).toLines(), lines({"~~~~~.PDF", "0", "1", "1", "0", "FEDCBA9876543210FEDCBA9876543210", "0", "1"}));
        QCOMPARE(WinOptionsRecord(s, QStringLiteral("/x/a.PDF"), id).toLines(),
                 lines({"Manual", "3", "0", "1", "1", "https://www.zelmora.example", "2", "1", "1", "1", "https://example.org/x",
                        "FEDCBA9876543210FEDCBA9876543210", "1", "", "-1", "12"}));
        QCOMPARE(ImageOptionsRecord(s.showimagebeforedetails, ImageSlot::Start).toLines(), lines({"option\\1.JPG", "1", "1", "7", "0", "0"}));
        QCOMPARE(ImageOptionsRecord(s.showimageafterdetails, ImageSlot::End).toLines(), lines({"option\\2", "0", "0", "abc", "1", "1"}));
        QCOMPARE(AppListRecord(excl).toLines(), lines({"NOTEPAD.EXE", "CALC.EXE"}));
        QCOMPARE(AppTimeRecord(s).toLines(), lines({"11"}));
        QCOMPARE(CarriedFonts(s).size(), 2);
        QCOMPARE(FontListRecord(s, FontList::Kind::FileNames).toLines(), lines({"1", "Same.ttf", "Same.ttf"}));
        QCOMPARE(FontListRecord(s, FontList::Kind::ArchiveNames).toLines(), lines({"1", "myfont\\Same.ttf", "myfont\\Same.ttf"}));
        QCOMPARE(AdditionalListRecord(s).toLines(), lines({"addi\\checked.mp3", "addi\\b.txt"}));

        // Fonts on but none exists: the single line "1".
        s.fontfiles = {d + QStringLiteral("/gone.ttf")};
        QCOMPARE(FontListRecord(s, FontList::Kind::ArchiveNames).toLines(), lines({"1"}));

        // The navigate address of only spaces: line 8 "2", line 11 empty, the field left empty.
        s.avigatebuttontext = QStringLiteral("   ");
        // TrimNavigateAddress changes the settings in place, so a whitespace-only address becomes
        // empty.
        TrimNavigateAddress(s);
        QCOMPARE(s.avigatebuttontext, QString());
        const WinOptions win = WinOptionsRecord(s, QStringLiteral("/x/a.pdf"), id);
        QVERIFY(!win.navigateButton);
        QCOMPARE(win.navigateAddress, QString());
        QCOMPARE(WinOptions::fromLines(win.toLines()).navigateButton, false); // written "2"

        // A start image that was deleted before converting is not in effect.
        QFile::remove(s.showimagebeforedetails.imagefile);
        QVERIFY(!StartImageInEffect(s));
        QVERIFY(!WinSetBrowerRecord(s, QStringLiteral("/x/a.pdf"), excl, id).startImage);
    }

    // Type 1 writes the full text form. Type 2 writes the image form only while the image file
    // exists; otherwise the form is None and the record is just "0".
    void watermarkForms()
    {
        QTemporaryDir dir;
        ConversionSettings s;
        s.watertype = 1;
        s.waterleft1.text = QStringLiteral("12x"); // as typed
        s.waterbacktransparent = true;
        // The cast keeps the bit pattern, and the record shows it as eight upper-case hex digits,
        // "FF000005".
        s.watercolor = int32_t(0xFF000005);
        s.waterstringlocation = 1;
        s.waterstringlocationher = -1;
        s.waterstringlocationver = 2;
        QCOMPARE(WaterOptionsRecord(s).toLines(),
                 lines({"1", "https://www.zelmora.example", "Please input your watermark here!", "12x", "0", "275", "28", "1",
                        "00808000FFFFFFEC000F006000110006Tahoma", "FF000005", "1", "0", "-1", "2"}));

        s.watertype = 2;
        s.waterimagefile = dir.path() + QStringLiteral("/mark.png");
        QCOMPARE(WatermarkFormOf(s), WaterOptions::Form::None); // image does not exist
        QCOMPARE(WaterOptionsRecord(s).toLines(), lines({"0"}));
        touch(s.waterimagefile);
        // setPosition(40) fills the text with "40". The empty top text is written as an empty line
        // rather than a number.
        s.waterleft2.setPosition(40);
        s.watertop2.text = QStringLiteral("");
        QCOMPARE(WaterOptionsRecord(s).toLines(), lines({"2", "https://www.zelmora.example", "40", "", "100"}));
    }

    // A title with a line break, as a defaults file can hold it, shifts no
    // later line: the player still reads printing, the buttons and the addresses.
    void lineBreakInTitle()
    {
        QTemporaryDir dir;
        ConversionSettings s;
        s.apptitleadd = false;
        s.apptitle = QStringLiteral("A\nB");
        s.allowprint = true;
        s.statustext = QStringLiteral("one\r\ntwo");
        const QString path = dir.path() + QStringLiteral("/winoptions.dll");
        const WinOptions record = WinOptionsRecord(s, QStringLiteral("/x/a.pdf"), QStringLiteral("ID"));
        // WriteOptionFile ends every line with \r\n.
        WriteOptionFile(path, record.toLines());
        const QByteArray bytes = fftest::readFile(path);
        // Equal counts of "\r\n" and '\n' mean no bare line feed survives. Sixteen breaks match
        // the sixteen lines of the record, because each break inside a value became a single
        // space.
        QCOMPARE(bytes.count("\r\n"), 16);
        QCOMPARE(bytes.count('\n'), 16);
        QVERIFY(bytes.startsWith("A B\r\n0\r\n0\r\n1\r\n2\r\n"));
        // OptionFileLines splits the bytes back into lines, and fromLines reads each field from
        // its fixed position.
        const WinOptions back = WinOptions::fromLines(OptionFileLines(bytes));
        QCOMPARE(back.title, QStringLiteral("A B"));
        QCOMPARE(back.statusText, QStringLiteral("one two"));
        QVERIFY(back.allowPrint && !back.navigateButton && !back.openAddressOnClose);
        QCOMPARE(back.printCountKey, QStringLiteral("ID"));
    }

    void encodingAndFile()
    {
        // Every line gets \r\n, including empty ones and the last.
        QCOMPARE(EncodeLines(lines({"a", "", "b"})), QByteArray("a\r\n\r\nb\r\n"));
        const int old = platform::activeCodePage();
        // Text is encoded in the active code page. Under 1252, é and € each become one byte, and
        // the character that has no mapping becomes '?'. The old page is restored afterwards so
        // later tests keep their own encoding.
        platform::setActiveCodePage(platform::CP_1252);
        QCOMPARE(EncodeLines({QStringLiteral("\u00e9\u20ac\u4e2d")}), QByteArray("\xe9\x80?\r\n"));
        platform::setActiveCodePage(old);

        QTemporaryDir dir;
        const QString path = dir.path() + QStringLiteral("/addias.dll");
        touch(path, "old content");
        // An empty line list truncates the existing file to zero bytes instead of leaving the old
        // content.
        WriteOptionFile(path, {});
        QCOMPARE(QFileInfo(path).size(), 0);
        // A missing parent directory is not created: the write throws IoError.
        QVERIFY_THROWS_EXCEPTION(IoError, WriteOptionFile(dir.path() + QStringLiteral("/no/such/x.dll"), {QStringLiteral("1")}));
    }
};

// Runs the test class without creating a GUI application.
QTEST_GUILESS_MAIN(TestOptionFiles)
#include "test_optionfiles.moc"
