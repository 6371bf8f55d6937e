// The main icon replacement, the resource service under it (PE images and the
// player's resource block) and the player's window icon.
#include "format/COMPRESSFUNCTION.h"
#include "format/PackageReader.h"
#include "conversion/UnitChangeIcon.h"
#include "platform/PeResources.h"
#include "platform/WindowIcon.h"
#include "resources/CarriedStub.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "tests/support/TestFiles.h"

using namespace ff;
using fftest::readFile;
using fftest::writeFile;
namespace res = ff::platform;

namespace {
// Folder of the fixture files, fixed at build time.
const QString kData = QStringLiteral(FF_TEST_DATA);

// Little-endian reads at a byte offset, with no bounds check. Callers pass offsets that lie inside
// b.
uint16_t le16(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint16>(b.constData() + at); }
uint32_t le32(const QByteArray& b, qsizetype at) { return qFromLittleEndian<quint32>(b.constData() + at); }
// Little-endian writes in place, also unchecked.
void set16(QByteArray& b, qsizetype at, uint16_t v) { qToLittleEndian<quint16>(v, b.data() + at); }
void set32(QByteArray& b, qsizetype at, uint32_t v) { qToLittleEndian<quint32>(v, b.data() + at); }

// An icon file: header, entries and images, each image of the given length.
QByteArray makeIcon(const QList<QByteArray>& images, uint16_t reserved = 0, uint16_t type = 1)
{
    // A 6-byte header (reserved, type, count), then one 16-byte entry per image, then the images.
    // Entry j gets width and height 16+j, 1 plane at +4, 32 bits at +6, the image size at +8 and
    // its offset at +12. A single image therefore starts at 22.
    QByteArray b(6 + 16 * images.size(), '\0');
    set16(b, 0, reserved);
    set16(b, 2, type);
    set16(b, 4, uint16_t(images.size()));
    for (int j = 0; j < images.size(); ++j) {
        const qsizetype e = 6 + 16 * j;
        b[e] = char(16 + j);
        b[e + 1] = char(16 + j);
        set16(b, e + 4, 1);
        set16(b, e + 6, 32);
        set32(b, e + 8, uint32_t(images[j].size()));
        // The offset is the buffer's length before the image is appended, so images follow one
        // another without gaps.
        set32(b, e + 12, uint32_t(b.size()));
        b += images[j];
    }
    return b;
}

// Returns an empty string on success and the message of an EResourceUpdateError as it stands. Any
// other std::exception gets an "other: " prefix, so it never matches an expected message.
QString replaceError(const QString& exe, const QString& ico)
{
    try {
        ReplaceMainIcon(exe, ico);
    } catch (const EResourceUpdateError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QStringLiteral("other: ") + QString::fromStdString(e.what());
    }
    return {};
}

// A failed load is logged together with lastError, and the table m holds is still returned.
res::ResourceTable resourcesOf(const QString& path)
{
    res::ResourceModule m;
    if (!m.load(QFile::encodeName(path).toStdString()))
        qWarning("cannot load resources of %s: %u", qPrintable(path), res::lastError());
    return m.resources();
}

std::vector<uint8_t> bytesOf(const QByteArray& b) { return std::vector<uint8_t>(b.begin(), b.end()); }

// The standard Windows resource types: RT_ICON (3) holds the images and RT_GROUP_ICON (14) holds
// the groups that refer to them by id.
const res::ResId kIcon = res::ResId::number(res::RT_ICON);
const res::ResId kGroup = res::ResId::number(res::RT_GROUP_ICON);
const res::ResId kMain = res::ResId::named("MAINICON");

// Everything but the MAINICON group and the icon images it may refer to.
bool sameOtherResources(const res::ResourceTable& a, const res::ResourceTable& b, const QList<uint16_t>& images)
{
    // Keeps records in table order, skipping MAINICON groups in any language and numbered icons
    // whose id is in images.
    auto others = [&](const res::ResourceTable& t) {
        std::vector<const res::ResourceRecord*> out;
        for (const auto& r : t.records) {
            if (r.type == kGroup && r.name == kMain)
                continue;
            if (r.type == kIcon && !r.name.isName && images.contains(r.name.id))
                continue;
            out.push_back(&r);
        }
        return out;
    };
    // Compared position by position, so both tables must list the remaining records in the same
    // order. Any difference in type, name, language, code page or bytes counts as a mismatch.
    const auto x = others(a), y = others(b);
    if (x.size() != y.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!(x[i]->type == y[i]->type) || !(x[i]->name == y[i]->name) || x[i]->language != y[i]->language ||
            x[i]->codePage != y[i]->codePage || x[i]->data != y[i]->data)
            return false;
    return true;
}

// Runs an external checker; null when it is not installed.
std::optional<QByteArray> runTool(const QString& tool, const QStringList& args, int* exitCode = nullptr)
{
    // Searched on PATH. Returning nullopt lets the tests skip a check when the tool is absent.
    const QString exe = QStandardPaths::findExecutable(tool);
    if (exe.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(60000);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Standard output followed by standard error, which the tests search for words.
    return p.readAllStandardOutput() + p.readAllStandardError();
}

// The standard PE image checksum. b is taken by value, so zeroing its checksum field leaves the
// caller's bytes alone.
uint32_t peChecksum(QByteArray b)
{
    // e_lfanew at 0x3C, plus the 4-byte signature and the 20-byte file header, gives the optional
    // header. The checksum sits 64 bytes into it in both 32-bit and 64-bit images.
    const qsizetype at = le32(b, 0x3C) + 24 + 64;
    set32(b, at, 0);
    uint64_t sum = 0;
    // Adds 16-bit little-endian words, with a lone last byte counted as the low half, and folds
    // carries back into the low 16 bits at each step.
    for (qsizetype i = 0; i < b.size(); i += 2) {
        sum += uint8_t(b[i]) | (i + 1 < b.size() ? uint8_t(b[i + 1]) << 8 : 0);
        sum = (sum & 0xFFFF) + (sum >> 16);
    }
    // A final fold, then the file length in bytes is added.
    return uint32_t(((sum & 0xFFFF) + (sum >> 16)) + b.size());
}

// The largest image of an icon file as the player would show it.
QByteArray expectedFingerprint(const QString& icoPath)
{
    // Each image of the file goes into one QIcon. iconFingerprint then yields the text the player
    // writes on its "icon " report line.
    QImageReader r(icoPath, "ico");
    QIcon icon;
    for (int i = 0; i < r.imageCount(); ++i) {
        r.jumpToImage(i);
        icon.addPixmap(QPixmap::fromImage(r.read()));
    }
    return res::iconFingerprint(icon);
}
} // namespace

class TestIcon : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString p(const QString& n) { return dir.filePath(n); }
    // The old copy is removed first because QFile::copy does not overwrite. Owner read, write and
    // execute let the resource update write the file.
    QString copyFixture(const QString& name, const QString& as)
    {
        QFile::remove(p(as));
        if (!QFile::copy(kData + "/" + name, p(as)))
            qWarning("cannot copy fixture %s", qPrintable(name));
        QFile::setPermissions(p(as), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return p(as);
    }

private slots:
    void validator_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        const QByteArray one = makeIcon({QByteArray(40, 'x')});
        QByteArray pastEnd = makeIcon({QByteArray(10, 'a'), QByteArray(10, 'b')});
        // The second entry's size field, at 6+16+8. Eleven bytes from the start of a 10-byte image
        // run one byte past the end.
        set32(pastEnd, 6 + 16 + 8, 11); // last image one byte too long
        QByteArray overflow = one;
        // The first entry's offset becomes 0xFFFFFFF0. Plus the size of 40, it wraps in 32 bits to
        // 0x18, a position that lies inside the 62-byte file.
        set32(overflow, 6 + 12, 0xFFFFFFF0u); // offset + size wraps around 32 bits
        QByteArray mz = one;
        // A file that begins with "MZ", the executable signature.
        mz[0] = 'M';
        mz[1] = 'Z';
        QTest::newRow("five bytes") << QByteArray(5, '\0') << false;
        // Six zero bytes: a count of 0 and no entries is valid.
        QTest::newRow("six bytes, no image") << QByteArray(6, '\0') << true;
        // The header promises one entry, but only 15 of its 16 bytes follow.
        QTest::newRow("count promises more entries") << one.left(6) + QByteArray(15, '\0') << false;
        QTest::newRow("image ends at the end") << one << true;
        QTest::newRow("image past the end") << pastEnd << false;
        QTest::newRow("offset plus size overflows") << overflow << false;
        QTest::newRow("leading MZ") << mz << false;
        // The reserved and type fields are not checked, so 0xBEEF and 77 are accepted.
        QTest::newRow("odd header fields pass") << makeIcon({QByteArray(3, 'c')}, 0xBEEF, 77) << true;
    }
    void validator()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(IsValidIconFile(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size()), valid);
    }

    // The size limit and the validator's verdict as ReplaceMainIcon reports them;
    // a rejected icon leaves the executable as it was.
    void checksBeforeTheUpdate()
    {
        const QString exe = copyFixture("pe64-icon3.exe", "limits.exe");
        const QByteArray before = readFile(exe);
        // 22 bytes are the 6-byte header plus one 16-byte entry, so this file is exactly at the
        // limit, and one more byte exceeds it.
        const QByteArray exact = makeIcon({QByteArray(kMaxIconFileSize - 22, 'i')});
        QCOMPARE(exact.size(), kMaxIconFileSize);
        writeFile(p("big.ico"), exact + "x");
        // The size check reports the tag [IUPDATE], while the validator's errors carry an empty
        // tag.
        QCOMPARE(replaceError(exe, p("big.ico")), QString("Resource update error: [IUPDATE] Icon file is too large"));
        writeFile(p("bad.ico"), QByteArray(5, '\0'));
        QCOMPARE(replaceError(exe, p("bad.ico")), QString("Resource update error: [] Icon file is invalid"));
        // A valid empty icon file whose first two bytes are replaced by "MZ". The signature alone
        // gets it rejected.
        writeFile(p("mz.ico"), "MZ" + makeIcon({}).mid(2));
        QCOMPARE(replaceError(exe, p("mz.ico")), QString("Resource update error: [] Icon file is invalid"));
        // None of the three rejections wrote to the executable.
        QCOMPARE(readFile(exe), before);

        writeFile(p("exact.ico"), exact);
        QCOMPARE(replaceError(exe, p("exact.ico")), QString());
        const auto t = resourcesOf(exe);
        // The image is stored as icon 1 in language 1033, with all of its kMaxIconFileSize - 22
        // bytes.
        QVERIFY(t.find(kIcon, res::ResId::number(1), 1033));
        QCOMPARE(t.find(kIcon, res::ResId::number(1), 1033)->data.size(), size_t(kMaxIconFileSize - 22));
        int rc = -1;
        // objdump is optional. When it is installed, it must read the updated file without error.
        if (const auto out = runTool("x86_64-w64-mingw32-objdump", {"-p", exe}, &rc))
            QVERIFY2(rc == 0, out->constData());
    }

    void replaceInPe_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::newRow("64-bit") << "pe64-icon3.exe";
        QTest::newRow("32-bit with checksum") << "pe32-icon3.exe";
    }
    void replaceInPe()
    {
        QFETCH(QString, fixture);
        const QString exe = copyFixture(fixture, "two.exe");
        const QByteArray before = readFile(exe);
        const auto old = resourcesOf(exe);
        // The fixtures carry the group in language 1031 only, with a count of 3 in bytes 4 and 5.
        QCOMPARE(old.languages(kGroup, kMain), std::vector<uint16_t>{1031});
        QCOMPARE(int(le16(QByteArray(reinterpret_cast<const char*>(old.find(kGroup, kMain, 1031)->data.data()), 6), 4)), 3);

        // Header fields the group must not take over.
        QByteArray ico = readFile(kData + "/two-images-png.ico");
        // Reserved 0x5A5A and type 7 in the file's header. The group written must still start with
        // 00 00 01 00.
        set16(ico, 0, 0x5A5A);
        set16(ico, 2, 7);
        writeFile(p("two.ico"), ico);
        QCOMPARE(replaceError(exe, p("two.ico")), QString());

        const auto now = resourcesOf(exe);
        // The old images 1 to 3 are gone from 1031.
        for (uint16_t n : {1, 2, 3}) // the old images are gone under their language
            QVERIFY(!now.find(kIcon, res::ResId::number(n), 1031));
        // Id 3 is gone in every language, because the new icon has only two images.
        QVERIFY(now.languages(kIcon, res::ResId::number(3)).empty());
        for (uint16_t j : {0, 1}) { // the new ones, byte for byte
            // New image j is stored as id j+1 in 1033, with the bytes at the offset and size given
            // in the file's entry.
            const auto* r = now.find(kIcon, res::ResId::number(uint16_t(j + 1)), 1033);
            QVERIFY(r);
            const QByteArray img = ico.mid(le32(ico, 6 + 16 * j + 12), le32(ico, 6 + 16 * j + 8));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(r->data.data()), qsizetype(r->data.size())), img);
        }
        QCOMPARE(now.languages(kGroup, kMain), std::vector<uint16_t>{1033});
        const auto& g = now.find(kGroup, kMain, 1033)->data;
        // The expected group: reserved 0, type 1, count 2. Each image then gets the first 12 bytes
        // of its file entry and its 16-bit id j+1, 14 bytes in all.
        QByteArray expected = QByteArray::fromHex("000001000200");
        for (int j = 0; j < 2; ++j)
            expected += ico.mid(6 + 16 * j, 12) + char(j + 1) + '\0';
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.data()), qsizetype(g.size())), expected);
        QVERIFY(sameOtherResources(old, now, {1, 2, 3}));

        // Code and data sections keep their bytes and places.
        const QByteArray after = readFile(exe);
        // Bytes 0x400 to 0x9FF are unchanged. In the 64-bit fixture the resource section begins at
        // 0xA00, as malformedTrees relies on.
        QCOMPARE(after.mid(0x400, 0x600), before.mid(0x400, 0x600));
        const qsizetype peOff = le32(after, 0x3C), opt = peOff + 24;
        // Checked only when the original carried a checksum. It must then equal the one recomputed
        // over the new file.
        if (le32(before, opt + 64) != 0)
            QCOMPARE(le32(after, opt + 64), peChecksum(after));

        // Independent readers.
        if (const auto list = runTool("wrestool", {"-l", exe})) {
            QVERIFY2(list->contains("--type=3 --name=1 --language=1033"), list->constData());
            QVERIFY(list->contains("--type=3 --name=2 --language=1033"));
            QVERIFY(list->contains("--type=14 --name='MAINICON' --language=1033"));
            QVERIFY(!list->contains("--language=1031 [type=icon"));
            QVERIFY(list->contains("--type=3 --name=4 --language=1033"));
            QVERIFY(list->contains("--type='CUSTOMTYPE' --name=5"));
            QVERIFY(list->contains("--type=10 --name='BLOB' --language=1031"));
            const auto png = runTool("wrestool", {"-x", "--raw", "--type=3", "--name=2", exe});
            // Image 2 of the fixture is PNG-encoded, and raw extraction returns exactly the file's
            // image bytes.
            QCOMPARE(png->left(8), QByteArray("\x89PNG\r\n\x1a\n"));
            QCOMPARE(*png, ico.mid(le32(ico, 6 + 16 + 12), le32(ico, 6 + 16 + 8)));
            // The group and its images come back as the icon file's images.
            const auto back = runTool("wrestool", {"-x", "--type=14", "--name=MAINICON", exe});
            // wrestool rebuilds an icon file from the group. Its header fields were altered above
            // and its offsets may differ, so only the bytes after the header and the two entries
            // are compared.
            QCOMPARE(back->mid(6 + 32, ico.size() - 6 - 32), ico.mid(6 + 32));
        } else {
            qWarning("wrestool (icoutils) is not installed: the independent listing is not checked");
        }
        int rc = -1;
        if (const auto dump = runTool("x86_64-w64-mingw32-objdump", {"-p", exe}, &rc)) {
            QVERIFY2(rc == 0 && dump->contains("Resource Directory"), dump->constData());
            QVERIFY2(!dump->contains("corrupt") && !dump->contains("Corrupt"), dump->constData());
        } else {
            qWarning("x86_64-w64-mingw32-objdump is not installed: the headers are not checked");
        }
    }

    void zeroImages()
    {
        const QString exe = copyFixture("pe64-icon3.exe", "zero.exe");
        const auto old = resourcesOf(exe);
        // An icon file that is only a header with a count of zero.
        writeFile(p("zero.ico"), makeIcon({}));
        QCOMPARE(replaceError(exe, p("zero.ico")), QString());
        const auto now = resourcesOf(exe);
        const auto& g = now.find(kGroup, kMain, 1033)->data;
        // The group becomes a bare header with a count of 0, and all three old images go in every
        // language.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.data()), qsizetype(g.size())), QByteArray::fromHex("000001000000"));
        for (uint16_t n : {1, 2, 3})
            QVERIFY(now.languages(kIcon, res::ResId::number(n)).empty());
        QVERIFY(sameOtherResources(old, now, {1, 2, 3}));
    }

    // Failures after the update has begun leave the executable unchanged and
    // carry the Windows error code.
    void failuresKeepTheFile_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("prepare");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an executable") << "" << "text"
                                           << "Resource update error: [] BeginUpdateResource failed (1)(193)";
        QTest::newRow("missing executable") << "" << "none"
                                            << "Resource update error: [] BeginUpdateResource failed (1)(2)";
        QTest::newRow("no resources") << "pe64-no-rsrc.exe" << ""
                                      << "Resource update error: [] FindResource failed (1)(1813)";
        QTest::newRow("no MAINICON group") << "pe64-icon3.exe" << "drop-main"
                                           << "Resource update error: [] FindResource failed (1)(1814)";
        QTest::newRow("group shorter than its count") << "pe64-icon3.exe" << "short-group"
                                                      << "Resource update error: [] LockResource failed (1)(13)";
        QTest::newRow("sections sharing addresses") << "pe-overlapping-sections.exe" << ""
                                                    << "Resource update error: [] BeginUpdateResource failed (1)(193)";
        // A section behind the resources that cannot be moved: the commit fails.
        QTest::newRow("unmovable section behind") << "pe64-icon3.exe" << "hide-reloc"
                                                  << "Resource update error: [] EndUpdateResource failed";
        QTest::newRow("truncated PE") << "pe64-icon3.exe" << "truncate"
                                      << "Resource update error: [] BeginUpdateResource failed (1)(193)";
    }
    void failuresKeepTheFile()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, prepare);
        QFETCH(QString, message);
        QString exe = p("fail.exe");
        QFile::remove(exe);
        // The fixture is copied unless the row names none. "text" then writes a file that is not a
        // program, and "none" leaves no file at all.
        if (!fixture.isEmpty())
            copyFixture(fixture, "fail.exe");
        if (prepare == "text")
            writeFile(exe, "just some text, not a program");
        // The tree is damaged through the service itself. drop-main deletes the 1031 group by
        // passing null data of size 0. short-group writes a group whose header claims 5 entries
        // but which carries only one 14-byte entry.
        if (prepare == "drop-main" || prepare == "short-group") {
            res::ResourceUpdate u;
            QVERIFY(u.begin(exe.toStdString()));
            if (prepare == "drop-main") {
                QVERIFY(u.update(kGroup, kMain, 1031, nullptr, 0));
            } else {
                const QByteArray g = QByteArray::fromHex("000001000500") + QByteArray(14, '\1');
                QVERIFY(u.update(kGroup, kMain, 1031, g.constData(), size_t(g.size())));
            }
            QVERIFY(u.commit());
        }
        if (prepare == "hide-reloc") {
            QByteArray b = readFile(exe);
            // Zeroes the RVA of data directory 5, the base relocations. In a 64-bit optional
            // header that is 112 + 8 * 5.
            set32(b, le32(b, 0x3C) + 24 + 112 + 8 * 5, 0); // no base relocation directory
            writeFile(exe, b);
        }
        // Keeps only the first 0x190 bytes, well short of the code at 0x400.
        if (prepare == "truncate")
            writeFile(exe, readFile(exe).left(0x190));
        // Taken after the preparation: the failed replacement must leave exactly these bytes.
        const QByteArray before = readFile(exe);
        // A valid one-image icon, so only the executable's state can cause the failure.
        writeFile(p("ok.ico"), makeIcon({QByteArray(8, 'a')}));
        QCOMPARE(replaceError(exe, p("ok.ico")), message);
        QCOMPARE(readFile(exe), before);
    }

    // The service itself: add a named type, grow the section past the next
    // one (the relocations move), then delete everything.
    void serviceGrowsAndShrinks()
    {
        const QString exe = copyFixture("pe64-icon3.exe", "grow.exe");
        const auto old = resourcesOf(exe);
        const QByteArray before = readFile(exe);
        const qsizetype opt = le32(before, 0x3C) + 24;
        const uint32_t relocRvaBefore = le32(before, opt + 112 + 8 * 5);
        QByteArray big(200000, '\0');
        // The pattern i*7 varies along the buffer, so any moved or cut bytes fail to compare
        // equal.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7);
        {
            res::ResourceUpdate u;
            QVERIFY(u.begin(exe.toStdString()));
            QVERIFY(u.update(res::ResId::named(u"ZTYPE"), res::ResId::named(u"Blob"), 1033, big.constData(),
                             size_t(big.size())));
            QVERIFY(u.update(res::ResId::number(10), res::ResId::number(99), 0, "abc", 3));
            // Deleting an entry that does not exist succeeds and changes nothing. Null data with a
            // nonzero size fails with kInvalidParameter.
            QVERIFY(u.update(kIcon, res::ResId::number(77), 0, nullptr, 0)); // nothing to delete: no change
            QVERIFY(!u.update(kIcon, res::ResId::number(77), 0, nullptr, 5));
            QCOMPARE(res::lastError(), res::winerr::kInvalidParameter);
            QVERIFY(u.commit());
        }
        const QByteArray after = readFile(exe);
        // The section grew past the next one, so the relocation directory now starts at a higher
        // RVA.
        QVERIFY(le32(after, opt + 112 + 8 * 5) > relocRvaBefore);
        auto now = resourcesOf(exe);
        // Two more records: the blob and "abc". The delete of icon 77 added nothing.
        QCOMPARE(now.records.size(), old.records.size() + 2);
        // A lookup in a different letter case still finds the blob, so names match regardless of
        // case.
        QVERIFY(now.find(res::ResId::named(u"ztype"), res::ResId::named(u"BLOB"), 1033)->data == bytesOf(big));
        // Removing the two added records must leave exactly the original table.
        now.remove(res::ResId::named(u"ZTYPE"), res::ResId::named(u"Blob"), 1033);
        now.remove(res::ResId::number(10), res::ResId::number(99), 0);
        QVERIFY(sameOtherResources(old, now, {}));
        int rc = -1;
        if (const auto dump = runTool("x86_64-w64-mingw32-objdump", {"-p", "-h", exe}, &rc))
            QVERIFY2(rc == 0 && dump->contains(".reloc") && !dump->contains("orrupt"), dump->constData());
        if (const auto x = runTool("wrestool", {"-x", "--raw", "--type=ZTYPE", "--name=Blob", exe}))
            QCOMPARE(*x, big);

        {
            res::ResourceUpdate u;
            // With the second argument true, a commit with no updates removes every resource.
            QVERIFY(u.begin(exe.toStdString(), true));
            QVERIFY(u.commit());
        }
        QVERIFY(resourcesOf(exe).records.empty());
        // The code bytes are still unchanged after all the resources are gone.
        QCOMPARE(readFile(exe).mid(0x400, 0x600), before.mid(0x400, 0x600));
        if (const auto dump = runTool("x86_64-w64-mingw32-objdump", {"-p", exe}, &rc))
            QVERIFY2(rc == 0, dump->constData());
    }

    // Damaged resource trees are refused, never followed.
    void malformedTrees_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("type entry points back at the root") << "loop";
        QTest::newRow("language entry is a table") << "deep";
        QTest::newRow("data entry past the section") << "data";
        QTest::newRow("name string past the section") << "string";
    }
    void malformedTrees()
    {
        QFETCH(QString, damage);
        QByteArray b = readFile(kData + "/pe64-icon3.exe");
        // The raw file offset of the resource section in this fixture.
        const qsizetype rsrc = 0xA00; // raw position of the resource section
        // The first type's names, its first name's languages, the first data entry.
        const uint32_t names = le32(b, rsrc + 20) & 0x7FFFFFFF;
        const uint32_t langs = le32(b, rsrc + names + 20) & 0x7FFFFFFF;
        const uint32_t dataEntry = le32(b, rsrc + langs + 20);
        // At the third level the entry must point to a data entry, so its high bit is clear.
        QVERIFY(!(dataEntry & 0x80000000u));
        if (damage == "loop")
            set32(b, rsrc + 20, 0x80000000u);
        if (damage == "deep")
            set32(b, rsrc + langs + 20, 0x80000000u | (dataEntry + 16));
        if (damage == "data")
            set32(b, rsrc + dataEntry + 4, 0x100000);
        if (damage == "string") // the first type is named (CUSTOMTYPE)
            set32(b, rsrc + 16, 0x80000000u | 0x7FFF0);
        res::ExecutableImage img;
        QVERIFY(!img.parse(bytesOf(b)));
        // Every kind of damage must fail the parse with kBadExeFormat.
        QCOMPARE(res::lastError(), res::winerr::kBadExeFormat);
    }

    void treeEncodingOrder()
    {
        res::ResourceTable t;
        // Records are added out of order, and one of them has empty data.
        t.set(res::ResId::number(10), res::ResId::number(20), 1033, {1});
        t.set(res::ResId::number(10), res::ResId::named(u"b"), 1033, {2});
        t.set(res::ResId::named(u"TYPE"), res::ResId::number(1), 0, {3});
        t.set(res::ResId::number(10), res::ResId::number(3), 1031, {4});
        t.set(res::ResId::number(10), res::ResId::named(u"A"), 1033, {5});
        t.set(res::ResId::number(10), res::ResId::number(3), 7, {});
        // Built for RVA 0x1000. The reader maps an RVA back into the tree and refuses any range
        // outside it. The sum is taken in 64 bits so a + n cannot wrap.
        const auto tree = res::buildResourceTree(t, 0x1000);
        res::ResourceTable back;
        QVERIFY(res::parseResourceTree(
            tree.data(), tree.size(),
            [&](uint32_t a, uint32_t n, std::vector<uint8_t>& out) {
                if (a < 0x1000 || a - 0x1000 + uint64_t(n) > tree.size())
                    return false;
                out.assign(tree.begin() + (a - 0x1000), tree.begin() + (a - 0x1000 + n));
                return true;
            },
            back));
        // Each record is printed as type/name/language=first data byte, or -1 when the data is
        // empty.
        QStringList order;
        for (const auto& r : back.records)
            order << QString("%1/%2/%3=%4")
                         .arg(r.type.isName ? QString::fromStdU16String(r.type.name) : QString::number(r.type.id))
                         .arg(r.name.isName ? QString::fromStdU16String(r.name.name) : QString::number(r.name.id))
                         .arg(r.language)
                         .arg(r.data.empty() ? -1 : r.data[0]);
        // Named entries before numbered ones, each sorted; languages ascending.
        QCOMPARE(order, QStringList({"TYPE/1/0=3", "10/A/1033=5", "10/b/1033=2", "10/3/7=-1", "10/3/1031=4",
                                     "10/20/1033=1"}));
    }

    // The player carries its icon in a resource block at the end of its image:
    // the bare player shows its own icon, an output shows the chosen one.
    void playerShowsChosenIcon()
    {
        // Registers the carried player so ExtractStubResource can take it out below.
        registerCarriedStub();
        // Runs the program with the report variable naming report.txt, on the offscreen platform,
        // waits up to 60 s and returns the report. The file is deleted first, so an older report
        // is never read.
        auto report = [&](const QString& program) -> QByteArray {
            QProcess proc;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("FOLIOFORGE_PLAYER_REPORT", p("report.txt"));
            env.insert("QT_QPA_PLATFORM", "offscreen");
            proc.setProcessEnvironment(env);
            QFile::remove(p("report.txt"));
            proc.start(program, {});
            proc.waitForFinished(60000);
            return readFile(p("report.txt"));
        };
        // Returns the text after "icon " on the first such line, or an empty array when there is
        // none.
        auto iconLine = [](const QByteArray& rep) {
            for (const QByteArray& l : rep.split('\n'))
                if (l.startsWith("icon "))
                    return l.mid(5);
            return QByteArray();
        };
        // The bare player reports the fingerprint of resources/player.ico.
        QCOMPARE(iconLine(report(FF_PLAYER_PATH)), expectedFingerprint(QStringLiteral(FF_SOURCE_DIR) + "/resources/player.ico"));

        const QString out = p("out/viewer");
        // The player image is written to out/viewer, and owner execute is added so it can run.
        QVERIFY(ExtractStubResource("exefile", "head1", out));
        QFile::setPermissions(out, QFile::permissions(out) | QFile::ExeOwner);
        const auto stubRes = resourcesOf(out);
        // The stub carries its MAINICON group in 1033, the group the replacement takes over.
        QCOMPARE(stubRes.languages(kGroup, kMain), std::vector<uint16_t>{1033});
        QCOMPARE(replaceError(out, kData + "/two-images-png.ico"), QString());
        // Its bytes only need to come back unchanged through readPdf.
        writeFile(p("doc.pdf"), "%PDF-1.4 not really a document");
        writeFile(p("opt.txt"), "1\r\n");
        QVERIFY(AppendPdfSection(p("doc.pdf"), out));
        // The packaged name uses a backslash separator, and the report must show it on an entry
        // line.
        const QStringList names{"option\\opt.txt"};
        QVERIFY(AppendPackage(out, {p("opt.txt")}, &names));

        PackageReader reader;
        QVERIFY(reader.open(out));
        // A positive stubSize confirms that the player image comes before the appended data.
        QVERIFY(reader.stubSize() > 0);
        QCOMPARE(reader.readPdf(), readFile(p("doc.pdf")));
        const QByteArray rep = report(out);
        QVERIFY2(rep.startsWith("pdf ") && rep.contains("\nentry option\\opt.txt "), rep.constData());
        const QByteArray chosen = expectedFingerprint(kData + "/two-images-png.ico");
        // The chosen fingerprint comes from a 32x32 image.
        QVERIFY(chosen.startsWith("32x32 "));
        QCOMPARE(iconLine(rep), chosen);
        // It differs from the player's own fingerprint, so the equality above shows the icon
        // really changed.
        QVERIFY(chosen != expectedFingerprint(QStringLiteral(FF_SOURCE_DIR) + "/resources/player.ico"));
    }
};

QTEST_MAIN(TestIcon)
#include "test_icon.moc"
