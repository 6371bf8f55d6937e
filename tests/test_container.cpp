/*
 * Tests the executable container: a stub, an appended PDF section with its own length field, then
 * a package of compressed entries with a text directory and a trailing marker, read back through
 * PackageReader. FakeJob is installed as the current job to count progress and to request
 * cancellation after a set number of PDF bytes or compressor blocks. cleanup clears the job and
 * resets the code page after each test. Further cases cover truncated files, sizes that do not fit
 * the file, stub extraction and running the built player.
 */
#include "format/COMPRESSFUNCTION.h"
#include "format/JobHooks.h"
#include "format/PackageFormat.h"
#include "format/PackageReader.h"
#include "platform/Platform.h"
#include "resources/CarriedStub.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "TestPaths.h"

using namespace ff;
namespace pk = ff::package;

namespace {
// CSjiaprogress adds up the reported PDF bytes and CsProgress counts compressor blocks. Either can
// set cancel, which cancelled() then reports. A threshold of -1 means never cancel.
struct FakeJob : JobHooks {
    int64_t cancelAfterBytes = -1; // cancel once this many PDF bytes were reported
    int64_t cancelAfterEntries = -1;
    int64_t bytes = 0, entries = 0, blocks = 0;
    bool cancel = false;
    bool cancelled() const override { return cancel; }
    void CSjiaprogress(int64_t n) override
    {
        bytes += n;
        if (cancelAfterBytes >= 0 && bytes >= cancelAfterBytes)
            cancel = true;
    }
    void CsProgress(int64_t) override
    {
        ++blocks;
        if (cancelAfterEntries >= 0 && blocks >= cancelAfterEntries)
            cancel = true;
    }
};

QByteArray readAll(const QString& p)
{
    QFile f(p);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void writeFile(const QString& p, const QByteArray& b)
{
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}
QByteArray noise(qsizetype n, quint32 seed)
{
    QByteArray b(n, '\0');
    QRandomGenerator r(seed);
    // One generator call per byte, so the bytes are fixed for a given seed and hardly compress.
    for (auto& c : b)
        c = char(r.generate());
    return b;
}
} // namespace

class TestContainer : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString p(const QString& n) { return dir.filePath(n); }

private slots:
    // Runs after every test, so no test inherits a current job or a changed code page.
    void cleanup() { setCurrentJob(nullptr); platform::setActiveCodePage(platform::CP_UTF8); }

    void roundTrip()
    {
        // The 200000-byte PDF spans several chunks. The 300000-byte entry compresses well, while
        // the noise entries do not.
        const QByteArray stub("STUBIMAGE"), pdf = noise(200000, 1), a = QByteArray(300000, 'x'), b = noise(70000, 2);
        writeFile(p("t.exe"), stub);
        writeFile(p("d.pdf"), pdf);
        writeFile(p("a.txt"), a);
        writeFile(p("b.bin"), b);
        writeFile(p("e"), {});
        QVERIFY(AppendPdfSection(p("d.pdf"), p("t.exe")));
        // Covers one name used twice, an empty name, and an empty source file.
        const QStringList names{"option\\a.txt", "", "option\\a.txt", "addi\\e"};
        QVERIFY(AppendPackage(p("t.exe"), {p("a.txt"), p("b.bin"), p("b.bin"), p("e")}, &names));

        PackageReader r;
        QVERIFY2(r.open(p("t.exe")), qPrintable(r.errorString()));
        QCOMPARE(r.stubSize(), stub.size());
        QCOMPARE(r.readPdf(), pdf);
        QCOMPARE(r.entries().size(), 4);
        QCOMPARE(r.entries()[1].name, QString("b.bin")); // empty name: file name
        QCOMPARE(r.read("option\\a.txt"), a);             // duplicate: first wins
        QCOMPARE(r.read(r.entries()[2]), b);
        QCOMPARE(r.read("addi\\e"), QByteArray());
        // The size counts the stored bytes, not the source file's zero length.
        QCOMPARE(r.entries()[3].size, 16);

        // Byte layout: PDF trailer counts itself, package trailer does not.
        const QByteArray all = readAll(p("t.exe"));
        const int64_t n = all.size();
        // Reads a little-endian 64-bit value at a byte position; int64Written pins the byte order.
        auto at = [&](int64_t pos) { return pk::getInt64(reinterpret_cast<const uint8_t*>(all.constData() + pos)); };
        // The marker sits just before the final 8-byte package length.
        QCOMPARE(all.mid(n - 12, 4), QByteArray("zsf\x01", 4));
        const int64_t spkg = r.entries()[0].offset;
        // The PDF length field follows the PDF and includes its own 8 bytes: 200000 gives 200008.
        QCOMPARE(at(spkg - 8), pdf.size() + 8);
        // The final field excludes itself: it counts from the first entry up to the byte before
        // it.
        QCOMPARE(at(n - 8), n - 8 - spkg);
        // The empty entry: 8 zero bytes, then zlib's empty stream.
        QCOMPARE(all.mid(r.entries()[3].offset, 16), QByteArray::fromHex("0000000000000000789c030000000001"));
        // The directory length sits 20 bytes from the end (its own 8, the 4-byte marker, the final
        // 8), and the directory text ends right where that length begins.
        const QByteArray dirText = all.mid(n - 20 - at(n - 20), at(n - 20));
        // Directory lines are "name|size\r\n", in entry order.
        QVERIFY(dirText.endsWith("addi\\e|16\r\n"));
        QVERIFY(dirText.startsWith("option\\a.txt|"));
    }

