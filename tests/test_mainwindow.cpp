// The main window driven for real: start-up, menu, visibility rules, defaults
// buttons, Convert, the help links and the About box.
#include "app/MainFormUnit.h"
#include "app/unitFormABOUT.h"
#include "format/PackageReader.h"
#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "resources/CarriedStub.h"
#include "settings/DefaultsStore.h"
#include "util/Maker.h"
#include "util/UnitCommentfunctions.h"
#include "util/Version.h"
#include "tests/support/ModalWatcher.h"
#include "tests/support/PaddedPdf.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QToolButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include "tests/support/PaddedPdf.h"
#include "tests/support/TestFiles.h"

using namespace ff;
using namespace ff::ui;

namespace {

using ff::testing::ModalWatcher;

// Drives the real main window with mouse and keyboard: menu choices, clicks, typing and page
// switches. start() gives each test a fresh window over a fresh XDG_DATA_HOME folder, and
// cleanup() destroys it and clears the recorded dialog requests. Messages, errors and shell opens
// are captured by the dialogs script installed in initTestCase and read back with take and
// takeMessages. Modal windows are handled through ModalWatcher. The helpers here find controls by
// object name, failing fatally when one is missing, and measure whether a caption fits its
// control.
template <typename T = QWidget> T* find(QWidget* root, const char* name)
{
    T* w = root->findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Refuses to click a hidden or disabled control. It presses at 8 px from the left edge, at half
// the height.
void click(QWidget* w)
{
    QVERIFY2(w->isVisible() && w->isEnabled(), qPrintable(w->objectName()));
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

void typeInto(QWidget* w, const QString& text)
{
    // Focus and select-all first, so the typed text replaces the current value instead of being
    // inserted into it.
    w->setFocus();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
        s->selectAll();
    QTest::keyClicks(w, text);
}

// The tab widget holding the program's pages.
QTabWidget* tabs(QWidget* w) { return find<QTabWidget>(w, "PageControl1"); }

// Chooses an item of a menu of the main window with the mouse.
void chooseMenu(QWidget* w, const char* menuName, const char* itemName)
{
    auto* bar = find<QMenuBar>(w, "MainMenu1");
    auto* menu = find<QMenu>(w, menuName);
    auto* item = w->findChild<QAction*>(QLatin1String(itemName));
    QVERIFY2(item, itemName);
    // Opens the menu from its title in the menu bar, waits until it is shown, then clicks the
    // item's centre and waits until the menu has closed.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    QTRY_VERIFY(menu->isVisible());
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QTRY_VERIFY(!menu->isVisible());
}

// Hidden by its own rule (a page not on top hides everything on it as well).
bool hidden(QWidget* w) { return w->isHidden(); }

// Why a caption does not fit its control, or an empty text when it does.
QString cutCaption(QWidget* w)
{
    QString text;
    QRect room;
    const QFontMetrics fm(w->font());
    // Labels with no text or showing a picture have no caption to cut.
    if (auto* l = qobject_cast<QLabel*>(w)) {
        if (l->text().isEmpty() || !l->pixmap().isNull())
            return {};
        text = l->text();
        room = l->contentsRect();
        // A word-wrapped label is checked only for the height its text needs at the label's width.
        if (l->wordWrap()) {
            if (l->heightForWidth(room.width()) > room.height())
                return QStringLiteral("%1: wrapped text needs %2 px height, has %3")
                    .arg(w->objectName()).arg(l->heightForWidth(room.width())).arg(room.height());
            return {};
        }
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // Buttons without text and tool buttons are skipped.
        if (b->text().isEmpty() || qobject_cast<QToolButton*>(w))
            return {};
        text = b->text();
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = text;
        // Each button kind lays out its text in a different style element, so the room is taken
        // from the matching one.
        QStyle::SubElement contents = QStyle::SE_PushButtonContents;
        if (qobject_cast<QCheckBox*>(b))
            contents = QStyle::SE_CheckBoxContents;
        else if (qobject_cast<QRadioButton*>(b))
            contents = QStyle::SE_RadioButtonContents;
        room = b->style()->subElementRect(contents, &opt, b);
    } else {
        return {};
    }
    const int need = fm.horizontalAdvance(text);
    // The caption must fit both in width (the text's advance) and in height (one font line). For
    // example, "Allow print " in a 40 px-wide check box is reported as "needs WxH, has wxh".
    if (need > room.width() || fm.height() > room.height())
        return QStringLiteral("%1 \"%2\": needs %3x%4, has %5x%6")
            .arg(w->objectName(), text).arg(need).arg(fm.height()).arg(room.width()).arg(room.height());
    return {};
}

QStringList cutCaptions(QWidget* root)
{
    QStringList cut;
    // Every descendant that would be visible once its window is shown, including controls on pages
    // that are not on top.
    for (QWidget* w : root->findChildren<QWidget*>())
        if (w->isVisibleTo(root->window()))
            if (const QString why = cutCaption(w); !why.isEmpty())
                cut << why;
    return cut;
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    dialogs::Script m_script;
    std::unique_ptr<TFormMain> m_w;
    // Counts the windows started, giving each a new folder: home1, home2 and so on.
    int m_run = 0;

    // A fresh window over a fresh defaults folder.
    TFormMain& start(const QString& name = {})
    {
        // The old window is destroyed before XDG_DATA_HOME changes, and the new window is built
        // after it, so it reads the folder set here.
        m_w.reset();
        // With no name a new folder is made; passing "home%1" with the current m_run reopens the
        // previous window's folder and its saved files.
        const QString home = m_dir.filePath(name.isEmpty() ? QStringLiteral("home%1").arg(++m_run) : name);
        QDir().mkpath(home);
        qputenv("XDG_DATA_HOME", home.toLocal8Bit());
        m_w = std::make_unique<TFormMain>();
        m_w->show();
        if (!QTest::qWaitForWindowExposed(m_w.get()))
            qFatal("main window not shown");
        return *m_w;
    }
    // The file a page saves to and loads from, inside the defaults folder the window chose.
    QString defaultsFile(DefaultsPage page) const { return m_w->userprivatecommpath + DefaultsFileName(page); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        registerCarriedStub();
        dialogs::setScript(&m_script);
    }
    void cleanup()
    {
        // Destroying the window and clearing the requests keeps any dialog left by one test out of
        // the next.
        m_w.reset();
        m_script.requests.clear();
    }
    void cleanupTestCase() { dialogs::setScript(nullptr); }

    // A first start must show fixed sizes and the initial settings, leave every optional panel
    // hidden, create the defaults folder without writing to it, and raise no dialog.
    void firstStartShowsInitialValuesAndWritesNothing()
    {
        TFormMain& w = start();
        QCOMPARE(w.windowTitle(), QStringLiteral("Zelmora Folioforge Pro"));
        QCOMPARE(w.centralWidget()->size(), QSize(600, 515));
        QVERIFY(!(w.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(w.font().pixelSize(), 11);
        // The program's own icon, not the player's default one.
        const QIcon player(QStringLiteral(FF_SOURCE_DIR) + QStringLiteral("/resources/player.ico"));
        QVERIFY(!w.windowIcon().isNull() && !player.isNull());
        // The rendered 32 px images are compared, so an icon identical to the player's would fail
        // the check.
        QVERIFY(w.windowIcon().pixmap(32).toImage() != player.pixmap(32).toImage());
        QCOMPARE(tabs(&w)->currentIndex(), 0);
        QCOMPARE(tabs(&w)->count(), 6);

        // Every setting holds its initial value.
        QVERIFY(w.settings() == ConversionSettings());
        QCOMPARE(find<QLineEdit>(&w, "Edit2")->text(), QStringLiteral("Please click right button to select the output exe folder->"));
        QCOMPARE(find<QSpinBox>(&w, "SpinEdit3")->value(), 8);
        QCOMPARE(find<QLineEdit>(&w, "Edit5")->text(), QStringLiteral("3"));
        QCOMPARE(find<QLabel>(&w, "Label61")->text(), QStringLiteral("Height:  0"));
        QCOMPARE(find<QPlainTextEdit>(&w, "Memo5")->toPlainText(), QStringLiteral("CaptureScreen1.exe\nCaptureScreen2.exe"));
        // The output-folder button and bitb3/bitb4 start out disabled.
        QVERIFY(!find(&w, "bitb3")->isEnabled() && !find(&w, "bitb4")->isEnabled());
        QVERIFY(!find(&w, "Button6")->isEnabled());
        for (const char* name : {"Panel3", "Panel2", "Panel4", "Panel16", "Panel10", "Panel11", "Label63", "Edit31", "Panel6",
                                 "CheckBox25", "CheckBox37", "Edit35", "Edit36", "CheckBox22"})
            QVERIFY2(hidden(find(&w, name)), name);

        // The defaults folder exists, and no file was written.
        QVERIFY(w.userprivatecommpath.endsWith(QStringLiteral("zelmora/folioforgepro/")));
        QVERIFY(QFileInfo(w.userprivatecommpath).isDir());
        QVERIFY(QDir(w.userprivatecommpath).entryList(QDir::Files | QDir::Hidden).isEmpty());
        QVERIFY(m_script.requests.isEmpty());
    }

    void fileMenuShowsPagesAndCloseEndsTheProgram()
    {
        TFormMain& w = start();
        const QList<const char*> items{"General1", "Logo1", "Embeddedfonts1", "Watermark1", "Exclusionapplications1",
                                       "Conversion1"};
        // Each menu item's page index, in the same order as items; Conversion1 leads back to the
        // first page.
        const QList<int> pages{1, 2, 3, 4, 5, 0};
        for (qsizetype i = 0; i < items.size(); ++i) {
            chooseMenu(&w, "File1", items[i]);
            QCOMPARE(tabs(&w)->currentIndex(), pages[i]);
        }
        QCOMPARE(tabs(&w)->widget(4)->objectName(), QStringLiteral("TabSheet8"));
        QCOMPARE(tabs(&w)->tabText(5), QStringLiteral("Exclusion applications"));

        // The program's event loop ends with the window.
        QTimer::singleShot(0, &w, [&] { chooseMenu(&w, "File1", "Close1"); });
        // If the window never closes, the guard ends the loop with code 1 after 10 s, so the
        // comparison below fails instead of the test hanging.
        QTimer guard;
        guard.setSingleShot(true);
        connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        guard.start(10000);
        // 0 means the loop ended through Close1, not through the guard.
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!w.isVisible());
        QVERIFY(QDir(w.userprivatecommpath).entryList(QDir::Files).isEmpty()); // nothing saved on the way out

        // The "Close" button on the first page does the same.
        TFormMain& again = start();
        click(find(&again, "Button2"));
        QTRY_VERIFY(!again.isVisible());
    }

    void visibilityRulesFollowClicks()
    {
        TFormMain& w = start();
        // Each check box must show its panel on the first click and hide it again on the second.
        const struct {
            int page;
            const char* toggle;
            const char* panel;
        } toggles[] = {{2, "CheckBox8", "Panel3"}, {2, "CheckBox6", "Panel2"}, {2, "CheckBox7", "Panel4"},
                       {3, "CheckBox32", "Panel16"}};
        for (const auto& t : toggles) {
            // The page is brought to the top first, because click() requires a visible control.
            tabs(&w)->setCurrentIndex(t.page);
            QVERIFY(hidden(find(&w, t.panel)));
            click(find(&w, t.toggle));
            QVERIFY2(!hidden(find(&w, t.panel)), t.panel);
            click(find(&w, t.toggle));
            QVERIFY2(hidden(find(&w, t.panel)), t.panel);
        }

        tabs(&w)->setCurrentIndex(4);
        const struct {
            const char* radio;
            bool text, image, link;
        } kinds[] = {{"RadioButton14", true, false, true}, {"RadioButton15", false, true, true},
                     {"RadioButton16", false, false, false}, {"RadioButton15", false, true, true}};
        for (const auto& k : kinds) {
            click(find(&w, k.radio));
            QCOMPARE(!hidden(find(&w, "Panel10")), k.text);
            QCOMPARE(!hidden(find(&w, "Panel11")), k.image);
            QCOMPARE(!hidden(find(&w, "Label63")), k.link);
            QCOMPARE(!hidden(find(&w, "Edit31")), k.link);
        }

        tabs(&w)->setCurrentIndex(5);
        // RadioButton18 shows Panel6 and RadioButton20 hides it.
        click(find(&w, "RadioButton18"));
        QVERIFY(!hidden(find(&w, "Panel6")));
        click(find(&w, "RadioButton20"));
        QVERIFY(hidden(find(&w, "Panel6")));
    }

    void visibilityRulesFollowALoad()
    {
        TFormMain& w = start();
        // Icon on, image before off and image after on, with no details for the image after.
        WriteTextFile(defaultsFile(DefaultsPage::Logo),
                      QStringLiteral("{\"useicon\":\"1\",\"iconfile\":\"x\",\"showimagebefore\":\"0\","
                                     "\"showimagebeforedetails\":{\"imagefile\":\"a\",\"transparentapperar\":\"0\","
                                     "\"transparentdisapperar\":\"0\",\"Autocloseafter\":\"3\",\"notAutocloseafter\":\"0\"},"
                                     "\"showimageafter\":\"1\"}"));
        // Watermark kind 2 shows Panel11 and hides Panel10.
        WriteTextFile(defaultsFile(DefaultsPage::Watermark), QStringLiteral("{\"watertype\":\"2\"}"));
        WriteTextFile(defaultsFile(DefaultsPage::ExcludeApp),
                      QStringLiteral("{\"excludeapps\":\"A.EXE\",\"allowapprun\":\"1\"}"));
        tabs(&w)->setCurrentIndex(2);
        // Loading the Logo page applies useicon, showimagebefore and showimageafter to Panel3,
        // Panel2 and Panel4.
        click(find(&w, "Button20"));
        QVERIFY(!hidden(find(&w, "Panel3")));
        QVERIFY(hidden(find(&w, "Panel2")));
        QVERIFY(!hidden(find(&w, "Panel4"))); // applied before the load stopped at the missing details
        tabs(&w)->setCurrentIndex(4);
        click(find(&w, "Button11"));
        QVERIFY(!hidden(find(&w, "Panel11")) && hidden(find(&w, "Panel10")) && !hidden(find(&w, "Edit31")));
        tabs(&w)->setCurrentIndex(5);
        click(find(&w, "Button8"));
        QVERIFY(!hidden(find(&w, "Panel6")));
        QCOMPARE(find<QPlainTextEdit>(&w, "Memo5")->toPlainText(), QStringLiteral("A.EXE"));

        // The same files at start-up.
        const QString folder = w.userprivatecommpath;
        m_w.reset();
        // Reopening the same folder applies the three saved files at start-up. Panel16 stays
        // hidden because nothing here sets it.
        TFormMain& next = start(QStringLiteral("home%1").arg(m_run));
        QCOMPARE(next.userprivatecommpath, folder);
        QCOMPARE(tabs(&next)->currentIndex(), 0);
        for (const char* shown : {"Panel3", "Panel4", "Panel11", "Edit31", "Panel6"})
            QVERIFY2(!hidden(find(&next, shown)), shown);
        for (const char* gone : {"Panel2", "Panel10", "Panel16"})
            QVERIFY2(hidden(find(&next, gone)), gone);
    }

    void saveThenLoadRoundTripsEveryPage()
    {
        TFormMain& w = start();
        // Changed values, entered the way the author enters them where a control allows it.
        tabs(&w)->setCurrentIndex(1);
        // A title with quotes and a slash must survive the save-and-load round trip below.
        typeInto(find(&w, "Edit23"), QStringLiteral("My \"Book\" / 2"));
        click(find(&w, "CheckBox19"));
        click(find(&w, "CheckBox2"));
        typeInto(find(&w, "SpinEdit2"), QStringLiteral("99999"));
        QTest::keyClick(find(&w, "SpinEdit2"), Qt::Key_Tab);
        // 99999 is above the range, and the box clamps it to 10000 when focus leaves.
        QCOMPARE(find<QSpinBox>(&w, "SpinEdit2")->text(), QStringLiteral("10000")); // clamped on leaving
        find<QComboBox>(&w, "ComboBox3")->setCurrentIndex(2);
        click(find(&w, "CheckBox24"));
        typeInto(find(&w, "Edit22"), QStringLiteral("https://example.com/a"));
        click(find(&w, "CheckBox26"));
        typeInto(find(&w, "SpinEdit3"), QStringLiteral("abc"));
        QTest::keyClick(find(&w, "SpinEdit3"), Qt::Key_Tab);
        // Text that is not a number gives the minimum, 6.
        QCOMPARE(find<QSpinBox>(&w, "SpinEdit3")->value(), 6); // not a number: the minimum

        // An up-down edit keeps typed text; its button steps from the last valid number.
        tabs(&w)->setCurrentIndex(2);
        // Shows Panel2 before typing into Edit5.
        click(find(&w, "CheckBox6"));
        typeInto(find(&w, "Edit5"), QStringLiteral("abc"));
        QTest::keyClick(find(&w, "Edit5"), Qt::Key_Tab);
        QCOMPARE(w.settings().showimagebeforedetails.Autocloseafter.text, QStringLiteral("abc"));
        // The text "abc" is kept, but the position stays at its last valid number, the initial 3.
        QCOMPARE(w.settings().showimagebeforedetails.Autocloseafter.currentPosition(), 3);
        typeInto(find(&w, "Edit5"), QStringLiteral("40000"));
        QTest::keyClick(find(&w, "Edit5"), Qt::Key_Up);
        // 40000 is not taken as a position, so Up steps from the last valid 3 to 4.
        QCOMPARE(find<QLineEdit>(&w, "Edit5")->text(), QStringLiteral("4"));
        typeInto(find(&w, "Edit5"), QStringLiteral("32767"));
        QTest::mouseClick(find(&w, "UpDown1")->findChildren<QToolButton*>().first(), Qt::LeftButton);
        // 32767 is accepted, and the up button does not step past it.
        QCOMPARE(find<QLineEdit>(&w, "Edit5")->text(), QStringLiteral("32767"));

        ConversionSettings changed = w.settings();
        changed.useicon = true;
        changed.iconfile = QStringLiteral("C:\\Pics\\a.ico");
        changed.showimagebefore = false;
        changed.showimagebeforedetails.imagefile = QStringLiteral("/pics/before.jpg");
        changed.showimagebeforedetails.transparentapperar = true;
        changed.showimagebeforedetails.Autocloseafter.setPosition(9);
        changed.showimageafter = true;
        changed.showimageafterdetails.imagefile = QStringLiteral("/pics/after é.png");
        changed.showimageafterdetails.notAutocloseafter = true;
        changed.showimageafterdetails.transparentdisapperar = true;
        changed.watertype = 1;
        changed.watertext = QStringLiteral("Draft");
        changed.waterfont.name = QStringLiteral("DejaVu Serif");
        changed.waterfont.setSize(22);
        changed.waterfont.style = 2 | 4;
        changed.waterfont.colour = 0x00112233;
        changed.watercolor = 0x00C0FFEE;
        changed.waterstringlocation = 1;
        changed.waterstringlocationher = 2;
        changed.waterstringlocationver = 1;
        changed.waterleft1.setPosition(12);
        changed.watertop1.setPosition(34);
        changed.waterwidth1.setPosition(300);
        changed.waterheight1.setPosition(40);
        changed.waterimagefile = QStringLiteral("/pics/w.jpg");
        changed.waterleft2.setPosition(5);
        changed.watertop2.setPosition(6);
        changed.waterweb = QStringLiteral("https://example.com/w");
        changed.excludeapps = QStringLiteral("one.exe\r\n\r\ntwo.exe");
        changed.allowapprun = true;
        changed.checktimes = 20;
        changed.disablenetwork = true;
        // Everything not typed above is set in one go through applySettings, and must read back
        // unchanged.
        w.applySettings(changed);
        QVERIFY(w.settings() == changed);

        // Each row gives a defaults page, its tab index, and the Save and Load buttons on that
        // tab.
        const struct {
            DefaultsPage page;
            int index;
            const char* save;
            const char* load;
        } pages[] = {{DefaultsPage::General, 1, "Button15", "Button27"},
                     {DefaultsPage::Logo, 2, "Button19", "Button20"},
                     {DefaultsPage::Watermark, 4, "Button10", "Button11"},
                     {DefaultsPage::ExcludeApp, 5, "Button7", "Button8"}};
        for (const auto& p : pages) {
            tabs(&w)->setCurrentIndex(p.index);
            click(find(&w, p.save));
            // The saved file is the page's DefaultsText followed by CRLF.
            QCOMPARE(QString::fromUtf8(ff::testing::readFile(defaultsFile(p.page))),
                     DefaultsText(p.page, changed) + QStringLiteral("\r\n"));
        }
        // Back to the initial values, then each page loads its own file.
        w.applySettings(ConversionSettings());
        for (const auto& p : pages) {
            tabs(&w)->setCurrentIndex(p.index);
            click(find(&w, p.load));
        }
        ConversionSettings expected = changed;
        expected.waterbacktransparent = false; // not kept by the defaults
        QVERIFY(w.settings() == expected);
        // Panel3 and Panel6 shown, Panel2 hidden, as the loaded values require.
        QVERIFY(!hidden(find(&w, "Panel3")) && hidden(find(&w, "Panel2")) && !hidden(find(&w, "Panel6")));
        QVERIFY(m_script.takeMessages().isEmpty());
    }

    void unreadableDefaultsAreReportedAndStartGoesOn()
    {
        start();
        const QString general = defaultsFile(DefaultsPage::General);
        WriteTextFile(general, QStringLiteral("{\"apptitle\":\"T\"}"));
        WriteTextFile(defaultsFile(DefaultsPage::ExcludeApp), QStringLiteral("{\"excludeapps\":\"B.EXE\",\"allowapprun\":\"1\"}"));
        // Another program holds the file: it exists but cannot be read.
        platform::ExclusiveFile holder;
        // The file is held open exclusively, so the next start finds it present but unreadable.
        QVERIFY(holder.open(general, platform::ExclusiveFile::ReadWrite));
        TFormMain& w = start(QStringLiteral("home%1").arg(m_run));
        // One error for the unreadable file; the title keeps its initial value while the later
        // exclude-apps load still runs.
        QCOMPARE(m_script.take(dialogs::Kind::Error).size(), 1);
        QCOMPARE(find<QLineEdit>(&w, "Edit23")->text(), QString::fromLatin1(initial::kAppTitle));
        QCOMPARE(find<QPlainTextEdit>(&w, "Memo5")->toPlainText(), QStringLiteral("B.EXE")); // later loads ran
        QVERIFY(!hidden(find(&w, "Panel6")));
        // Convert is attached all the same.
        click(find(&w, "Button1"));
        // With no source chosen, Convert answers with its first message, which shows its handler
        // is connected.
        QCOMPARE(m_script.takeMessages(), QStringList{QStringLiteral("Please select the PDF source file!")});

        // A save that cannot write says so and leaves what was there (a folder
        // in the file's place: not even root can replace it with a file).
        const QString exclude = defaultsFile(DefaultsPage::ExcludeApp);
        QVERIFY(QFile::remove(exclude));
        // A folder takes the file's place, so the save cannot write it.
        QVERIFY(QDir().mkpath(exclude + QStringLiteral("/kept")));
        tabs(&w)->setCurrentIndex(5);
        click(find(&w, "Button7"));
        QCOMPARE(m_script.take(dialogs::Kind::Error).size(), 1);
        QVERIFY(QFileInfo(exclude + QStringLiteral("/kept")).isDir());
        QVERIFY(QDir(exclude).removeRecursively());
        // A failed save changes neither the folder nor the control's text.
        QCOMPARE(find<QPlainTextEdit>(&w, "Memo5")->toPlainText(), QStringLiteral("B.EXE"));
    }

    void convertRunsTwoJobsThroughTheWindow()
    {
        TFormMain& w = start();
        const QString in = m_dir.filePath(QStringLiteral("in")), out = m_dir.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        const QByteArray pdf1 = ff::testing::paddedPdf(300000, 1), pdf2 = ff::testing::paddedPdf(200000, 2);
        ConversionSettings s = w.settings();
        s.sourcefiles = {ff::testing::writeFile(in + QStringLiteral("/Report.final.pdf"), pdf1),
                         ff::testing::writeFile(in + QStringLiteral("/two.PDF"), pdf2)};
        s.outputfolder = out + QLatin1Char('/');
        // Spaces and a tab around the address; after the run Edit22 shows it trimmed.
        s.avigatebuttontext = QStringLiteral("  https://example.com/nav \t");
        w.applySettings(s);

        int jobWindows = 0;
        ModalWatcher watch([&](QWidget* modal) {
            if (modal->objectName() == QLatin1String("Form2"))
                ++jobWindows;
            // Always false, so every job window is counted.
            return false;
        });
        click(find(&w, "Button1"));
        QCOMPARE(m_script.takeMessages(), QStringList{QStringLiteral("Convert finished!")});
        QVERIFY(jobWindows > 0);
        QVERIFY(find(&w, "Button6")->isEnabled());
        // After the batch, sourcefile and targetfile hold the last job's paths.
        QCOMPARE(w.sourcefile, s.sourcefiles[1]);
        QCOMPARE(w.targetfile, out + QStringLiteral("/two"));
        QCOMPARE(find<QLineEdit>(&w, "Edit22")->text(), QStringLiteral("https://example.com/nav"));

        const QString title = QStringLiteral("Report.final") + QString::fromLatin1(initial::kAppTitle);
        const struct {
            QString exe;
            QByteArray pdf;
        } outputs[] = {{out + QStringLiteral("/Report.final"), pdf1}, {out + QStringLiteral("/two"), pdf2}};
        for (const auto& o : outputs) {
            PackageReader r;
            QVERIFY2(r.open(o.exe), qPrintable(r.errorString()));
            QCOMPARE(r.readPdf(), o.pdf);
            QVERIFY(!r.entries().isEmpty());
        }
        PackageReader first;
        QVERIFY(first.open(outputs[0].exe));
        bool titled = false;
        for (const auto& e : first.entries())
            titled = titled || first.read(e).contains(title.toUtf8());
        QVERIFY2(titled, "the window title reaches the output");

        // "Open output foler" shows the folder through the shell.
        click(find(&w, "Button6"));
        const auto opened = m_script.take(dialogs::Kind::ShellOpen);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].text, s.outputfolder);
    }

    void convertChecksImageWatermarkFirst()
    {
        TFormMain& w = start();
        tabs(&w)->setCurrentIndex(4);
        // Choosing the image watermark without an image file makes Convert stop before anything
        // else.
        click(find(&w, "RadioButton15"));
        tabs(&w)->setCurrentIndex(0);
        click(find(&w, "Button1"));
        QCOMPARE(m_script.takeMessages(), QStringList{QStringLiteral("Please select watermark image!")});
        QCOMPARE(tabs(&w)->currentIndex(), 4);
        // Convert moves to the watermark page and focuses the image file field, without opening a
        // file dialog.
        QCOMPARE(QApplication::focusWidget(), find(&w, "Edit37"));
        QVERIFY(m_script.take(dialogs::Kind::OpenFiles).isEmpty());
    }

    void helpLinksGoToTheShell()
    {
        TFormMain& w = start();
        // The next shell open reports failure, and the check below expects no message about it.
        m_script.nextShellResult(false); // a failure is not reported
        chooseMenu(&w, "Help1", "ZelmoraWebSite1");
        chooseMenu(&w, "Help1", "Emailsupport1");
        const auto opened = m_script.take(dialogs::Kind::ShellOpen);
        QCOMPARE(opened.size(), 2);
        QCOMPARE(opened[0].text, QStringLiteral("https://www.zelmora.example"));
        QCOMPARE(opened[1].text, QStringLiteral("mailto:support@zelmora.example?subject=Folioforge Pro"));
        QVERIFY(m_script.takeMessages().isEmpty());
    }

    void noCaptionIsCut_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("DejaVu Sans") << QStringLiteral("DejaVu Sans");
        QTest::newRow("Liberation Sans") << QStringLiteral("Liberation Sans");
    }
    void noCaptionIsCut()
    {
        QFETCH(QString, family);
        // The family that stands in for Tahoma on the desktop.
        QFont font(family);
        font.setPixelSize(11);
        // A family that is not installed would be replaced silently, so the test stops here and
        // names it.
        QVERIFY2(QFontInfo(font).family() == family, qPrintable(family + " is not installed"));
        {
            // The check itself sees a cut caption.
            QWidget probe;
            probe.setFont(font);
            // A 40 px check box and a 5 px-high label must both be reported, proving the check can
            // fail.
            auto* narrow = new QCheckBox(QStringLiteral("Allow print "), &probe);
            narrow->setGeometry(0, 0, 40, 20);
            auto* low = new QLabel(QStringLiteral("Sec."), &probe);
            low->setGeometry(0, 30, 60, 5);
            QVERIFY(!cutCaption(narrow).isEmpty() && !cutCaption(low).isEmpty());
        }

        TFormMain& w = start();
        w.setFont(font);
        // Every panel shown, in both watermark kinds.
        ConversionSettings s = w.settings();
        // Turning these on shows every optional panel, so their captions are measured too.
        s.useicon = s.showimagebefore = s.showimageafter = s.embedfonts = s.allowapprun = true;
        QStringList cut;
        for (int kind : {1, 2}) {
            s.watertype = kind;
            w.applySettings(s);
            for (int i = 0; i < tabs(&w)->count(); ++i) {
                tabs(&w)->setCurrentIndex(i);
                // Lets the new page lay out before its captions are measured.
                QApplication::processEvents();
                cut << cutCaptions(tabs(&w)->widget(i));
            }
        }
        // The page tabs and the About box.
        QTabBar* bar = tabs(&w)->tabBar();
        for (int i = 0; i < bar->count(); ++i)
            if (bar->tabRect(i).width() < bar->fontMetrics().horizontalAdvance(bar->tabText(i)) ||
                bar->tabRect(i).right() > bar->width())
                cut << QStringLiteral("tab ") + bar->tabText(i);
        TAboutBox about(&w);
        about.setFont(font);
        about.show();
        QApplication::processEvents();
        cut << cutCaptions(&about);
        // Both watermark kinds visit the same pages, so a cut reported twice is listed once.
        cut.removeDuplicates();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    void aboutBoxShowsNameVersionAndClosesThreeWays()
    {
        TFormMain& w = start();
        QStringList seen;
        bool iconShown = true;
        // OK button, Return key, and the window's close box.
        const QList<std::function<void(TAboutBox*)>> ways{
            [](TAboutBox* box) { QTest::mouseClick(find(box, "OKButton"), Qt::LeftButton); },
            [](TAboutBox* box) { QTest::keyClick(box, Qt::Key_Return); },
            [](TAboutBox* box) { box->close(); }, // the close box
        };
        for (const auto& way : ways) {
            bool shown = false;
            ModalWatcher watch([&](QWidget* modal) {
                auto* box = qobject_cast<TAboutBox*>(modal);
                // Acts only once the box is visible, records what it shows, then closes it the
                // current way.
                if (!box || !box->isVisible())
                    return false;
                shown = true;
                seen << box->windowTitle() << find<QLabel>(box, "ProductName")->text()
                     << find<QLabel>(box, "Version")->text() << find<QLabel>(box, "Copyright")->text()
                     << QString::number(box->width()) + "x" + QString::number(box->height());
                iconShown = iconShown && !find<QLabel>(box, "ProgramIcon")->pixmap().isNull();
                way(box);
                return true;
            });
            chooseMenu(&w, "Help1", "About1");
            QTRY_VERIFY(shown);
            // Each way must leave no modal window open.
            QVERIFY(!QApplication::activeModalWidget());
        }
        const QStringList one{QStringLiteral("About"), QStringLiteral("Zelmora Folioforge Pro"),
                              QStringLiteral("Version: ") + QString::fromLatin1(version::kText),
                              QString::fromLatin1(maker::kCopyright), QStringLiteral("374x205")};
        // All three openings must show the same record.
        QCOMPARE(seen, one + one + one);
        QVERIFY(iconShown);
        // Four dot-separated numbers, whose leading part equals the project version.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(QString::fromLatin1(version::kText)).hasMatch());
        QVERIFY(QString::fromLatin1(version::kText).startsWith(QStringLiteral(FF_PROJECT_VERSION)));
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A custom main runs InitApplication on the application before any test slot runs.
    ff::ui::InitApplication(app);
    TestMainWindow t;
    return QTest::qExec(&t, argc, argv);
}
#include "test_mainwindow.moc"
