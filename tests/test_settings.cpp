// Option set rules and the defaults files.
#include "platform/Platform.h"
#include "settings/DefaultsStore.h"
#include "settings/JsonText.h"
#include "util/UnitCommentfunctions.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ff;

namespace {
// A set of values that differs from the initial one in every kept setting.
ConversionSettings richSettings()
{
    // Tests the initial ConversionSettings and the panel visibility derived from them, the helpers
    // that clamp numbers the way controls hold them, and the defaults store that writes each
    // settings page as a JSON object of quoted values and reads it back. Most tests build text
    // with DefaultsText or SaveDefaults, edit it by plain string replacement, apply it with
    // ApplyDefaultsText or LoadDefaults, and compare the resulting fields against a fresh
    // ConversionSettings. The loads shown read named members in a fixed order and stop at the
    // first missing or unusable one, keeping everything applied before it. An optional hook
    // receives a Toggle for each checkbox or choice whose state actually changed, which ToggleLog
    // records.
    ConversionSettings s;
    s.apptitle = QStringLiteral(" – Handbuch \"2026\"");
    s.apptitleadd = false;
    s.allowprint = true;
    s.Maximumprint = 42;
    s.pdfopenmode = 2;
    s.statustext = QStringLiteral("Tab\there/back\\slash");
    s.allowshownavigatebutton = true;
    s.avigatebuttontext = QStringLiteral("https://example.org/a/b");
    s.allowopenwebsite = true;
    s.allowopenwebsitetext = QStringLiteral("http://example.net/");
    s.allowfullscreen = true;
    s.disableprckey = true;
    s.outlinefontsize = 14;
    s.carryruntime = false;
    s.allowshowprintbutton = true;
    s.useicon = true;
    s.iconfile = QStringLiteral("/home/a/icons/app.ico");
    s.showimagebefore = true;
    s.showimagebeforedetails.imagefile = QStringLiteral("/pics/start.JPG");
    s.showimagebeforedetails.transparentapperar = true;
    // Auto-close positions are stored through setPosition, which clamps to the field's range.
    s.showimagebeforedetails.Autocloseafter.setPosition(9);
    s.showimageafter = false;
    s.showimageafterdetails.imagefile = QStringLiteral("/pics/end.png");
    s.showimageafterdetails.transparentdisapperar = true;
    s.showimageafterdetails.notAutocloseafter = true;
    s.showimageafterdetails.Autocloseafter.setPosition(12);
    s.watertype = 2;
    s.watertext = QStringLiteral("Confidential \u00e9");
    s.waterleft1.setPosition(11);
    s.watertop1.setPosition(12);
    s.waterwidth1.setPosition(300);
    s.waterheight1.setPosition(40);
    s.waterimagefile = QStringLiteral("/pics/mark.jpg");
    s.waterleft2.setPosition(500);
    s.watertop2.setPosition(600);
    s.waterweb = QString();
    s.waterstringlocation = 1;
    s.waterstringlocationher = 2;
    s.waterstringlocationver = 1;
    s.waterfont.name = QStringLiteral("DejaVu Sans");
    s.waterfont.colour = 0x00123456;
    s.waterfont.style = 2 | 4;
    s.waterfont.setSize(22);
    // The alpha byte is set so the eight-digit colour text has to carry the full 32 bits.
    s.watercolor = int32_t(0xFF000005);
    // CRLF separators, an empty line and leading spaces must all survive a save and load
    // unchanged.
    s.excludeapps = QStringLiteral("a.exe\r\nB.EXE\r\n\r\n  c.exe");
    s.allowapprun = true;
    s.disablenetwork = true;
    s.checktimes = 17;
    return s;
}

// Collects every Toggle passed to the hook, in call order, across all the loads it is handed to.
struct ToggleLog {
    QList<Toggle> seen;
    ToggleChanged hook()
    {
        // The lambda captures this, so the log has to outlive every load it is passed to.
        return [this](Toggle t) { seen << t; };
    }
};
} // namespace

