// The option-file records: the lines each writes, read back to the same lines,
// and the fallbacks the player takes for lines that are missing or malformed.
#include "format/OptionRecords.h"
#include "platform/Platform.h"

#include <QtTest>

using namespace ff;
using namespace ff::format;

namespace {

using Reader = std::function<QStringList(const QStringList&)>;

// Lines -> record -> lines, for each file.
template <class Record>
Reader plain()
{
    // Round trip through a record type's own fromLines and toLines.
    return [](const QStringList& l) { return Record::fromLines(l).toLines(); };
}
Reader image(ImageSlot slot)
{
    // Image options are read for a given slot, so the slot is bound into the reader.
    return [slot](const QStringList& l) { return ImageOptions::fromLines(l, slot).toLines(); };
}
Reader fonts(FontList::Kind kind)
{
    // Font lists read according to their kind, file names or archive names, so the kind is bound
    // in.
    return [kind](const QStringList& l) { return FontList::fromLines(l, kind).toLines(); };
}

// A 32-character hex id, used wherever a record holds a key.
const QString kId = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");

// A winoptions.dll with every line holding a value of its own.
QStringList fullWinOptions()
{
    // Every field is set away from its default, so a field lost on the way back shows up as a
    // difference.
    WinOptions w;
    w.title = QStringLiteral("Report-my title");
    w.maxPrints = 3;
    w.allowPrint = true;
    w.openAddressOnClose = true;
    w.closeAddress = QStringLiteral("example.org/bye");
    w.navigateButton = true;
    w.fullScreenButtons = true;
    w.blockScreenCopies = true;
    w.navigateAddress = QStringLiteral("https://example.com/nav");
    w.printCountKey = kId;
    w.statusText = QStringLiteral("Status");
    w.openMode = 1;
    w.outlineFontSize = 11;
    return w.toLines();
}

QStringList textWatermark()
{
    // A text-form watermark: the first line selects the form and the ninth holds a font
    // descriptor.
    return {"1", "https://example.com", "Draft", "12", "34", "275", "28", "1", "00808000FFFFFFEC000F006000110006Tahoma",
            "FF000005", "1", "0", "2", "1"};
}

QStringList with(QStringList lines, int line, const QString& value)
{
    // The list is taken by value, so the caller's copy stays as it was.
    lines[line] = value;
    return lines;
}

} // namespace

// Lets addColumn and QFETCH hold the std::function readers.
Q_DECLARE_METATYPE(Reader)

class TestFormat : public QObject {
    Q_OBJECT
private slots:
    // encoding() switches the active code page, so it is reset after each test to keep the others
    // on UTF-8.
    void cleanup() { platform::setActiveCodePage(platform::CP_UTF8); }

    void linesReadBackToTheSameLines_data()
    {
        // Rows include values that do not parse. Records keep such lines as typed, so even those
        // must come back unchanged.
        QTest::addColumn<Reader>("reader");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("winsetbrower") << plain<WinSetBrower>()
                                      << QStringList{"~~~~~.pdf", "0", "1", "0", "0", kId, "0", "1"};
        QTest::newRow("winsetbrower, no extension") << plain<WinSetBrower>()
                                                    << QStringList{"~~~~~", "0", "0", "1", "0", kId, "0", "0"};
        QTest::newRow("wateroptions none") << plain<WaterOptions>() << QStringList{"0"};
        QTest::newRow("wateroptions text") << plain<WaterOptions>() << textWatermark();
        // "12x", "-3", "x" and empty fields do not read as usable numbers but are written back
        // exactly as they came.
        QTest::newRow("wateroptions text as typed")
            << plain<WaterOptions>()
            << QStringList{"1", "", "", "12x", "", "-3", "x", "0", "", "00000000", "0", "1", "-1", "-1"};
        QTest::newRow("wateroptions image") << plain<WaterOptions>()
                                            << QStringList{"2", "https://example.com", "40", "abc", "100"};
        QTest::newRow("winoptions") << plain<WinOptions>() << fullWinOptions();
        QTest::newRow("winoptions, all off")
            << plain<WinOptions>()
            << QStringList{"", "0", "0", "2", "2", "", "2", "2", "2", "2", "", kId, "1", "", "-1", "100"};
        QTest::newRow("trmack1") << image(ImageSlot::Start) << QStringList{"option\\1.JPG", "1", "1", "7", "0", "0"};
        // The end slot keeps a name without an extension and "abc" where a number would go.
        QTest::newRow("trmack2") << image(ImageSlot::End) << QStringList{"option\\2", "0", "0", "abc", "1", "1"};
        QTest::newRow("trmacke1") << fonts(FontList::Kind::FileNames) << QStringList{"1", "A.ttf", "b c.otf"};
        QTest::newRow("trmacke1, off") << fonts(FontList::Kind::FileNames) << QStringList{"0"};
        // Duplicate archive names are kept rather than merged.
        QTest::newRow("trmacke2") << fonts(FontList::Kind::ArchiveNames)
                                  << QStringList{"1", "myfont\\A.ttf", "myfont\\A.ttf"};
        QTest::newRow("addias") << plain<AdditionalList>() << QStringList{"addi\\song.mp3", "addi\\b.txt"};
        // An empty list writes no lines at all.
        QTest::newRow("addias, empty") << plain<AdditionalList>() << QStringList{};
        QTest::newRow("applists") << plain<AppList>() << QStringList{"NOTEPAD.EXE", "CALC.EXE"};
        QTest::newRow("apptime") << plain<AppTime>() << QStringList{"20"};
    }
    void linesReadBackToTheSameLines()
    {
        QFETCH(Reader, reader);
        QFETCH(QStringList, lines);
        // The lines are checked first on their own, then encoded to bytes and split again.
        QCOMPARE(reader(lines), lines);
        // And through the file's bytes.
        QCOMPARE(reader(OptionFileLines(EncodeLines(lines))), lines);
    }