    void pdfEdges()
    {
        writeFile(p("s1.exe"), "S");
        writeFile(p("empty.pdf"), {});
        QVERIFY(AppendPdfSection(p("empty.pdf"), p("s1.exe")));
        // An empty PDF adds only the 8-byte length field, which holds 8.
        QCOMPARE(readAll(p("s1.exe")), QByteArray("S") + pk::int64Bytes(8));

        // 61441 bytes: two chunks; the last byte uses key byte 0.
        FakeJob job;
        setCurrentJob(&job);
        writeFile(p("s2.exe"), {});
        writeFile(p("big.pdf"), QByteArray(61441, '\0'));
        QVERIFY(AppendPdfSection(p("big.pdf"), p("s2.exe")));
        const QByteArray out = readAll(p("s2.exe"));
        QCOMPARE(out.size(), 61441 + 8);
        // With all-zero input, each output byte shows what was mixed in at that position: a key
        // byte's low four bits. Byte 61440 opens the second chunk.
        QCOMPARE(uint8_t(out[61440]), uint8_t(pk::kScrambleKey[0] & 0x0F));
        QCOMPARE(uint8_t(out[13]), uint8_t(pk::kScrambleKey[1] & 0x0F));
        // Progress reports add up to exactly the PDF's size.
        QCOMPARE(job.bytes, 61441);
        // Missing target or PDF: false.
        QVERIFY(!AppendPdfSection(p("big.pdf"), p("nothing.exe")));
        QVERIFY(!AppendPdfSection(p("nothing.pdf"), p("s2.exe")));
    }

    void int64Written()
    {
        // Written little-endian: the lowest byte 0x9a comes first, padded with zeros to 8 bytes.
        QCOMPARE(pk::int64Bytes(0x123456789ALL), QByteArray::fromHex("9a78563412000000"));
        QCOMPARE(pk::getInt64(reinterpret_cast<const uint8_t*>(pk::int64Bytes(3000000000LL).constData())), 3000000000LL);
        // Sizes beyond 32 bits are written as plain decimal digits.
        QCOMPARE(pk::directoryLine("x", 3000000000LL), QString("x|3000000000\r\n"));
    }

