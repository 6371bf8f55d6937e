/*
 * Exercises the file, text, naming, locking, folder, codec and web-address helpers against files
 * in one QTemporaryDir, which is created with the test object and removed when the object is
 * destroyed. path() maps a bare name into that folder, and writeBytes() creates or overwrites a
 * file there. The cases fix the helpers' conventions: empty text for a missing file, -1 as the
 * size of a missing file, false for a missing folder, and an IoError exception when a write cannot
 * happen.
 */
#include "platform/Platform.h"
#include "util/UnitCommentfunctions.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ff;

class TestUtil : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const QString& n) { return dir.filePath(n); }
    // A QVERIFY failure here returns only from this helper; the failure is still recorded, but the
    // calling slot carries on.
    void writeBytes(const QString& p, const QByteArray& b)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(b);
    }

private slots:
    void readTextFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // CRLF or LF line breaks vanish and the lines are joined with nothing between them; this
        // row fixes which spaces survive: " ab ", "  cd", "" and "ef " give "ab  cdef".
        QTest::newRow("four lines") << QByteArray(" ab \r\n  cd\r\n\r\nef \r\n") << QString("ab  cdef");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("one line") << QByteArray("abc\r\n") << QString("abc");
        QTest::newRow("lf only") << QByteArray("a\nb") << QString("ab");
    }
    void readTextFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        writeBytes(path("r.txt"), content);
        QCOMPARE(ReadTextFile(path("r.txt")), expected);
        // A file that does not exist reads as empty text rather than failing.
        QCOMPARE(ReadTextFile(path("missing.txt")), QString());
    }
    void writeTextFile()
    {
        WriteTextFile(path("w.txt"), "abc");
        QFile f(path("w.txt"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // WriteTextFile ends the text with CRLF, and ReadTextFile drops it again on the way back.
        QCOMPARE(f.readAll(), QByteArray("abc\r\n"));
        QCOMPARE(ReadTextFile(path("w.txt")), QString("abc"));
        // A missing parent folder is not created here; it throws IoError, unlike
        // ReadTextFileOrMakeFolder.
        QVERIFY_THROWS_EXCEPTION(IoError, WriteTextFile(path("nofolder/x.txt"), "abc"));
    }
    void readOrMakeFolder()
    {
        const QString p = path("a/b/c/general.jsn");
        // The first call creates all of a/b/c; the second finds the folder but still no file, so
        // both return empty text.
        QCOMPARE(ReadTextFileOrMakeFolder(p), QString());
        QVERIFY(QFileInfo(path("a/b/c")).isDir());
        QCOMPARE(ReadTextFileOrMakeFolder(p), QString());
    }
    void fileSizeOf()
    {
        QCOMPARE(FileSizeOf(path("none")), -1);
        writeBytes(path("empty"), {});
        QCOMPARE(FileSizeOf(path("empty")), 0);
        writeBytes(path("three"), "xyz");
        QCOMPARE(FileSizeOf(path("three")), 3);
        // A folder reports 0, not the -1 of a missing path.
        QCOMPARE(FileSizeOf(dir.path()), 0);
        // A sparse 3,000,000,000-byte file reports its low 32 bits.
        QFile big(path("big"));
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.resize(3000000000LL));
        big.close();
        // 3,000,000,000 does not fit in int32_t; its low 32 bits read as signed give 3000000000 -
        // 4294967296 = -1294967296.
        QCOMPARE(FileSizeOf(path("big")), int32_t(uint32_t(3000000000u)));
    }
    void uniqueName()
    {
        const QString a = NewUniqueName(), b = NewUniqueName();
        // 32 upper-case hexadecimal digits, and two calls in a row differ.
        QVERIFY(QRegularExpression("^[0-9A-F]{32}$").match(a).hasMatch());
        QVERIFY(a != b);
    }
    void fileLocked()
    {
        QVERIFY(!IsFileLocked(path("nothing")));
        writeBytes(path("held"), "x");
        QVERIFY(!IsFileLocked(path("held")));
        platform::ExclusiveFile holder;
        // While the ExclusiveFile holds the file open, IsFileLocked reports it; after close() it
        // no longer does.
        QVERIFY(holder.open(path("held"), platform::ExclusiveFile::ReadWrite));
        QVERIFY(IsFileLocked(path("held")));
        holder.close();
        QVERIFY(!IsFileLocked(path("held")));
        // A file we may only read (read-only even for root) is not in use by anyone.
        const QString readOnly = QStringLiteral("/proc/sys/kernel/osrelease");
        // This check runs only on systems where that path exists.
        if (QFileInfo::exists(readOnly))
            QVERIFY(!IsFileLocked(readOnly));
    }
    void deleteTree()
    {
        QVERIFY(!DeleteFolderTree(path("no-such-folder")));
        QDir().mkpath(path("t/u"));
        writeBytes(path("t/u/f"), "x");
        QVERIFY(DeleteFolderTree(path("t")));
        QVERIFY(!QFileInfo::exists(path("t")));
    }
    void tempAndSpecial()
    {
        QVERIFY(GetTempFolder().endsWith('/'));
        // The trailing slash of XDG_DATA_HOME is dropped; an id of 5 gives empty text.
        qputenv("XDG_DATA_HOME", "/tmp/xdg-test/");
        QCOMPARE(GetSpecialFolder(platform::CSIDL_COMMON_APPDATA), QString("/tmp/xdg-test"));
        QCOMPARE(GetSpecialFolder(5), QString());
    }
    void ansiCodec()
    {
        using namespace platform;
        // A character with no place in code page 1252 becomes '?', while € and é map to single
        // bytes.
        QCOMPARE(toAnsi(QString::fromUtf8("a€é\u4e2d"), CP_1252), QByteArray("a\x80\xe9?"));
        QCOMPARE(fromAnsi(QByteArray("a\x80\xe9"), CP_1252), QString::fromUtf8("a€é"));
        QCOMPARE(toAnsi(QString::fromUtf8("\u4e2d"), CP_UTF8), QByteArray("\xe4\xb8\xad"));
    }
    void webAddresses()
    {
        // https and mailto addresses pass; a file URL and a bare program path are refused, and
        // shellOpen returns false for a javascript: URL.
        QVERIFY(platform::isAllowedWebAddress("https://www.zelmora.example"));
        QVERIFY(platform::isAllowedWebAddress("mailto:support@zelmora.example"));
        QVERIFY(!platform::isAllowedWebAddress("file:///etc/passwd"));
        QVERIFY(!platform::isAllowedWebAddress("/usr/bin/xterm"));
        QVERIFY(!platform::shellOpen("javascript:alert(1)"));
    }
};

QTEST_GUILESS_MAIN(TestUtil)
#include "test_util.moc"