    void malformedLinesTakeTheFallbacks_data()
    {
        // QVariant columns let booleans, numbers, strings and lists share one pair of columns.
        QTest::addColumn<QVariant>("actual");
        QTest::addColumn<QVariant>("expected");
        using W = WinOptions;
        const QStringList win = fullWinOptions();
        // Each row reads fullWinOptions with one line replaced, so any change comes from that line
        // alone.
        const auto readWin = [&](int line, const QString& v) { return W::fromLines(with(win, line, v)); };
        // A print limit that is not a number withdraws the limit and counts as 0, and a negative
        // one does the same.
        QTest::newRow("print limit text") << QVariant(readWin(W::MaxPrints, "many").maxPrintsValid) << QVariant(false);
        QTest::newRow("print limit text, no limit count") << QVariant(readWin(W::MaxPrints, "many").maxPrints) << QVariant(0);
        QTest::newRow("print limit negative") << QVariant(readWin(W::MaxPrints, "-4").maxPrints) << QVariant(0);
        QTest::newRow("print limit negative, withdrawn") << QVariant(readWin(W::MaxPrints, "-4").maxPrintsValid) << QVariant(false);
        // Spaces around a number are trimmed before it is read.
        QTest::newRow("print limit spaces") << QVariant(readWin(W::MaxPrints, " 5 ").maxPrints) << QVariant(5);
        // A flag is set only by "1" after trimming, so "yes" reads as false.
        QTest::newRow("flag other than 1") << QVariant(readWin(W::AllowPrint, "yes").allowPrint) << QVariant(false);
        QTest::newRow("flag 0") << QVariant(readWin(W::FullScreen, "0").fullScreenButtons) << QVariant(false);
        QTest::newRow("flag with spaces") << QVariant(readWin(W::FullScreen, " 1 ").fullScreenButtons) << QVariant(true);
        QTest::newRow("open mode text") << QVariant(readWin(W::OpenMode, "one").openMode) << QVariant(-1);
        // The outline font size falls back to 8 for text, for zero and for 5000 alike.
        QTest::newRow("outline text") << QVariant(readWin(W::OutlineFontSize, "12pt").outlineFontSize) << QVariant(8);
        QTest::newRow("outline zero") << QVariant(readWin(W::OutlineFontSize, "0").outlineFontSize) << QVariant(8);
        QTest::newRow("outline huge") << QVariant(readWin(W::OutlineFontSize, "5000").outlineFontSize) << QVariant(8);
        // Here the lines from CloseAddress on are missing. The earlier print limit survives, and
        // the later fields take their fallbacks.
        const W cut = W::fromLines(win.mid(0, W::CloseAddress));
        QTest::newRow("cut: limit kept") << QVariant(cut.maxPrints) << QVariant(3);
        QTest::newRow("cut: status empty") << QVariant(cut.statusText) << QVariant(QString());
        QTest::newRow("cut: open mode") << QVariant(cut.openMode) << QVariant(-1);
        QTest::newRow("cut: outline") << QVariant(cut.outlineFontSize) << QVariant(8);
        // An empty file gives no printing at all.
        QTest::newRow("empty: no printing") << QVariant(W::fromLines({}).maxPrintsValid) << QVariant(false);

        using T = WaterOptions;
        const auto readText = [](int line, const QString& v) { return T::fromLines(with(textWatermark(), line, v)); };
        // A box value that does not read takes 10, yet its typed text is kept for writing back.
        QTest::newRow("box left text") << QVariant(readText(T::Left, "12x").left.value) << QVariant(10);
        QTest::newRow("box left kept as typed") << QVariant(readText(T::Left, "12x").left.text) << QVariant("12x");
        QTest::newRow("box top empty") << QVariant(readText(T::Top, "").top.value) << QVariant(10);
        QTest::newRow("box width text") << QVariant(readText(T::Width, "wide").width.value) << QVariant(10);
        QTest::newRow("box height spaces") << QVariant(readText(T::Height, " 30 ").height.value) << QVariant(30);
        QTest::newRow("placement text") << QVariant(readText(T::Placement, "random").placement) << QVariant(0);
        QTest::newRow("horizontal text") << QVariant(readText(T::Horizontal, "left").horizontal) << QVariant(0);
        QTest::newRow("vertical none") << QVariant(readText(T::Vertical, "-1").vertical) << QVariant(-1);
        // Only the first eight characters are read as hex, so trailing text is ignored.
        QTest::newRow("colour: first 8 characters")
            << QVariant(readText(T::BackColour, "0000FF00trailing").backColour) << QVariant(0x0000FF00);
        // A colour that is not hex takes the record's own fallback constant.
        QTest::newRow("colour not hex") << QVariant(readText(T::BackColour, "yellow").backColour)
                                        << QVariant(T::kBackColourFallback);
        // A text watermark holding only its form line takes the box fallbacks too.
        QTest::newRow("text form cut short") << QVariant(T::fromLines({"1"}).left.value) << QVariant(10);
        // In image form the fields sit on other lines. "x" in the left position falls back to 10,
        // while the 7 on the next line is the top.
        QTest::newRow("image left text") << QVariant(T::fromLines({"2", "", "x", "7", "100"}).left.value) << QVariant(10);
        QTest::newRow("image top") << QVariant(T::fromLines({"2", "", "x", "7", "100"}).top.value) << QVariant(7);
        // A form other than the known ones, or an empty file, reads as no watermark.
        QTest::newRow("unknown form") << QVariant(int(T::fromLines({"3"}).form)) << QVariant(int(T::Form::None));
        QTest::newRow("empty watermark file") << QVariant(int(T::fromLines({}).form)) << QVariant(int(T::Form::None));

        const QStringList img{"option\\1.png", "1", "1", "5", "0", "1"};
        // Seconds that do not read as a number give -1.
        QTest::newRow("auto close, seconds text")
            << QVariant(ImageOptions::fromLines(with(img, ImageOptions::Seconds, "soon"), ImageSlot::Start).seconds.value)
            << QVariant(-1);
        QTest::newRow("auto close, seconds")
            << QVariant(ImageOptions::fromLines(img, ImageSlot::Start).seconds.value) << QVariant(5);

        // Font names are trimmed, and blank or all-space lines are dropped.
        QTest::newRow("fonts: trimmed, empty skipped")
            << QVariant(FontList::fromLines({"1", " a.ttf ", "", "  "}, FontList::Kind::FileNames).fonts)
            << QVariant(QStringList{"a.ttf"});
        // With a first line of 0, the names after it are not read.
        QTest::newRow("fonts: off ignores the rest")
            << QVariant(FontList::fromLines({"0", "a.ttf"}, FontList::Kind::FileNames).fonts) << QVariant(QStringList{});
        // A list with no first line counts as not embedded.
        QTest::newRow("fonts: missing first line")
            << QVariant(FontList::fromLines({}, FontList::Kind::ArchiveNames).embedded) << QVariant(false);

        // The interval falls back to 10 when it is text, missing or zero.
        QTest::newRow("interval text") << QVariant(AppTime::fromLines({"often"}).seconds) << QVariant(10);
        QTest::newRow("interval missing") << QVariant(AppTime::fromLines({}).seconds) << QVariant(10);
        QTest::newRow("interval zero") << QVariant(AppTime::fromLines({"0"}).seconds) << QVariant(10);

        // A document name without tildes is replaced by "~~~~~".
        QTest::newRow("document name without tildes")
            << QVariant(WinSetBrower::fromLines({"report.pdf"}).documentName()) << QVariant("~~~~~");
        // Missing switch lines leave closePrograms off.
        QTest::newRow("switches missing") << QVariant(WinSetBrower::fromLines({}).closePrograms) << QVariant(false);
    }
    void malformedLinesTakeTheFallbacks()
    {
        QFETCH(QVariant, actual);
        QFETCH(QVariant, expected);
        QCOMPARE(actual, expected);
    }