    void nameOutsideCodePage()
    {
        // Under code page 1252 the CJK character cannot be encoded and becomes '?', while é stays
        // a single byte.
        platform::setActiveCodePage(platform::CP_1252);
        writeFile(p("c.exe"), "S");
        writeFile(p("c.pdf"), "%PDF");
        writeFile(p("f"), "abc");
        QVERIFY(AppendPdfSection(p("c.pdf"), p("c.exe")));
        const QStringList names{QString::fromUtf8("addi\\\u4e2d\u00e9.txt")};
        QVERIFY(AppendPackage(p("c.exe"), {p("f")}, &names));
        const QByteArray all = readAll(p("c.exe"));
        QVERIFY(all.contains(QByteArray("addi\\?\xe9.txt|")));
        PackageReader r;
        QVERIFY(r.open(p("c.exe")));
        QCOMPARE(r.entries()[0].name, QString::fromUtf8("addi\\?\u00e9.txt"));
    }

    void cancelDuringPdf()
    {
        FakeJob job;
        // Cancels as soon as the first byte count is reported.
        job.cancelAfterBytes = 1;
        setCurrentJob(&job);
        writeFile(p("x.exe"), "S");
        writeFile(p("x.pdf"), QByteArray(200000, 'p'));
        writeFile(p("f"), "abc");
        QVERIFY(AppendPdfSection(p("x.pdf"), p("x.exe"))); // trailer with the shorter count
        // The cancellation takes effect after one 61440-byte chunk: the 1-byte stub, one chunk and
        // the 8-byte field.
        QCOMPARE(readAll(p("x.exe")).size(), 1 + 61440 + 8);
        // With the job still cancelled, AppendPackage fails and writes nothing.
        QVERIFY(!AppendPackage(p("x.exe"), {p("f")}, nullptr));
        QCOMPARE(readAll(p("x.exe")).size(), 1 + 61440 + 8); // nothing after
    }

    void cancelDuringPackage()
    {
        FakeJob job;
        job.cancelAfterEntries = 1; // at the first full compressor block
        setCurrentJob(&job);
        writeFile(p("y.exe"), "S");
        writeFile(p("y.pdf"), "%PDF");
        // 400000 noise bytes fill at least one full compressor block before n2 is reached.
        writeFile(p("n1"), noise(400000, 3));
        writeFile(p("n2"), "second");
        QVERIFY(AppendPdfSection(p("y.pdf"), p("y.exe")));
        QVERIFY(!AppendPackage(p("y.exe"), {p("n1"), p("n2")}, nullptr));
        // n2's directory line is never written.
        QVERIFY(!readAll(p("y.exe")).contains("n2|"));
        PackageReader r;
        // The reader refuses the partial package.
        QVERIFY(!r.open(p("y.exe")));
    }

    void readerRejectsDamage_data()
    {
        // cut is the number of bytes chopped from the end of a valid file.
        QTest::addColumn<int>("cut");
        QTest::newRow("no marker") << 1;
        QTest::newRow("half tail") << 10;
        QTest::newRow("into directory") << 25;
        QTest::newRow("only stub") << 100000;
    }
    void readerRejectsDamage()
    {
        QFETCH(int, cut);
        writeFile(p("z.exe"), QByteArray(1000, 'S'));
        writeFile(p("z.pdf"), noise(5000, 4));
        writeFile(p("f"), noise(5000, 5));
        QVERIFY(AppendPdfSection(p("z.pdf"), p("z.exe")));
        QVERIFY(AppendPackage(p("z.exe"), {p("f")}, nullptr));
        QByteArray all = readAll(p("z.exe"));
        // std::min keeps cut within the file, so 100000 removes every byte.
        all.chop(std::min<int>(cut, all.size()));
        writeFile(p("z2.exe"), all);
        PackageReader r;
        QVERIFY(!r.open(p("z2.exe")));
        QVERIFY(!r.errorString().isEmpty());
    }