class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initialValuesAndVisibility()
    {
        ConversionSettings s;
        QCOMPARE(s.apptitle, QStringLiteral("-you can setup application title here"));
        QCOMPARE(s.waterfont.height, -20);
        // Fonts are stored as a fixed-width hex descriptor followed by the font name.
        QCOMPARE(FontToDescriptor(s.waterfont), QStringLiteral("00808000FFFFFFEC000F006000110006Tahoma"));
        QCOMPARE(s.waterwidth1.text, QStringLiteral("275"));
        QCOMPARE(s.checktimes, 5);

        PanelVisibility v = VisibilityOf(s);
        // With no watermark type and all options off, none of the dependent panels are shown.
        QVERIFY(!v.Panel3 && !v.Panel2 && !v.Panel4 && !v.Panel16 && !v.Panel6);
        QVERIFY(!v.Panel10 && !v.Panel11 && !v.Label63 && !v.Edit31);
        s.watertype = 1;
        v = VisibilityOf(s);
        // Type 1 shows Panel10, type 2 shows Panel11, and both types show Label63 and Edit31.
        QVERIFY(v.Panel10 && !v.Panel11 && v.Label63 && v.Edit31);
        s.watertype = 2;
        v = VisibilityOf(s);
        QVERIFY(!v.Panel10 && v.Panel11 && v.Label63 && v.Edit31);
        s.useicon = s.showimagebefore = s.showimageafter = s.embedfonts = s.allowapprun = true;
        v = VisibilityOf(s);
        QVERIFY(v.Panel3 && v.Panel2 && v.Panel4 && v.Panel16 && v.Panel6);
    }

    void numbersAsControlsHoldThem()
    {
        // Out-of-range text is clamped to the maximum, unparsable text yields 6, and "-3" is
        // raised to the minimum of 3.
        QCOMPARE(SpinValue(QStringLiteral("99999"), 0, 10000), 10000);
        QCOMPARE(SpinValue(QStringLiteral("abc"), 6, 100), 6);
        QCOMPARE(SpinValue(QString(), 0, 10000), 0);
        QCOMPARE(SpinValue(QStringLiteral("-3"), 3, 20), 3);
        // An index of 7 among 3 items gives -1, meaning no selection.
        QCOMPARE(ComboIndex(7, 3), -1);

        UpDownField f = UpDownField::make(1, 32767, 3);
        f.text = QStringLiteral("12");
        QCOMPARE(f.currentPosition(), 12);
        // The field is made with range 1 to 32767 and position 3; text that does not parse or lies
        // outside the range leaves the last valid position in place.
        f.text = QStringLiteral("4x"); // typed text is kept, the position is the last valid one
        QCOMPARE(f.currentPosition(), 3);
        f.text = QStringLiteral("40000");
        QCOMPARE(f.currentPosition(), 3);
        f.setPosition(99999);
        // setPosition clamps to the maximum and rewrites the text to match.
        QCOMPARE(f.text, QStringLiteral("32767"));

        int32_t v = 0;
        // Accepts the full int32 range and rejects values past it, fractions and a bare sign.
        QVERIFY(ParseInteger(QStringLiteral("-2147483648"), v) && v == INT32_MIN);
        QVERIFY(!ParseInteger(QStringLiteral("2147483648"), v));
        QVERIFY(!ParseInteger(QStringLiteral("12.5"), v));
        QVERIFY(!ParseInteger(QStringLiteral("-"), v));
    }

    void writerEscapesExactlyEight()
    {
        // Backslash and slash are escaped, and with the quote, \b, \t, \n, \f and \r that makes
        // exactly eight escaped characters.
        QCOMPARE(json::Escape(QStringLiteral("C:\\Pics\\a.jpg")), QStringLiteral("C:\\\\Pics\\\\a.jpg"));
        QCOMPARE(json::Escape(QStringLiteral("https://x/")), QStringLiteral("https:\\/\\/x\\/"));
        QCOMPARE(json::Escape(QStringLiteral("\"\b\t\n\f\r")), QStringLiteral("\\\"\\b\\t\\n\\f\\r"));
        // Other control characters as \u00XX (raw ones are not JSON); non-ASCII text as it is.
        QCOMPARE(json::Escape(QStringLiteral("\x01\u00e9\u20ac")), QStringLiteral("\\u0001\u00e9\u20ac"));

        const ConversionSettings s;
        // Members appear in a fixed order, and every value, booleans as "1" or "0" and numbers
        // included, is written as a quoted string.
        QCOMPARE(DefaultsText(DefaultsPage::General, s),
                 QStringLiteral("{\"apptitle\":\"-you can setup application title here\",\"apptitleadd\":\"1\","
                                "\"allowfullscreen\":\"0\",\"allowprint\":\"0\",\"allowshowprintbutton\":\"0\","
                                "\"statustext\":\"Copyright (C) 2026 Zelmora\",\"allowshownavigatebutton\":\"0\","
                                "\"avigatebuttontext\":\"https:\\/\\/www.zelmora.example\",\"allowopenwebsite\":\"0\","
                                "\"allowopenwebsitetext\":\"https:\\/\\/www.zelmora.example\",\"disableprckey\":\"0\","
                                "\"outlinefontsize\":\"8\",\"Maximumprint\":\"0\",\"pdfopenmode\":\"0\","
                                "\"carryruntime\":\"1\"}"));
        // Line breaks inside the exclusion list are written as escaped \r\n.
        QCOMPARE(DefaultsText(DefaultsPage::ExcludeApp, s),
                 QStringLiteral("{\"excludeapps\":\"CaptureScreen1.exe\\r\\nCaptureScreen2.exe\",\"allowapprun\":\"0\","
                                "\"disablenetwork\":\"0\",\"checktimes\":\"5\"}"));
        // The watermark page ends with the font descriptor and the colour as eight hex digits.
        QVERIFY(DefaultsText(DefaultsPage::Watermark, s)
                    .endsWith(QStringLiteral("\"waterfont\":\"00808000FFFFFFEC000F006000110006Tahoma\","
                                             "\"watercolor\":\"0000FFFF\"}")));
        QVERIFY(DefaultsText(DefaultsPage::Watermark, s).contains(QStringLiteral("\"waterheight1\":\"28\",\"waterwidth1\":\"275\"")));
    }

    void saveThenLoadRestoresEveryKeptSetting()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QStringLiteral("/defaults/");
        const ConversionSettings rich = richSettings();
        ConversionSettings untouched;
        // Loading from a folder that does not exist fails and leaves the settings untouched, but
        // still creates the folder.
        QVERIFY(!LoadDefaults(folder, DefaultsPage::General, untouched));
        QVERIFY(untouched == ConversionSettings());
        QVERIFY(QFileInfo(folder).isDir()); // the first load makes the folder
        for (DefaultsPage p : {DefaultsPage::General, DefaultsPage::Logo, DefaultsPage::Watermark, DefaultsPage::ExcludeApp})
            SaveDefaults(folder, p, rich);

        QFile f(folder + QStringLiteral("logo.jsn"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Saved files end with the closing brace followed by CRLF.
        QVERIFY(bytes.endsWith("}\r\n"));
        // Image details are written as a nested object inside the logo page, with the slashes in
        // the path escaped.
        QVERIFY(bytes.contains("\"showimagebefore\":\"1\",\"showimagebeforedetails\":{\"imagefile\":\"\\/pics\\/start.JPG\""));
        QVERIFY(bytes.contains("\"showimageafter\":\"0\""));

        ConversionSettings loaded;
        ToggleLog log;
        for (DefaultsPage p : {DefaultsPage::General, DefaultsPage::Logo, DefaultsPage::Watermark, DefaultsPage::ExcludeApp})
            QVERIFY(LoadDefaults(folder, p, loaded, log.hook()));
        // Only toggles whose loaded state differs from the current one reach the hook;
        // showimageafter stays false and is therefore absent.
        QCOMPARE(log.seen, (QList<Toggle>{Toggle::UseIcon, Toggle::ShowImageBefore, Toggle::WaterType, Toggle::AllowAppRun}));

        // What the store does not keep stays as it was.
        ConversionSettings expected = rich;
        const ConversionSettings fresh;
        // These two fields are not stored by any page, so the loaded object keeps their initial
        // values.
        expected.waterbacktransparent = fresh.waterbacktransparent;
        expected.waterappearcycle = fresh.waterappearcycle;
        // The individual comparisons come first so that a mismatch names the field before the
        // whole-object check.
        QCOMPARE(loaded.waterfont, expected.waterfont);
        QCOMPARE(loaded.showimageafterdetails, expected.showimageafterdetails);
        QCOMPARE(loaded.excludeapps, expected.excludeapps);
        QVERIFY(loaded == expected);
    }

    void loadStopsAtFirstMissingMember()
    {
        ConversionSettings s;
        const QString text = QStringLiteral(
            "{\"apptitle\":\"T\",\"apptitleadd\":\"0\",\"allowfullscreen\":\"1\",\"allowprint\":\"1\","
            "\"allowshowprintbutton\":\"1\",\"statustext\":\"S\",\"allowshownavigatebutton\":\"1\","
            "\"avigatebuttontext\":\"A\",\"Maximumprint\":\"9\",\"allowopenwebsitetext\":\"W\",\"disableprckey\":\"1\","
            "\"outlinefontsize\":\"20\",\"pdfopenmode\":\"1\"}");
        // The text lacks allowopenwebsite, so the load stops there; members read before it are
        // applied, and those after it keep their values even though they are present in the text.
        QVERIFY(!ApplyDefaultsText(DefaultsPage::General, text, s));
        QCOMPARE(s.apptitle, QStringLiteral("T"));
        QVERIFY(!s.apptitleadd && s.allowfullscreen && s.allowprint && s.allowshowprintbutton);
        QCOMPARE(s.statustext, QStringLiteral("S"));
        QVERIFY(s.allowshownavigatebutton);
        QCOMPARE(s.avigatebuttontext, QStringLiteral("A"));
        const ConversionSettings fresh;
        QCOMPARE(s.Maximumprint, fresh.Maximumprint);
        QCOMPARE(s.allowopenwebsitetext, fresh.allowopenwebsitetext);
        QCOMPARE(s.disableprckey, fresh.disableprckey);
        QCOMPARE(s.outlinefontsize, fresh.outlinefontsize);
    }

    // Files written before the runtime setting existed load completely and
    // keep the setting on.
    void generalFileWithoutRuntimeKeyLoads()
    {
        ConversionSettings rich = richSettings();
        QString text = DefaultsText(DefaultsPage::General, rich);
        // carryruntime is the last member of the General page, so removing it still leaves every
        // earlier member readable.
        text.replace(QStringLiteral(",\"carryruntime\":\"0\""), QString());
        ConversionSettings s;
        QVERIFY(ApplyDefaultsText(DefaultsPage::General, text, s));
        QCOMPARE(s.outlinefontsize, 14);
        // A missing carryruntime counts as success and leaves the current value, here the initial
        // true.
        QVERIFY(s.carryruntime);
        s.carryruntime = true;
        QVERIFY(ApplyDefaultsText(DefaultsPage::General, DefaultsText(DefaultsPage::General, rich), s));
        // When the member is present, its "0" is applied.
        QVERIFY(!s.carryruntime);
    }

    void numberFallbacksAndClamping_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("outline");
        QTest::addColumn<int>("maxprint");
        // outlinefontsize is clamped to 6..100 and keeps 8 when the text is unusable; Maximumprint
        // takes any whole value such as 500 or 2, but ends up 0 for a negative number and for
        // unusable text.
        QTest::newRow("letters") << "\"abc\"" << 8 << 0;
        QTest::newRow("above range") << "\"500\"" << 100 << 500;
        // A bare JSON number is read through its text, exactly like the quoted "500".
        QTest::newRow("json number") << "500" << 100 << 500;
        QTest::newRow("below range") << "\"2\"" << 6 << 2;
        QTest::newRow("fraction") << "12.5" << 8 << 0;
        // "1e2" and "12.5" are not whole-number text, so they count as unusable.
        QTest::newRow("exponent") << "1e2" << 8 << 0;
        QTest::newRow("negative") << "\"-4\"" << 6 << 0;
        QTest::newRow("huge") << "\"99999999999\"" << 8 << 0;
        QTest::newRow("boolean") << "true" << 8 << 0;
    }
    void numberFallbacksAndClamping()
    {
        QFETCH(QString, value);
        QFETCH(int, outline);
        QFETCH(int, maxprint);
        QString text = DefaultsText(DefaultsPage::General, ConversionSettings());
        // The same value replaces both members, so one row exercises both rules.
        text.replace(QStringLiteral("\"outlinefontsize\":\"8\""), QStringLiteral("\"outlinefontsize\":") + value);
        text.replace(QStringLiteral("\"Maximumprint\":\"0\""), QStringLiteral("\"Maximumprint\":") + value);
        ConversionSettings s;
        QVERIFY(ApplyDefaultsText(DefaultsPage::General, text, s));
        QCOMPARE(s.outlinefontsize, outline);
        QCOMPARE(s.Maximumprint, maxprint);
    }

    void choicesAndTogglesChangeOnlyWhenTheyShould()
    {
        ConversionSettings s;
        s.watertype = 1;
        QString text = DefaultsText(DefaultsPage::Watermark, s);
        ToggleLog log;
        QVERIFY(ApplyDefaultsText(DefaultsPage::Watermark, text, s, log.hook()));
        // Applying a watermark type equal to the current one calls no hook.
        QVERIFY(log.seen.isEmpty()); // same state: no click handler

        text.replace(QStringLiteral("\"watertype\":\"1\""), QStringLiteral("\"watertype\":\"7\""));
        text.replace(QStringLiteral("\"waterstringlocation\":\"0\""), QStringLiteral("\"waterstringlocation\":\"x\""));
        s.waterstringlocation = 2;
        QVERIFY(ApplyDefaultsText(DefaultsPage::Watermark, text, s, log.hook()));
        // Type 7 is outside the choices, so the type stays 1; the unparsable location likewise
        // leaves the 2 set just above.
        QCOMPARE(s.watertype, 1);
        QCOMPARE(s.waterstringlocation, 2);

        text.replace(QStringLiteral("\"watertype\":\"7\""), QStringLiteral("\"watertype\":\"2\""));
        QVERIFY(ApplyDefaultsText(DefaultsPage::Watermark, text, s, log.hook()));
        QCOMPARE(s.watertype, 2);
        // The log keeps accumulating across the three loads, yet holds a single entry, from the
        // change to type 2.
        QCOMPARE(log.seen, QList<Toggle>{Toggle::WaterType});

        // Any value other than "1" turns a flag off; "1" selects the exclusion radio.
        QVERIFY(ApplyDefaultsText(DefaultsPage::ExcludeApp,
                                  QStringLiteral("{\"excludeapps\":\"\",\"allowapprun\":1,\"disablenetwork\":\"1\",\"checktimes\":\"3\"}"), s));
        // The bare number 1 reads as the text "1", which sets the flag.
        QVERIFY(s.allowapprun && s.disablenetwork);
        QVERIFY(ApplyDefaultsText(DefaultsPage::ExcludeApp,
                                  QStringLiteral("{\"excludeapps\":\"\",\"allowapprun\":\"yes\",\"disablenetwork\":\"0\",\"checktimes\":\"x\"}"), s));
        QVERIFY(!s.allowapprun && !s.disablenetwork);
        // Unparsable checktimes leaves the 3 from the previous load.
        QCOMPARE(s.checktimes, 3);
    }

    void unusableValuesStopTheLoad()
    {
        // A bad colour stops after the font was applied.
        ConversionSettings s;
        ConversionSettings src;
        src.waterfont.name = QStringLiteral("Arial");
        src.waterstringlocation = 2;
        QString text = DefaultsText(DefaultsPage::Watermark, src);
        text.replace(QStringLiteral("\"watercolor\":\"0000FFFF\""), QStringLiteral("\"watercolor\":\"00GG0000\""));
        // The invalid hex colour makes the load fail; the font read before it is kept, while the
        // valid string location of 2 in the same text is not applied.
        QVERIFY(!ApplyDefaultsText(DefaultsPage::Watermark, text, s));
        QCOMPARE(s.waterfont.name, QStringLiteral("Arial"));
        QCOMPARE(s.waterstringlocation, 0);

        // A short font descriptor stops before the colour.
        text = DefaultsText(DefaultsPage::Watermark, src);
        // Cutting the descriptor to its first eight characters makes the font unusable, and the
        // load stops before it reaches the colour.
        text.replace(FontToDescriptor(src.waterfont), QStringLiteral("00808000"));
        s = ConversionSettings();
        s.watercolor = 7;
        QVERIFY(!ApplyDefaultsText(DefaultsPage::Watermark, text, s));
        QCOMPARE(s.watercolor, 7);

        // Colour from its first 8 characters.
        text = DefaultsText(DefaultsPage::Watermark, src);
        // Only the first eight characters are read as hex, in either case, so the trailing text is
        // ignored.
        text.replace(QStringLiteral("\"watercolor\":\"0000FFFF\""), QStringLiteral("\"watercolor\":\"ff000005trailing\""));
        QVERIFY(ApplyDefaultsText(DefaultsPage::Watermark, text, s));
        QCOMPARE(uint32_t(s.watercolor), 0xFF000005u);

        // A nested object that is not an object: start image applied, end image not.
        ConversionSettings logo;
        logo.showimagebefore = true;
        logo.showimagebeforedetails.imagefile = QStringLiteral("/a.png");
        logo.showimageafterdetails.imagefile = QStringLiteral("/b.png");
        text = DefaultsText(DefaultsPage::Logo, logo);
        // Everything from the end-image member to the end of the text is replaced, leaving an
        // array where an object is expected.
        text.replace(text.indexOf(QStringLiteral("\"showimageafterdetails\":")), text.size(),
                     QStringLiteral("\"showimageafterdetails\":[1]}"));
        s = ConversionSettings();
        QVERIFY(!ApplyDefaultsText(DefaultsPage::Logo, text, s));
        QCOMPARE(s.showimagebeforedetails.imagefile, QStringLiteral("/a.png"));
        // The start image, read earlier, is applied; the end image keeps its initial path.
        QCOMPARE(s.showimageafterdetails.imagefile, ConversionSettings().showimageafterdetails.imagefile);
    }

    void invalidFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("array") << "[]";
        QTest::newRow("plain text") << "not json at all";
        QTest::newRow("truncated") << "{\"apptitle\":\"x\"";
        QTest::newRow("trailing garbage") << "{\"apptitle\":\"x\"} x";
        QTest::newRow("string") << "\"apptitle\"";
        // A hundred nested brackets form an array too, so this row is rejected on every page like
        // the other array row.
        QTest::newRow("too deep") << QString(100, QLatin1Char('[')) + QString(100, QLatin1Char(']'));
    }
    void invalidFilesChangeNothing()
    {
        QFETCH(QString, text);
        ConversionSettings s;
        for (DefaultsPage p : {DefaultsPage::General, DefaultsPage::Logo, DefaultsPage::Watermark, DefaultsPage::ExcludeApp})
            QVERIFY(!ApplyDefaultsText(p, text, s));
        QVERIFY(s == ConversionSettings());
    }

    void firstOccurrenceOfANameCounts()
    {
        QString text = DefaultsText(DefaultsPage::ExcludeApp, ConversionSettings());
        // A checktimes member placed first in the text wins over the original "5" that follows it.
        text.replace(QStringLiteral("{\"excludeapps\""), QStringLiteral("{\"checktimes\":\"19\",\"excludeapps\""));
        // Member names match case-sensitively, so "Checktimes" is ignored, and the later duplicate
        // excludeapps loses to the first one.
        text.replace(QStringLiteral("}"), QStringLiteral(",\"Checktimes\":\"4\",\"excludeapps\":\"late\"}"));
        ConversionSettings s;
        QVERIFY(ApplyDefaultsText(DefaultsPage::ExcludeApp, text, s));
        QCOMPARE(s.checktimes, 19);
        QCOMPARE(s.excludeapps, ConversionSettings().excludeapps);

        // Non-string values read as text.
        const auto v = json::Parse(R"({"a":[1,{"b":null}],"n":-0.50,"s":"\u00e9\/"})");
        QVERIFY(v);
        // asText gives arrays and objects back as compact JSON, keeps a number's original
        // spelling, and decodes escapes in strings.
        QCOMPARE(v->member("a")->asText(), QStringLiteral("[1,{\"b\":null}]"));
        QCOMPARE(v->member("n")->asText(), QStringLiteral("-0.50"));
        QCOMPARE(v->member("s")->asText(), QStringLiteral("\u00e9/"));
    }

    void fileErrors()
    {
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // Writing into a folder that does not exist raises the I/O error.
        QVERIFY_THROWS_EXCEPTION(IoError, SaveDefaults(folder + QStringLiteral("missing/"), DefaultsPage::General, ConversionSettings()));
        // A file held exclusively by someone else cannot be read: the load raises.
        SaveDefaults(folder, DefaultsPage::General, richSettings());
        platform::ExclusiveFile holder;
        // Holding general.jsn exclusively makes the read fail with IoError rather than returning
        // false, and the settings passed in stay unchanged.
        QVERIFY(holder.open(folder + QStringLiteral("general.jsn"), platform::ExclusiveFile::ReadOnly));
        ConversionSettings s;
        QVERIFY_THROWS_EXCEPTION(IoError, LoadDefaults(folder, DefaultsPage::General, s));
        QVERIFY(s == ConversionSettings());
    }
};

// No widgets are used, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