    void oneLineValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        // Each line break becomes one space; CR LF counts as a single break, and so do a lone CR
        // and a lone LF.
        QTest::newRow("LF") << "A\nB" << "A B";
        QTest::newRow("CR LF") << "A\r\nB" << "A B";
        QTest::newRow("CR") << "A\rB" << "A B";
        // LF followed by CR is two breaks, so it gives two spaces.
        QTest::newRow("LF CR: two breaks") << "A\n\rB" << "A  B";
        // Two CR LF pairs with nothing else become exactly two spaces.
        QTest::newRow("two CR LF") << "\r\n\r\n" << "  ";
        QTest::newRow("none") << "A B" << "A B";
    }
    void oneLineValues()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        QCOMPARE(OneLine(value), written);
    }

    // A line break inside a value shifts no later line.
    void lineBreaksStayInTheirLine()
    {
        WinOptions w = WinOptions::fromLines(fullWinOptions());
        w.title = QStringLiteral("A\nB");
        w.closeAddress = QStringLiteral("a\r\nb");
        w.statusText = QStringLiteral("x\ry");
        const QByteArray bytes = EncodeLines(w.toLines());
        // Equal counts of "\r\n" and '\n' mean every line ends in CR LF and no break from a value
        // survived, giving exactly LineCount lines.
        QCOMPARE(bytes.count("\r\n"), qsizetype(WinOptions::LineCount));
        QCOMPARE(bytes.count('\n'), qsizetype(WinOptions::LineCount));
        const WinOptions back = WinOptions::fromLines(OptionFileLines(bytes));
        QCOMPARE(back.title, QStringLiteral("A B"));
        QCOMPARE(back.closeAddress, QStringLiteral("a b"));
        QCOMPARE(back.statusText, QStringLiteral("x y"));
        // The later lines keep their meaning.
        QVERIFY(back.allowPrint && back.openAddressOnClose && back.navigateButton && back.blockScreenCopies);
        QCOMPARE(back.navigateAddress, QStringLiteral("https://example.com/nav"));
        QCOMPARE(back.printCountKey, kId);
        QCOMPARE(back.openMode, 1);
        QCOMPARE(back.outlineFontSize, 11);

        WaterOptions water = WaterOptions::fromLines(textWatermark());
        water.text = QStringLiteral("two\nlines");
        // A typed box value holding a break is flattened as well, so the text form still writes
        // TextLineCount lines.
        water.left = TypedNumber::typed(QStringLiteral("1\n2"));
        QCOMPARE(water.toLines().size(), int(WaterOptions::TextLineCount));
        QCOMPARE(EncodeLines(water.toLines()).count('\n'), qsizetype(WaterOptions::TextLineCount));
        // App lists and font names are flattened the same way.
        QCOMPARE(AppList{{"A\nB.EXE"}}.toLines(), QStringList{"A B.EXE"});
        QCOMPARE(FontList({FontList::Kind::FileNames, true, {"x\ny.ttf"}}).toLines(), (QStringList{"1", "x y.ttf"}));
    }

    void encoding()
    {
        // No lines give no bytes, not even a lone line end.
        QCOMPARE(EncodeLines({}), QByteArray());
        // Each line ends in CR LF, the last one included, and empty lines are kept.
        QCOMPARE(EncodeLines({"a", "", "b"}), QByteArray("a\r\n\r\nb\r\n"));
        platform::setActiveCodePage(platform::CP_1252);
        // Code page 1252 has single bytes for é and €, but none for the CJK character, which
        // becomes '?'.
        QCOMPARE(EncodeLines({QStringLiteral("\u00e9\u20ac\u4e2d")}), QByteArray("\xe9\x80?\r\n"));
        // Reading decodes with the active code page, so 0xE9 comes back as é and the CR LF is
        // dropped.
        QCOMPARE(OptionFileLines("Caf\xe9\r\n"), QStringList{QStringLiteral("Caf\u00e9")});
    }
};

QTEST_GUILESS_MAIN(TestFormat)
#include "test_format.moc"