    void readerRejectsLyingSizes()
    {
        // A directory that claims a size beyond the file, and an entry that claims 2 GiB.
        auto build = [&](const QByteArray& dirText, const QByteArray& entry) {
            // Hand-built file: stub "S", an empty PDF (length field 8), the entry bytes, the
            // directory, its length, the marker, and a package length of 0.
            QByteArray f = QByteArray("S") + pk::int64Bytes(8) + entry + dirText + pk::int64Bytes(dirText.size()) +
                           QByteArray("zsf\x01", 4) + pk::int64Bytes(0);
            writeFile(p("lie.exe"), f);
        };
        PackageReader r;
        // The claimed entry size runs past the end of the file, so open fails.
        build("a|999999\r\n", pk::int64Bytes(0));
        QVERIFY(!r.open(p("lie.exe")));
        // The directory size of 16 fits, so open succeeds. The entry's own size field claims
        // 0x7FFFFFF0 bytes, so read gives a null array.
        build("a|16\r\n", pk::int64Bytes(0x7FFFFFF0) + QByteArray::fromHex("789c030000000001"));
        QVERIFY(r.open(p("lie.exe")));
        QVERIFY(r.read("a").isNull());
        // A size that is not all digits makes open fail.
        build("a|x16\r\n", pk::int64Bytes(0) + QByteArray::fromHex("789c030000000001"));
        QVERIFY(!r.open(p("lie.exe")));
    }

    void stubExtraction()
    {
        registerCarriedStub();
        const QString target = p("deep/er/out.exe");
        // The resource type and name match regardless of case (see the upper-case call below), and
        // missing folders in the target path are created.
        QVERIFY(ExtractStubResource("exefile", "head1", target));
        QCOMPARE(readAll(target), readAll(FF_PLAYER_STUB_PATH));
        QVERIFY(!ExtractStubResource("EXEFILE", "NOPE", p("n.exe")));
        // A size field of 0 gives an empty target.
        const QByteArray zero = pk::int64Bytes(0);
        // A size field of 0 followed by no stream bytes at all.
        QVERIFY(ExtractCompressedStream(p("zero.exe"), reinterpret_cast<const unsigned char*>(zero.constData()), 8));
        QCOMPARE(QFileInfo(p("zero.exe")).size(), 0);
        // A damaged stream fails.
        const QByteArray bad = pk::int64Bytes(10) + "garbage!";
        // A size of 10 followed by bytes that are not a zlib stream.
        QVERIFY(!ExtractCompressedStream(p("bad.exe"), reinterpret_cast<const unsigned char*>(bad.constData()), bad.size()));
    }

    void playerReadsItsOwnFile()
    {
        registerCarriedStub();
        const QString target = p("run/doc.exe");
        QVERIFY(ExtractStubResource("EXEFILE", "HEAD1", target));
        const QByteArray pdf = noise(100000, 7), opt("Title\r\n1\r\n");
        writeFile(p("doc.pdf"), pdf);
        writeFile(p("winoptions.dll"), opt);
        QVERIFY(AppendPdfSection(p("doc.pdf"), target));
        const QStringList names{"option\\winoptions.dll"};
        QVERIFY(AppendPackage(target, {p("winoptions.dll")}, &names));
        QFile::setPermissions(target, QFile::permissions(target) | QFile::ExeOwner);

        QProcess proc;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The player writes its findings to the file named here; the offscreen platform lets it
        // run without a display.
        env.insert("FOLIOFORGE_PLAYER_REPORT", p("report.txt"));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        proc.setProcessEnvironment(env);
        proc.start(target, {});
        QVERIFY(proc.waitForFinished(30000));
        QCOMPARE(proc.exitCode(), 0);
        const QByteArray report = readAll(p("report.txt"));
        // The report gives the PDF's byte count and its SHA-256 in hex.
        QVERIFY2(report.contains("pdf 100000 " + QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex()),
                 report.constData());
        QVERIFY(report.contains("entry option\\winoptions.dll " + QByteArray::number(opt.size()) + " " +
                                QCryptographicHash::hash(opt, QCryptographicHash::Sha256).toHex()));

        // The bare player (no package) reports an error instead of crashing.
        proc.start(FF_PLAYER_STUB_PATH, {});
        QVERIFY(proc.waitForFinished(30000));
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        // The player exits normally with code 1 and rewrites the same report file with a line
        // starting with "error ".
        QCOMPARE(proc.exitCode(), 1);
        QVERIFY(readAll(p("report.txt")).startsWith("error "));
    }
};

QTEST_GUILESS_MAIN(TestContainer)
#include "test_container.moc"
